/*
 * Keeps the queue model in step with a saved-queue file through SavedQueue. The constructor routes
 * every model change signal into a one-second single-shot timer, so a burst of edits ends in a
 * single save. restore() reads the file once, at start, and appends the files that survive to the
 * model; flush() writes a pending change at once. A non-empty problem, given or found while
 * loading, turns off both restoring and saving. Leftovers reported through setLeftovers are
 * written with the queue, so the next restore can remove them.
 */
#include "queuekeeper.h"

#include "filelist/filelist.h"

#include <QDebug>
#include <QFileInfo>

QueueKeeper::QueueKeeper(FileList &queue, const QString &path, const QString &problem,
                         QObject *parent)
    : QObject(parent)
    , m_queue(queue)
    , m_path(path)
    , m_problem(problem)
    , m_stateRefused(!problem.isEmpty())
{
    // The timer is single-shot and is started only when idle (see changed), so edits at 0, 300 and
    // 900 ms give one save at 1000 ms, and that save reads the model as it stands then.
    m_timer.setSingleShot(true);
    m_timer.setInterval(SaveIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &QueueKeeper::save);
    connect(&m_queue, &FileList::rowsInserted, this, &QueueKeeper::changed);
    connect(&m_queue, &FileList::rowsRemoved, this, &QueueKeeper::changed);
    connect(&m_queue, &FileList::modelReset, this, &QueueKeeper::changed);
    // dataChanged covers failure marks set on rows already present, which are saved too.
    connect(&m_queue, &FileList::dataChanged, this, &QueueKeeper::changed);
}

QueueKeeper::Restored QueueKeeper::restore()
{
    // A problem given at construction skips the file entirely.
    if (!m_problem.isEmpty())
        return {};
    QString error;
    bool refused = false;
    const SavedQueue saved = SavedQueue::load(m_path, &error, &refused);
    // Keeping the error in m_problem also stops every later save, and startupNote reports it.
    if (refused) {
        // Neither read nor replaced: whatever stands there is not ours to overwrite.
        m_problem = error;
        return {};
    }
    // A damaged file still gives an empty queue; it is only a warning, and the next save replaces
    // the file.
    if (!error.isEmpty())
        qWarning().noquote()
            << QStringLiteral("velkarin: the saved queue is unreadable: %1").arg(error);
    // Leftovers are removed before the queue is rebuilt, and the save this schedules writes
    // m_leftovers, which no run has reported yet, so the removed names leave the file.
    SavedQueue::removeLeftovers(saved.leftovers);
    if (!saved.leftovers.claims.isEmpty() || !saved.leftovers.partials.isEmpty())
        changed(); // the file names leftovers no longer there

    Restored result;
    QStringList paths;
    QStringList reasons;
    // paths and reasons stay parallel, entry i in both. For example, 5 saved files of which 2 were
    // deleted give restored 3 and missing 2.
    for (const SavedQueue::Entry &entry : saved.entries) {
        if (!QFileInfo::exists(entry.path)) {
            ++result.missing;
            continue;
        }
        paths << entry.path;
        reasons << entry.failure;
    }
    result.restored = int(paths.size());
    m_queue.AddPaths(paths, reasons);
    m_queue.UpdateHint();
    // A save drops the missing paths from the file.
    if (result.missing > 0)
        changed();
    return result;
}

QString QueueKeeper::restoredText(const Restored &restored)
{
    // For example, {3, 2} gives the first text, {3, 0} the second, and {0, 0} an empty string.
    if (restored.missing > 0)
        return tr("已恢复 %1 个文件，%2 个已不存在").arg(restored.restored).arg(restored.missing);
    if (restored.restored > 0)
        return tr("已恢复 %1 个文件").arg(restored.restored);
    return {};
}

QString QueueKeeper::startupNote(const Restored &restored) const
{
    if (m_problem.isEmpty())
        return restoredText(restored);
    qWarning().noquote() << QStringLiteral("velkarin: %1: %2")
                                .arg(m_stateRefused ? QStringLiteral(
                                         "the queue is not kept and no logs are written")
                                                    : QStringLiteral("the queue is not kept"),
                                     m_problem);
    return (m_stateRefused ? tr("不保存文件列表，也不写日志：%1") : tr("不保存文件列表：%1"))
        .arg(m_problem);
}

void QueueKeeper::setLeftovers(const RunLeftovers &leftovers)
{
    // Runs that report the same leftovers again schedule no save.
    if (leftovers == m_leftovers)
        return;
    m_leftovers = leftovers;
    changed();
}

void QueueKeeper::changed()
{
    // The timer is not restarted while it runs, so a steady stream of changes is still written
    // once per interval instead of waiting for the changes to stop.
    if (!m_timer.isActive())
        m_timer.start();
}

void QueueKeeper::flush()
{
    // Writes only when a save is waiting; a second flush with the timer idle writes nothing.
    if (m_timer.isActive()) {
        m_timer.stop();
        save();
    }
}

void QueueKeeper::save()
{
    if (!m_problem.isEmpty())
        return;
    SavedQueue queue;
    // Rows are taken in model order: the path, and the failure text from column 0 under
    // FailureRole.
    for (int row = 0; row < m_queue.Count(); ++row)
        queue.entries.append(
            {m_queue.PathAt(row),
             m_queue.data(m_queue.index(row, 0), FileList::FailureRole).toString()});
    queue.leftovers = m_leftovers;
    QString error;
    // Not worth a dialog: the queue on screen is intact, only the next start would miss it.
    if (!queue.save(m_path, &error))
        qWarning().noquote() << QStringLiteral("velkarin: cannot save the queue: %1").arg(error);
}
