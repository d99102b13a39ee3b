/*
 * Attaches a custom context menu to a list view. A right-click on a row whose column 0 holds a
 * non-empty FailureRole value pops up a one-action menu that opens that row's LogRole path; other
 * rows get no menu at all.
 */
#include "failedrowmenu.h"

#include "filelist/filelist.h"

#include <QAbstractItemView>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>

FailedRowMenu::FailedRowMenu(QAbstractItemView &list)
    : QObject(&list)
    , m_list(list)
{
    m_list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_list, &QWidget::customContextMenuRequested, this, &FailedRowMenu::showMenu);
}

void FailedRowMenu::showMenu(const QPoint &position)
{
    // Whichever cell was clicked, both roles are read from column 0 of its row.
    const QModelIndex index = m_list.indexAt(position).siblingAtColumn(0);
    const QString failure = m_list.model()->data(index, FileList::FailureRole).toString();
    if (failure.isEmpty())
        return;
    const QString log = m_list.model()->data(index, FileList::LogRole).toString();
    auto *menu = new QMenu(&m_list);
    menu->setObjectName(QStringLiteral("mnuFailedRow"));
    // Deleted when it closes, so the fresh menu built on each right-click does not pile up under
    // the list.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *open = menu->addAction(tr("查看日志"), menu,
                                    [log] { QDesktopServices::openUrl(QUrl::fromLocalFile(log)); });
    open->setObjectName(QStringLiteral("actOpenLog"));
    // A file restored from an earlier start, or whose log was pruned, has none to show.
    open->setEnabled(!log.isEmpty() && QFileInfo::exists(log));
    menu->popup(m_list.viewport()->mapToGlobal(position));
}
