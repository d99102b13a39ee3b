#pragma once

#include "filelist/filesearch.h"

#include <QObject>
#include <QString>
#include <QStringList>

class CCommonDialogs;
class FileList;
class FolderBrowser;
class HintPanel;
class QAbstractItemView;
class QToolButton;
class QUrl;
class QWidget;

// The ways files come into the queue: the open-file dialog, the folder search, drops onto the
// list and files named by a start of the program. The hint over the list follows what it does.
class QueueInput : public QObject {
    Q_OBJECT

public:
    QueueInput(FileList &list, HintPanel &hint, CCommonDialogs &dialogs, QChar separator,
               QWidget *window);

    // Takes drops of files on the view's viewport.
    void acceptDrops(QAbstractItemView &view);

    // Opens the open-file dialog; a confirmed pick is queued when the dialog closes.
    void addFileCommand();
    // Opens the folder browser; a chosen folder is searched for FLV files.
    void addFolderCommand();
    // Opens the folder browser; a chosen folder is searched for every audio and video file.
    void addMediaFolderCommand();
    // Gives the folder button a menu of both folder commands; a click stays the FLV search.
    void attachFolderMenu(QToolButton &button);
    // Searches the folder in the background and queues what it finds.
    void addFolder(const QString &folder, SearchFor kind = SearchFor::Flv);
    // Queues files as a drop does; a folder is searched as the folder command searches it.
    void openFiles(const QStringList &paths);
    void dropFiles(const QList<QUrl> &urls);

    QString lastOpenFolder() const { return m_lastOpenFolder; }
    bool isSearching() const { return m_searches > 0; }

    // The folder part of a path: up to and including its last ":" or separator.
    static QString ParsePath(const QString &path, QChar separator);

signals:
    // A folder search has finished and its files are in the list.
    void folderAdded(const QString &folder, int count);
    // A folder search found nothing to convert: the text names the folder.
    void nothingFound(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addOpenedFile();
    void showHint();

    FileList &m_list;
    HintPanel &m_hint;
    CCommonDialogs &m_dialogs;
    QChar m_separator;
    QWidget *m_window;
    FolderBrowser *m_folderBrowser;
    SearchFor m_browsingFor = SearchFor::Flv; // what the folder browser's answer is searched for
    QString m_lastOpenFolder;
    int m_searches = 0;
};
