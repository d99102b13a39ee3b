/*
 * Runs ffprobe once per start and turns its JSON answer into SourceFacts, reported through a
 * single finished signal. The process's finished handler parses output only on a normal zero exit,
 * and otherwise reports empty facts; a failure to start also reports empty facts. end lets only
 * the first report per run through.
 */
#include "sourcedescriber.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

SourceDescriber::SourceDescriber(QObject *parent)
    : QObject(parent)
{
    // Only standard output is parsed, so ffprobe's messages are discarded.
    m_probe.setStandardErrorFile(QProcess::nullDevice());
    connect(&m_probe, &QProcess::finished, this, [this] {
        // A source ffprobe cannot read is left to FFmpeg, whose own message then says why.
        end(m_probe.exitStatus() == QProcess::NormalExit && m_probe.exitCode() == 0
                ? factsOf(m_probe.readAllStandardOutput())
                : SourceFacts());
    });
    connect(&m_probe, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // After other errors QProcess still emits finished, which ends the run there.
        if (error == QProcess::FailedToStart)
            end({});
    });
}

void SourceDescriber::start(const QString &ffprobe, const QString &path)
{
    m_running = true;
    m_probe.start(ffprobe, describeArguments(path));
}

void SourceDescriber::end(const SourceFacts &facts)
{
    // A second report for the same run emits nothing.
    if (!m_running)
        return;
    m_running = false;
    emit finished(facts);
}

SourceFacts SourceDescriber::factsOf(const QByteArray &json)
{
    SourceFacts facts;
    facts.description = describeSource(json);
    // Without a description, soundSeconds stays 0.
    if (!facts.description)
        return facts;
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    for (const QJsonValue &value : root.value(QLatin1String("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream.value(QLatin1String("codec_type")).toString() != QLatin1String("audio"))
            continue;
        bool ok = false;
        // Duration arrives as a string, e.g. "12.5" gives 12.5; a missing field or "N/A" leaves 0.
        const double seconds = stream.value(QLatin1String("duration")).toString().toDouble(&ok);
        if (ok && std::isfinite(seconds) && seconds > 0)
            facts.soundSeconds = seconds;
        // Only the first audio stream counts, even when its duration was unusable.
        break;
    }
    return facts;
}
