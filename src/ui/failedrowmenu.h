#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class BatchEngine;
class FileList;
class QAbstractItemView;
class QPoint;
struct FailedFile;

// The queue's context menu on a file the last batch could not convert: "Open log" shows that
// file's log in the desktop's viewer.
class FailedRowMenu : public QObject {
    Q_OBJECT

public:
    FailedRowMenu(QAbstractItemView &list, const FileList &queue, const BatchEngine &engine);

    // The log of a queued file's last failure; empty when there is none.
    QString logOf(const QString &path) const { return m_logs.value(path); }

private:
    void remember(const QString &path, bool converted, const FailedFile &failure);
    void showMenu(const QPoint &position);

    QAbstractItemView &m_list;
    const FileList &m_queue;
    QHash<QString, QString> m_logs; // input path -> the log of its last failure
};
