/*
 * Builds the window's menus on a widget that is never shown, and the main window reaches them
 * through the accessors. Each item only writes a fixed command word into the shared command
 * channel, and the main window decides what the word does. Remove-all is the one exception: it
 * calls the file list directly. Menus and actions are children of this widget and are destroyed
 * with it.
 */
#include "frmmenu.h"

#include "filelist/filelist.h"

#include <QLineEdit>
#include <QMenu>

frmMenu::frmMenu(QLineEdit &txtAction, FileList &fileList, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_txtAction(txtAction)
{
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(QStringLiteral("Form1"));

    m_menuFile = addMenu(QStringLiteral("menuFile"), tr("File"));
    // The last argument is the word the dispatcher matches, and it is not always the object name,
    // as AddaFile and A show.
    addItem(m_menuFile, QStringLiteral("menuAddaFile"), tr("添加文件(&A)"),
            QStringLiteral("AddaFile"));
    addItem(m_menuFile, QStringLiteral("menuAddaFolder"), tr("添加目录(&F)"),
            QStringLiteral("menuAddaFolder"));
    m_menuFile->addSeparator()->setObjectName(QStringLiteral("menuS"));
    addItem(m_menuFile, QStringLiteral("menuExit"), tr("退出(&E)"), QStringLiteral("menuExit"));

    m_menuOptions = addMenu(QStringLiteral("menuOptions"), tr("Options"));
    addItem(m_menuOptions, QStringLiteral("menuOption"), tr("设置(&O)"),
            QStringLiteral("menuOption"));

    m_menuAbout = addMenu(QStringLiteral("menuAbout"), tr("About"));
    addItem(m_menuAbout, QStringLiteral("menuHelp"), tr("帮助(&H)"), QStringLiteral("menuHelp"));
    addItem(m_menuAbout, QStringLiteral("menuA"), tr("关于(&A)"), QStringLiteral("A"));

    m_menuRemove = addMenu(QStringLiteral("menuRemove"), tr("Remove"));
    addItem(m_menuRemove, QStringLiteral("menuRemoveSelected"), tr("移除选择项"),
            QStringLiteral("RemoveSelected"));
    // Remove-all has no command word: it empties the list directly.
    QAction *removeAll = m_menuRemove->addAction(tr("移除全部"));
    removeAll->setObjectName(QStringLiteral("menuRemoveAll"));
    connect(removeAll, &QAction::triggered, &fileList, &FileList::RemoveAll);
}

QMenu *frmMenu::addMenu(const QString &name, const QString &caption)
{
    auto *menu = new QMenu(caption, this);
    menu->setObjectName(name);
    return menu;
}

void frmMenu::addItem(QMenu *menu, const QString &name, const QString &caption, const QString &word)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    // A choice relies on the dispatcher emptying the channel after each run. QLineEdit emits
    // textChanged only when the text really changes, so choosing the same item twice in a row
    // would otherwise send nothing the second time.
    connect(action, &QAction::triggered, this, [this, word] { m_txtAction.setText(word); });
}
