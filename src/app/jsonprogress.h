#pragma once

#include "convert/outputfacts.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// velkarin --batch --progress json: what the batch does to each file, as one compact JSON object
// per line for scripts. Every line names the file, its place in the batch ("index" from 1,
// "total") and its "state": queued, converting (with "stage" and the stage's "percent"),
// converted (with "output", and "note" when something was left out), failed (with "reason") or
// stopped. "secondsLeft" estimates the whole batch's rest once it is known. A method returns an
// empty line when there is nothing new to say: the percentage is reported when it reaches a new
// whole number.
class JsonProgress {
public:
    explicit JsonProgress(const QStringList &files);

    QList<QByteArray> queued() const;
    QByteArray stageStarted(const QString &file, int stage,
                            std::optional<qint64> secondsLeft = std::nullopt);
    QByteArray progress(const QString &file, double percent,
                        std::optional<qint64> secondsLeft = std::nullopt);
    // outputPath for a converted file, reason for a failed one; a converted file's reason is
    // what was left out of it ("note"), empty when nothing was.
    QByteArray finished(const QString &file, bool converted, const QString &outputPath,
                        const QString &reason, const OutputFacts &facts = {});
    // Every file neither converted nor failed when the batch was stopped.
    QList<QByteArray> stopped();

private:
    static void addFacts(QJsonObject &fields, const OutputFacts &facts);
    enum class State { Queued, Converting, Done };
    struct Entry {
        QString path;
        State state = State::Queued;
        int stage = 0;
        int percent = 0;
    };

    // A file may be named twice: an event is for the first entry of that name in the state the
    // event follows (files start in the order queued).
    qsizetype find(const QString &file, State state) const;
    QByteArray line(qsizetype index, const QString &state, QJsonObject fields = {}) const;

    QList<Entry> m_entries;
};
