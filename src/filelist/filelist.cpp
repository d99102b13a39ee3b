/*
 * Keeps the input queue as a list of rows and presents it as a two-column table model. Every
 * change to the list is wrapped in the matching begin/end insert, remove or reset calls, so
 * attached views stay in step with it. Each new row takes a fresh id from a counter that only
 * counts up, while rows handed back through AddRows keep the ids they had. The hint flag is kept
 * apart from the rows: removals show it when the list empties, but no addition hides it, which is
 * left to UpdateHint.
 */
#include "filelist.h"

FileList::FileList(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QueueRow FileList::newRow(const QString &path, const QString &failure, const QString &subfolder)
{
    // Pre-increment means the first id is 1 and 0 is never handed out; RemoveAll does not reset
    // the counter, so ids are not reused within one list.
    return QueueRow{++m_lastId, path, subfolder, failure, {}};
}

void FileList::AddPath(const QString &path)
{
    const int row = Count();
    beginInsertRows({}, row, row);
    m_rows.append(newRow(path, {}, {}));
    endInsertRows();
}

void FileList::AddPaths(const QStringList &paths, const QStringList &failureReasons,
                        const QStringList &subfolders)
{
    QList<QueueRow> rows;
    rows.reserve(paths.size());
    // value(i) gives an empty string past the end, so shorter reason or subfolder lists mean no
    // failure mark and the output folder itself for the remaining paths.
    for (qsizetype i = 0; i < paths.size(); ++i)
        rows.append(newRow(paths.at(i), failureReasons.value(i), subfolders.value(i)));
    AddRows(rows);
}

void FileList::AddRows(const QList<QueueRow> &rows)
{
    // Without this check, an empty list would announce the range first to first - 1.
    if (rows.isEmpty())
        return;
    const int first = Count();
    // Three rows added to a list of five announce rows 5 to 7.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

int FileList::IndexOf(quint64 id) const
{
    // Linear search, so the cost grows with the queue length.
    for (int row = 0; row < Count(); ++row)
        if (m_rows.at(row).id == id)
            return row;
    return -1;
}

QStringList FileList::Paths() const
{
    QStringList paths;
    paths.reserve(m_rows.size());
    for (const QueueRow &row : m_rows)
        paths.append(row.path);
    return paths;
}

void FileList::RemoveHead()
{
    if (m_rows.isEmpty())
        return;
    beginRemoveRows({}, 0, 0);
    m_rows.removeFirst();
    endRemoveRows();
}

void FileList::RemoveSelected(int row)
{
    if (row >= 0 && row < Count()) {
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
    // The hint is shown even when the row was out of range, as long as the list is empty.
    if (m_rows.isEmpty())
        setHintVisible(true);
}

void FileList::RemoveAll()
{
    if (!m_rows.isEmpty()) {
        // A reset is used for the whole list and skipped when it is already empty, so views are
        // not reset for nothing.
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }
    setHintVisible(true);
}
void FileList::setHintVisible(bool visible)
{
    // Emits only on a real change.
    if (m_hintVisible == visible)
        return;
    m_hintVisible = visible;
    emit hintVisibleChanged(visible);
}

QString FileList::FormatText(const QString &path)
{
    // This takes no account of a dot: "x.ts" gives ".TS" and a one-letter path "a" gives "A".
    return path.trimmed().right(3).toUpper();
}

int FileList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

int FileList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant FileList::data(const QModelIndex &index, int role) const
{
    // A row at or beyond Count() gives an empty variant.
    if (!index.isValid() || index.row() >= Count())
        return {};
    const QueueRow &row = m_rows.at(index.row());
    const QString &path = row.path;
    const QString &reason = row.failure;
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? path : FormatText(path);
    case Qt::ToolTipRole:
        // The whole path, which the view may shorten, and why it failed.
        return reason.isEmpty() ? path : path + QLatin1Char('\n') + reason;
    case FailureRole:
        return reason;
    case LogRole:
        return row.logPath;
    default:
        return {};
    }
}

QVariant FileList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Any section other than 0 gets the format header.
    return section == 0 ? tr("文件名") : tr("格式");
}
