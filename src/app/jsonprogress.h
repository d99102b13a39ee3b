#pragma once

#include "convert/outputfacts.h"
#include "filelist/queuerow.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// velkarin --batch --progress json: what the batch does to each file, as one compact JSON object
// per line for scripts. Every line names the file, its place in the batch ("index" from 1,
// "total"), its "state": queued, converting (with "stage" and the stage's "percent"), converted
// (with "output", and "note" when something was left out), failed (with "reason", and "log" when
// one was written) or stopped; and the whole batch's "batchFraction" (0 to 1), with
// "secondsLeft", its time left, once that is known. Neither a stage's percent nor the batch's
// fraction ever goes back, also when a tool starts its run again. A method returns an empty line
// when there is nothing new to say: the percentage is reported when it reaches a new whole
// number. An event names the queue row (its id) it is about; a file queued twice is two rows.
// The last line, "summary", counts the converted files, lists the failed ones with their reasons
// and logs, and gives the time the batch took.
class JsonProgress {
public:
    explicit JsonProgress(const QList<QueueRow> &rows);

    // Where the whole batch stands, for the lines made from now on.
    void setBatch(double fraction, std::optional<qint64> secondsLeft);

    QList<QByteArray> queued() const;
    QByteArray stageStarted(quint64 row, int stage);
    QByteArray progress(quint64 row, double percent);
    // outputPath for a converted file, reason (and logPath) for a failed one; a converted file's
    // reason is what was left out of it ("note"), empty when nothing was.
    QByteArray finished(quint64 row, bool converted, const QString &outputPath,
                        const QString &reason, const QString &logPath = {},
                        const OutputFacts &facts = {});
    // Every file neither converted nor failed when the batch was stopped.
    QList<QByteArray> stopped();
    // The batch's last line, once it has ended.
    QByteArray summary(qint64 elapsedMs) const;

private:
    static void addFacts(QJsonObject &fields, const OutputFacts &facts);
    enum class State { Queued, Converting, Converted, Failed, Stopped };
    struct Entry {
        quint64 id = 0;
        QString path;
        State state = State::Queued;
        int stage = 0;
        int percent = 0;
        QString reason; // of a failure
        QString logPath;
    };

    // The row's entry when it is in the state the event follows; -1 otherwise.
    qsizetype find(quint64 row, State state) const;
    QByteArray line(qsizetype index, const QString &state, QJsonObject fields = {}) const;
    void addBatch(QJsonObject &fields) const;

    QList<Entry> m_entries;
    double m_batchFraction = 0;
    std::optional<qint64> m_secondsLeft;
};
