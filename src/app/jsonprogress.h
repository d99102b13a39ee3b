#pragma once

#include "filelist/queuerow.h"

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
// whole number. An event names the queue row (its id) it is about; a file queued twice is two
// rows.
class JsonProgress {
public:
    explicit JsonProgress(const QList<QueueRow> &rows);

    QList<QByteArray> queued() const;
    QByteArray stageStarted(quint64 row, int stage,
                            std::optional<qint64> secondsLeft = std::nullopt);
    QByteArray progress(quint64 row, double percent,
                        std::optional<qint64> secondsLeft = std::nullopt);
    // outputPath for a converted file, reason for a failed one; a converted file's reason is
    // what was left out of it ("note"), empty when nothing was.
    QByteArray finished(quint64 row, bool converted, const QString &outputPath,
                        const QString &reason);
    // Every file neither converted nor failed when the batch was stopped.
    QList<QByteArray> stopped();

private:
    enum class State { Queued, Converting, Done };
    struct Entry {
        quint64 id = 0;
        QString path;
        State state = State::Queued;
        int stage = 0;
        int percent = 0;
    };

    // The row's entry when it is in the state the event follows; -1 otherwise.
    qsizetype find(quint64 row, State state) const;
    QByteArray line(qsizetype index, const QString &state, QJsonObject fields = {}) const;

    QList<Entry> m_entries;
};
