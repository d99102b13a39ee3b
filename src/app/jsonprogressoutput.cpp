/*
 * Bridges the batch engine to JsonProgress and writes each line it returns to the stream. The
 * constructor snapshots the queue's rows, writes their queued lines at once, then connects the
 * engine's stage, progress, file and batch signals to the matching JsonProgress calls. Each stage
 * start records that stage's output path for the row, and the file's finished event takes it out
 * as the converted output. After the first failed write nothing more is written, and writeFailed
 * is emitted later from the event loop.
 */
#include "jsonprogressoutput.h"

#include "convert/batchengine.h"
#include "filelist/filelist.h"

namespace {

// Copied in queue order, so each entry's index matches the row's position when the output is made.
QList<QueueRow> rowsOf(const FileList &queue)
{
    QList<QueueRow> rows;
    for (int row = 0; row < queue.Count(); ++row)
        rows << queue.RowAt(row);
    return rows;
}

} // namespace

JsonProgressOutput::JsonProgressOutput(BatchEngine &engine, const FileList &queue,
                                       std::FILE *stream, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_stream(stream)
    , m_progress(rowsOf(queue))
{
    // Started here, so the estimate measures from the moment the batch output begins.
    m_status.start();
    for (const QByteArray &line : m_progress.queued())
        write(line);
    connect(&engine, &BatchEngine::stageStarted, this,
            [this](const QueueRow &row, int stage, const EncoderCommand &command) {
                // The last stage's output is the converted file; earlier ones the intermediate.
                m_outputs.insert(row.id, command.outputPath);
                write(m_progress.stageStarted(row.id, stage, secondsLeft()));
            });
    connect(&engine, &BatchEngine::jobProgressChanged, this,
            [this](int, const QueueRow &row, const ProgressDisplay &display) {
                // The engine's fraction runs from 0 to 1; JsonProgress wants a percentage.
                write(m_progress.progress(row.id, display.fraction * 100, secondsLeft()));
            });
    connect(&engine, &BatchEngine::fileFinished, this,
            [this](const QueueRow &row, bool converted, const FailedFile &failure,
                   const QString &notes) {
                // take empties the row's slot, so the hash holds only rows under way; a row that
                // never started a stage gives an empty path.
                write(m_progress.finished(row.id, converted, m_outputs.take(row.id),
                                          converted ? notes : failure.reason));
            });
    connect(&engine, &BatchEngine::finished, this, [this](const QList<FailedFile> &, bool stopped) {
        // Only a stopped batch gets stopped lines, for the entries not yet done.
        if (stopped)
            for (const QByteArray &line : m_progress.stopped())
                write(line);
    });
}

std::optional<qint64> JsonProgressOutput::secondsLeft()
{
    // Refreshed from the engine's counts on every call, so each line carries the latest estimate.
    m_status.update(m_engine.filesFinished(), m_engine.filesTotal(), m_engine.overallFraction());
    return m_status.secondsLeft();
}

void JsonProgressOutput::write(const QByteArray &line)
{
    // An empty line means nothing new to say; after a failure every later line is dropped.
    if (line.isEmpty() || m_failed)
        return;
    std::fwrite(line.constData(), 1, size_t(line.size()), m_stream);
    std::fputc('\n', m_stream);
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream)) {
        m_failed = true;
        // Queued: this runs inside the engine's signals, and before anyone is connected.
        QMetaObject::invokeMethod(this, &JsonProgressOutput::writeFailed, Qt::QueuedConnection);
    }
}
