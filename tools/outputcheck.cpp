/*
 * Checks a finished file with one ffprobe run and reports through finished(). start() rejects an
 * empty file at once; otherwise it launches ffprobe with arguments(). onProbed passes the exit
 * status and the JSON answer to the static verdict(), which tests that the file opens as media,
 * holds the expected stream kinds and has the right length. m_done ensures finished() is emitted
 * once per start(), whichever of the empty file, a failed start or the process end comes first.
 */
#include "outputcheck.h"

#include "ffmpegtext.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

OutputCheck::OutputCheck(QObject *parent)
    : QObject(parent)
{
    // Only the JSON on standard output is read; error text is discarded.
    m_probe.setStandardErrorFile(QProcess::nullDevice());
    connect(&m_probe, &QProcess::finished, this, &OutputCheck::onProbed);
    connect(&m_probe, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && !m_done) {
            m_done = true;
            // Without a working ffprobe, FFmpeg's own word stands.
            emit finished(QString());
        }
    });
}

void OutputCheck::start(const QString &ffprobe, const QString &path, const Expectation &expected)
{
    m_expected = expected;
    m_done = false; // a file encoded again is checked again
    if (QFileInfo(path).size() == 0) {
        m_done = true;
        const QString failure = QStringLiteral("it is empty");
        // Queued, so that finished() arrives after start() has returned, just as it does when
        // ffprobe runs.
        QMetaObject::invokeMethod(
            this, [this, failure] { emit finished(failure); }, Qt::QueuedConnection);
        return;
    }
    m_probe.start(ffprobe, arguments(path));
}

QStringList OutputCheck::arguments(const QString &path)
{
    // The "file:" prefix makes FFmpeg read a path holding a colon as a file name, not as a
    // protocol.
    return {"-v",
            "error",
            "-show_entries",
            "format=duration:stream=codec_type",
            "-of",
            "json",
            QStringLiteral("file:") + path};
}

void OutputCheck::onProbed()
{
    if (m_done)
        return;
    m_done = true;
    // A crash or a nonzero exit counts as a file that does not open, whatever JSON was printed.
    const bool probed = m_probe.exitStatus() == QProcess::NormalExit && m_probe.exitCode() == 0;
    emit finished(verdict(probed, m_probe.readAllStandardOutput(), m_expected));
}

QString OutputCheck::verdict(bool probed, const QByteArray &json, const Expectation &expected)
{
    const QJsonObject answer = QJsonDocument::fromJson(json).object();
    // Text that is not a JSON object gives an empty object, so it is reported the same way as a
    // failed run.
    if (!probed || answer.isEmpty())
        return QStringLiteral("it does not open as media");
    bool video = false;
    bool audio = false;
    for (const QJsonValue &stream : answer.value(QLatin1String("streams")).toArray()) {
        const QString type = stream.toObject().value(QLatin1String("codec_type")).toString();
        video = video || type == QLatin1String("video");
        audio = audio || type == QLatin1String("audio");
    }
    if (expected.video && !video)
        return QStringLiteral("it holds no picture");
    if (expected.audio && !audio)
        return QStringLiteral("it holds no sound");
    // Without an expected length, only the stream kinds are checked.
    if (expected.seconds <= 0)
        return {};
    bool known = false;
    const double seconds = answer.value(QLatin1String("format"))
                               .toObject()
                               .value(QLatin1String("duration"))
                               .toString()
                               .toDouble(&known);
    // An unreadable or negative duration counts as 0 s, so only the first endedShort test can
    // catch it; the reverse test runs only for a known length.
    const double lasts = known && std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    // Either way: a header written at the start and never brought up to date may promise an hour.
    if (endedShort(expected.seconds, lasts) || (known && endedShort(lasts, expected.seconds)))
        return known
            ? QStringLiteral("it lasts %1 s of %2 s")
                  .arg(QString::number(lasts, 'f', 1), QString::number(expected.seconds, 'f', 1))
            : QStringLiteral("its length is unknown");
    return {};
}
