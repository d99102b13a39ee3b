#pragma once

#include <QString>
#include <QTypeInfo>
#include <QtGlobal>

// One queued file. Its id tells it from every other row of the queue, the same file queued twice
// too; the row keeps it while a batch converts the file and when it comes back failed, so every
// event about the file names the row itself and nothing looks it up by its path.
struct QueueRow {
    quint64 id = 0;
    QString path;
    QString subfolder; // where below the output folder its output goes; empty for the folder
    QString failure; // why the last batch could not convert it; empty when it did not fail
    QString logPath; // the log of that failure, when one was written
};

// Its strings move by their pointers, so a long queue grows without copying them.
Q_DECLARE_TYPEINFO(QueueRow, Q_RELOCATABLE_TYPE);
