#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

// Finds the .flv files (any letter case) of a folder tree, depth first: a folder's own files in
// listing order, then each subfolder's whole tree in listing order. Links to folders are never
// followed, so a link loop cannot make the search endless.
QStringList FindFlvFiles(const QString &folder, QChar separator,
                         const std::atomic<bool> *cancelled = nullptr);

// Each path's folder relative to the searched folder (its path below it, without the
// separators at either end); empty for a file directly in it.
QStringList SubfoldersBelow(const QString &folder, const QStringList &paths, QChar separator);

// One folder search run on a worker thread, so the window stays live while a large tree is
// listed. The result arrives on the thread that owns this object.
class FileSearch : public QObject {
    Q_OBJECT

public:
    FileSearch(const QString &folder, QChar separator, QObject *parent = nullptr);
    ~FileSearch() override; // cancels a running search and joins its thread

    void start();
    bool isRunning() const { return m_thread != nullptr; }
    QString folder() const { return m_folder; }

signals:
    void finished(const QStringList &paths);

private:
    QString m_folder;
    QChar m_separator;
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
