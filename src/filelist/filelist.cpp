#include "filelist.h"

FileList::FileList(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void FileList::AddPath(const QString &path)
{
    const int row = Count();
    beginInsertRows({}, row, row);
    m_paths.append(path);
    m_failureReasons.append(QString());
    m_subfolders.append(QString());
    endInsertRows();
}

void FileList::AddPaths(const QStringList &paths, const QStringList &failureReasons,
                        const QStringList &subfolders)
{
    if (paths.isEmpty())
        return;
    const int first = Count();
    beginInsertRows({}, first, first + int(paths.size()) - 1);
    m_paths.append(paths);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        m_failureReasons.append(failureReasons.value(i));
        m_subfolders.append(subfolders.value(i));
    }
    endInsertRows();
}

void FileList::RemoveHead()
{
    if (m_paths.isEmpty())
        return;
    beginRemoveRows({}, 0, 0);
    m_paths.removeFirst();
    m_failureReasons.removeFirst();
    m_subfolders.removeFirst();
    endRemoveRows();
}

void FileList::RemoveSelected(int row)
{
    if (row >= 0 && row < Count()) {
        beginRemoveRows({}, row, row);
        m_paths.removeAt(row);
        m_failureReasons.removeAt(row);
        m_subfolders.removeAt(row);
        endRemoveRows();
    }
    if (m_paths.isEmpty())
        setHintVisible(true);
}

void FileList::RemoveAll()
{
    if (!m_paths.isEmpty()) {
        beginResetModel();
        m_paths.clear();
        m_failureReasons.clear();
        m_subfolders.clear();
        endResetModel();
    }
    setHintVisible(true);
}

void FileList::setHintVisible(bool visible)
{
    if (m_hintVisible == visible)
        return;
    m_hintVisible = visible;
    emit hintVisibleChanged(visible);
}

QString FileList::FormatText(const QString &path)
{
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
    if (!index.isValid() || index.row() >= Count())
        return {};
    const QString &path = m_paths.at(index.row());
    const QString &reason = m_failureReasons.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? path : FormatText(path);
    case Qt::ToolTipRole:
        // The whole path, which the view may shorten, and why it failed.
        return reason.isEmpty() ? path : path + QLatin1Char('\n') + reason;
    case FailureRole:
        return reason;
    default:
        return {};
    }
}

QVariant FileList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? tr("文件名") : tr("格式");
}
