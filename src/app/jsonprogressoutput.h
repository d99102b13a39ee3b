#pragma once

#include "app/jsonprogress.h"
#include "convert/batchstatus.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <cstdio>

class BatchEngine;
class FileList;

// Feeds a batch's events to JsonProgress and writes its lines to a stream (stdout), each line
// flushed as it is made so a reader sees it at once. The queued lines are written here, for the
// rows the queue holds now; the summary when the batch has ended.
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
    void updateBatch();

    BatchEngine &m_engine;
    std::FILE *m_stream;
    JsonProgress m_progress;
    BatchStatus m_status;
    QElapsedTimer m_elapsed;
    double m_fraction = 0; // the batch's, as far as it has come
    QHash<quint64, QString> m_outputs; // the file each row's latest stage writes
    QHash<quint64, OutputFacts> m_facts; // told just before the row's end
    bool m_failed = false;
};
