#pragma once

#include "app/jsonprogress.h"
#include "convert/batchstatus.h"

#include <QHash>
#include <QObject>

#include <cstdio>

class BatchEngine;
class FileList;

// Feeds a batch's events to JsonProgress and writes its lines to a stream (stdout), each line
// flushed as it is made so a reader sees it at once. The queued lines are written here, for the
// rows the queue holds now.
class JsonProgressOutput : public QObject {
    Q_OBJECT

public:
    JsonProgressOutput(BatchEngine &engine, const FileList &queue, std::FILE *stream,
                       QObject *parent = nullptr);

signals:
    // Nobody reads the lines any more (a closed pipe).
    void writeFailed();

private:
    void write(const QByteArray &line);
    std::optional<qint64> secondsLeft();

    BatchEngine &m_engine;
    std::FILE *m_stream;
    JsonProgress m_progress;
    BatchStatus m_status;
    QHash<quint64, QString> m_outputs; // the file each row's latest stage writes
    bool m_failed = false;
};
