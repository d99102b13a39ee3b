#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QThread;

// What a folder search looks for: the .flv files of the folder command, or every audio and video
// file FFmpeg reads (see MediaSuffixes).
enum class SearchFor { Flv, Media };

// Finds the files of a folder tree, depth first: a folder's own files in listing order, then each
// subfolder's whole tree in listing order. Links to folders are never followed, so a link loop
// cannot make the search endless. Names match in any letter case.
QStringList FindFiles(const QString &folder, QChar separator, SearchFor kind,
                      const std::atomic<bool> *cancelled = nullptr);
inline QStringList FindFlvFiles(const QString &folder, QChar separator,
                                const std::atomic<bool> *cancelled = nullptr)
{
    return FindFiles(folder, separator, SearchFor::Flv, cancelled);
}
inline QStringList FindMediaFiles(const QString &folder, QChar separator,
                                  const std::atomic<bool> *cancelled = nullptr)
{
    return FindFiles(folder, separator, SearchFor::Media, cancelled);
}

// Each path's folder relative to the searched folder (its path below it, without the
// separators at either end); empty for a file directly in it.
QStringList SubfoldersBelow(const QString &folder, const QStringList &paths, QChar separator);

// One folder search run on a worker thread, so the window stays live while a large tree is
// listed. The result arrives on the thread that owns this object.
class FileSearch : public QObject {
    Q_OBJECT

public:
    FileSearch(const QString &folder, QChar separator, SearchFor kind = SearchFor::Flv,
               QObject *parent = nullptr);
    ~FileSearch() override; // cancels a running search and joins its thread

    void start();
    bool isRunning() const { return m_thread != nullptr; }
    QString folder() const { return m_folder; }
    SearchFor kind() const { return m_kind; }

signals:
    void finished(const QStringList &paths);

private:
    QString m_folder;
    QChar m_separator;
    SearchFor m_kind;
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
