#include "jsonprogressoutput.h"

#include "convert/batchengine.h"
#include "filelist/filelist.h"

namespace {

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
    m_status.start();
    m_elapsed.start();
    for (const QByteArray &line : m_progress.queued())
        write(line);
    connect(&engine, &BatchEngine::stageStarted, this,
            [this](const QueueRow &row, int stage, const EncoderCommand &command) {
                // The last stage's output is the converted file; earlier ones the intermediate.
                m_outputs.insert(row.id, command.outputPath);
                updateBatch();
                write(m_progress.stageStarted(row.id, stage));
            });
    connect(&engine, &BatchEngine::jobProgressChanged, this,
            [this](int, const QueueRow &row, const ProgressDisplay &display) {
                updateBatch();
                write(m_progress.progress(row.id, display.fraction * 100));
            });
    connect(&engine, &BatchEngine::fileFinished, this,
            [this](const QueueRow &row, bool converted, const FailedFile &failure,
                   const QString &notes) {
                updateBatch();
                write(m_progress.finished(
                    row.id, converted, m_outputs.take(row.id), converted ? notes : failure.reason,
                    converted ? QString() : failure.logPath, m_facts.take(row.id)));
            });
    connect(
        &engine, &BatchEngine::outputDescribed, this,
        [this](const QueueRow &row, const OutputFacts &facts) { m_facts.insert(row.id, facts); });
    // While paused the time left stands still.
    connect(&engine, &BatchEngine::pausedChanged, this, [this](bool paused) {
        if (paused)
            m_status.pause();
        else
            m_status.resume();
    });
    connect(&engine, &BatchEngine::finished, this, [this](const QList<FailedFile> &, bool stopped) {
        if (stopped)
            for (const QByteArray &line : m_progress.stopped())
                write(line);
        write(m_progress.summary(m_elapsed.elapsed()));
    });
}

// The time left is estimated from how far the batch has come, which a run that starts again
// does not take back.
void JsonProgressOutput::updateBatch()
{
    m_fraction = std::max(m_fraction, m_engine.overallFraction());
    m_status.update(m_engine.filesFinished() - m_engine.filesFailed(), m_engine.filesFailed(),
                    m_engine.filesTotal(), m_fraction);
    m_progress.setBatch(m_fraction, m_status.secondsLeft());
}

void JsonProgressOutput::write(const QByteArray &line)
{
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
