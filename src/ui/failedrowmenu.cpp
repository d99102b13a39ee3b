#include "failedrowmenu.h"

#include "convert/batchengine.h"
#include "filelist/filelist.h"
#include "ui/desktopopener.h"

#include <QAbstractItemView>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

FailedRowMenu::FailedRowMenu(QAbstractItemView &list, const FileList &queue,
                             const BatchEngine &engine)
    : QObject(&list)
    , m_list(list)
    , m_queue(queue)
{
    m_list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_list, &QWidget::customContextMenuRequested, this, &FailedRowMenu::showMenu);
    connect(&engine, &BatchEngine::fileFinished, this, &FailedRowMenu::remember);
}

void FailedRowMenu::remember(const QString &path, bool converted, const FailedFile &failure)
{
    if (converted || failure.logPath.isEmpty())
        m_logs.remove(path);
    else
        m_logs.insert(path, failure.logPath);
}

void FailedRowMenu::showMenu(const QPoint &position)
{
    const QModelIndex index = m_list.indexAt(position).siblingAtColumn(0);
    const QString failure = m_list.model()->data(index, FileList::FailureRole).toString();
    if (failure.isEmpty())
        return;
    const QString log = logOf(m_queue.PathAt(index.row()));
    auto *menu = new QMenu(&m_list);
    menu->setObjectName(QStringLiteral("mnuFailedRow"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *open = menu->addAction(tr("查看日志"), menu,
                                    [this, log] { DesktopOpener::openPath(log, m_list.window()); });
    open->setObjectName(QStringLiteral("actOpenLog"));
    // A file restored from an earlier start, or whose log was pruned, has none to show.
    open->setEnabled(!log.isEmpty() && QFileInfo::exists(log));
    menu->popup(m_list.viewport()->mapToGlobal(position));
}
