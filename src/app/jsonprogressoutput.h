#pragma once

#include "app/jsonprogress.h"
#include "convert/batchstatus.h"

#include <QHash>
#include <QObject>

#include <cstdio>

class BatchEngine;

// Feeds a batch's events to JsonProgress and writes its lines to a stream (stdout), each line
// flushed as it is made so a reader sees it at once. The queued lines are written here, when the
// files are queued.
class JsonProgressOutput : public QObject {
    Q_OBJECT

public:
    JsonProgressOutput(BatchEngine &engine, const QStringList &files, std::FILE *stream,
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
    QHash<QString, QString> m_outputs; // the file each input's latest stage writes
    QHash<QString, OutputFacts> m_facts; // told just before the file's end
    bool m_failed = false;
};
