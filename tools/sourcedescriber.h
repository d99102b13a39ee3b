#pragma once

#include "sourcecarry.h"

#include <QObject>
#include <QProcess>
#include <QString>

#include <optional>

// What ffprobe says of a source, in one answer.
struct SourceFacts {
    // Its streams, tags and chapters; nothing when ffprobe could not read it (or did not run).
    std::optional<SourceDescription> description;
    // How long its first audio track lasts; 0 when nothing says.
    double soundSeconds = 0;
};

// Describes a source with one ffprobe run, beside FFmpeg's first run: ends with one
// finished(facts), also when ffprobe cannot be started.
class SourceDescriber : public QObject {
    Q_OBJECT
public:
    explicit SourceDescriber(QObject *parent = nullptr);

    void start(const QString &ffprobe, const QString &path);
    // Started and not finished yet.
    bool isRunning() const { return m_running; }

    // The facts in ffprobe's answer to describeArguments().
    static SourceFacts factsOf(const QByteArray &json);

signals:
    void finished(const SourceFacts &facts);

private:
    void end(const SourceFacts &facts);

    QProcess m_probe;
    bool m_running = false;
};
