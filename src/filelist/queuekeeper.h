#pragma once

#include "filelist/savedqueue.h"

#include <QObject>
#include <QTimer>

class FileList;

// Keeps the queue on disk: every change is written, at most once a second (the owner flushes the
// last one before the queue goes away); the next start gives the queue back. The runs under way
// report their leftovers, so that a start after a crash removes what the dead program could not.
class QueueKeeper : public QObject {
    Q_OBJECT

public:
    // A problem (see Layout::stateProblem) keeps the queue from being restored or saved.
    QueueKeeper(FileList &queue, const QString &path, const QString &problem = {},
                QObject *parent = nullptr);

    struct Restored {
        int restored = 0;
        int missing = 0; // saved files that no longer exist, dropped
    };
    // Removes the leftovers of the last run and appends the saved files that still exist, in
    // their order and with their failure marks.
    Restored restore();
    // What the status line says about a restore; empty when there was nothing to restore.
    static QString restoredText(const Restored &restored);
    // What the status line says once the window is up: restoredText(), or why the queue is not
    // kept (and, when the whole state folder was refused, that no logs are written). A problem is
    // also written to stderr.
    QString startupNote(const Restored &restored) const;

    void setLeftovers(const RunLeftovers &leftovers);
    // Why the queue is not kept (restored or saved), in one line; empty when it is.
    QString problem() const { return m_problem; }
    // Writes a change that waits, now.
    void flush();

    static constexpr int SaveIntervalMs = 1000;

private:
    void changed();
    void save();

    FileList &m_queue;
    QString m_path;
    QString m_problem;
    bool m_stateRefused; // the state folder itself was refused: no logs either
    RunLeftovers m_leftovers;
    QTimer m_timer;
};
