/*
 * Feeds the file list from four sources: the open-file dialog, whose confirmed pick arrives
 * through the dialogs' closed signal; the folder browser, whose chosen folder starts a background
 * FileSearch; drops on an item view's viewport, caught by this object's event filter; and paths
 * handed in directly. The browser answers with a folder alone, so the command that opens it must
 * first record the kind of search in m_browsingFor. m_searches counts the searches still running.
 * The hint panel shows the searching text while any run and the drop hint once the count is back
 * to zero.
 */
#include "queueinput.h"

#include "filelist/filelist.h"
#include "filelist/mediafiles.h"
#include "ui/ccommondialogs.h"
#include "ui/folderbrowser.h"
#include "ui/hintpanel.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

namespace {

// The texts belong to the main window, where the user sees them.
QString windowText(const char *text)
{
    return QCoreApplication::translate("frmMain", text);
}

// These are only marked for the translation tools here; they are translated at each use through
// windowText, in the language current then.
const char HintText[] = QT_TRANSLATE_NOOP("frmMain", "拖拽文件到这里开始转换");
const char SearchingText[] = QT_TRANSLATE_NOOP("frmMain", "搜索文件...");

} // namespace

QueueInput::QueueInput(FileList &list, HintPanel &hint, CCommonDialogs &dialogs, QChar separator,
                       QWidget *window)
    : QObject(window)
    , m_list(list)
    , m_hint(hint)
    , m_dialogs(dialogs)
    , m_separator(separator)
    , m_window(window)
    , m_folderBrowser(new FolderBrowser(this))
{
    // The drop hint is shown from the start; a folder search replaces it while it runs.
    m_hint.setText(windowText(HintText));
    // The dialogs object is shared, so every close is seen here; only a confirmed Open dialog adds
    // files, and other dialogs or a cancel are ignored.
    connect(&m_dialogs, &CCommonDialogs::closed, this,
            [this](CCommonDialogs::Dialog dialog, bool confirmed) {
                if (dialog == CCommonDialogs::Dialog::Open && confirmed)
                    addOpenedFile();
            });
    // The signal carries only the folder, so the kind comes from m_browsingFor as set by the
    // command that opened the browser.
    connect(m_folderBrowser, &FolderBrowser::chosen, this,
            [this](const QString &folder) { addFolder(folder, m_browsingFor); });
    connect(m_folderBrowser, &FolderBrowser::cancelled, this, [this] {
        m_hint.setText(windowText(HintText));
        m_list.UpdateHint();
    });
}

void QueueInput::acceptDrops(QAbstractItemView &view)
{
    // Drag events reach the viewport, not the view itself, so both accept drops and the filter
    // sits on the viewport, ahead of the view's own drag handling.
    view.setAcceptDrops(true);
    view.viewport()->setAcceptDrops(true);
    view.viewport()->installEventFilter(this);
}

QString QueueInput::ParsePath(const QString &path, QChar separator)
{
    // Scans from the end, so the last ':' or separator wins. With separator '\' the path
    // C:\clips\a.flv gives C:\clips\, C:a.flv gives C:, and a path with neither gives an empty
    // string.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (path.at(i) == QLatin1Char(':') || path.at(i) == separator)
            return path.left(i + 1);
    }
    return {};
}

void QueueInput::addFileCommand()
{
    m_dialogs.setTitle(windowText(QT_TRANSLATE_NOOP("frmMain", "Open Files")));
    if (!m_lastOpenFolder.isEmpty())
        m_dialogs.setPath(m_lastOpenFolder);
    // The media people have first; "all files" still takes what the list does not know.
    QStringList patterns;
    // Only the first four suffixes are named in the caption, which then ends in an ellipsis, while
    // every suffix goes into the pattern list.
    QStringList shown;
    for (const QString &suffix : MediaSuffixes()) {
        patterns << QStringLiteral("*.") + suffix;
        if (shown.size() < 4)
            shown << suffix;
    }
    const QString media = windowText(QT_TRANSLATE_NOOP("frmMain", "音视频文件"))
        + QStringLiteral("(") + shown.join(QStringLiteral(", ")) + QStringLiteral("…)|")
        + patterns.join(QLatin1Char(';'));
    // Caption and patterns are paired with '|', and the two filters are joined by another '|'.
    m_dialogs.setFilter(media + QLatin1Char('|')
                        + windowText(QT_TRANSLATE_NOOP("frmMain", "所有格式文件(*.*)|*.*")));
    m_dialogs.setMultiSelect(true);
    m_dialogs.ShowOpen(); // a confirmed pick goes on in addOpenedFile
}

void QueueInput::addOpenedFile()
{
    const QStringList paths = m_dialogs.FileNames();
    if (!paths.isEmpty()) {
        // Only the first file's folder is kept, so the dialog opens there next time.
        m_lastOpenFolder = ParsePath(paths.constFirst(), m_separator);
        for (const QString &path : paths)
            m_list.AddPath(path);
    }
    // The hint is updated even when the pick held no files.
    m_list.UpdateHint();
}

void QueueInput::openFiles(const QStringList &paths)
{
    for (const QString &path : paths) {
        // A folder goes to addFolder's default FLV search; separators are made native so the list
        // gets paths in the platform's form.
        if (QFileInfo(path).isDir())
            addFolder(QDir::toNativeSeparators(path));
        else
            m_list.AddPath(QDir::toNativeSeparators(path));
    }
    // While a search runs, its finished handler updates the hint, so it is left to that.
    if (!isSearching())
        m_list.UpdateHint();
}

void QueueInput::addFolderCommand()
{
    // Recorded before the browser opens, because its chosen signal carries no kind.
    m_browsingFor = SearchFor::Flv;
    m_folderBrowser->open(m_window, windowText(QT_TRANSLATE_NOOP("frmMain", "选择一个文件夹:")));
}

void QueueInput::addMediaFolderCommand()
{
    m_browsingFor = SearchFor::Media;
    m_folderBrowser->open(
        m_window,
        windowText(QT_TRANSLATE_NOOP("frmMain", "选择一个文件夹（添加其中全部音视频文件）:")));
}

void QueueInput::attachFolderMenu(QToolButton &button)
{
    // Parented to the button, so the menu is deleted with it.
    auto *menu = new QMenu(&button);
    menu->setObjectName(QStringLiteral("menuFolders"));
    QAction *flv
        = menu->addAction(windowText(QT_TRANSLATE_NOOP("frmMain", "添加目录中的 FLV 文件")));
    flv->setObjectName(QStringLiteral("menuAddaFolderFlv"));
    connect(flv, &QAction::triggered, this, &QueueInput::addFolderCommand);
    QAction *media
        = menu->addAction(windowText(QT_TRANSLATE_NOOP("frmMain", "添加目录中的全部音视频文件")));
    media->setObjectName(QStringLiteral("menuAddaMediaFolder"));
    connect(media, &QAction::triggered, this, &QueueInput::addMediaFolderCommand);
    button.setMenu(menu);
    // With MenuButtonPopup a click on the button itself still emits clicked, and only the arrow
    // opens the menu.
    button.setPopupMode(QToolButton::MenuButtonPopup);
}

void QueueInput::addFolder(const QString &folder, SearchFor kind)
{
    // Each finish decrements the count and only the last restores the drop hint. With two
    // overlapping searches the count is 2, the first finish leaves 1, and the searching text
    // stays.
    ++m_searches;
    m_list.setHintVisible(true);
    m_hint.setText(windowText(SearchingText));
    // Parented to this object; the finished handler captures the pointer to read the search's
    // folder and kind.
    auto *search = new FileSearch(folder, m_separator, kind, this);
    connect(search, &FileSearch::finished, this, [this, search](const QStringList &paths) {
        // Each file keeps its place below the searched folder; its output goes to the same place
        // below the output folder.
        m_list.AddPaths(paths, {}, SubfoldersBelow(search->folder(), paths, m_separator));
        if (--m_searches == 0)
            m_hint.setText(windowText(HintText));
        m_list.UpdateHint();
        // deleteLater only queues the deletion, so search stays usable for the signals emitted
        // below in this handler.
        search->deleteLater();
        // An empty result still counts as a finished search: nothingFound comes first, with a text
        // for the kind searched, and then folderAdded with a count of 0.
        if (paths.isEmpty()) {
            emit nothingFound(
                search->kind() == SearchFor::Media
                    ? windowText(QT_TRANSLATE_NOOP("frmMain", "文件夹 %1 中没有可转换的音视频文件"))
                          .arg(search->folder())
                    : windowText(QT_TRANSLATE_NOOP("frmMain", "文件夹 %1 中没有 FLV 文件"))
                          .arg(search->folder()));
        }
        emit folderAdded(search->folder(), int(paths.size()));
    });
    search->start();
}

void QueueInput::dropFiles(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        // URLs that are not local files, such as web links, are skipped.
        if (url.isLocalFile())
            m_list.AddPath(QDir::toNativeSeparators(url.toLocalFile()));
    }
    // Unlike the other ways in, a drop hides the hint directly once the list holds any file,
    // without calling UpdateHint.
    if (m_list.Count() > 0)
        m_list.setHintVisible(false);
}

bool QueueInput::eventFilter(QObject *, QEvent *event)
{
    // Only drag and drop events are taken; every other event returns false and reaches the
    // viewport as usual.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so this one cast serves both event types.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Forcing the copy action means that a drag from a file manager copies rather than moves.
        // Every drag is accepted, whatever it carries, and a drop without URLs is accepted and
        // then ignored.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (drop->mimeData()->hasUrls())
            dropFiles(drop->mimeData()->urls());
        return true;
    }
    default:
        return false;
    }
}
