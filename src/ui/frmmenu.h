#pragma once

#include <QWidget>

class FileList;
class QLineEdit;
class QMenu;

// Carries the window's menus; never shown itself. An item writes its command word into the
// main window's command channel, whose change runs the dispatcher.
class frmMenu : public QWidget
{
    Q_OBJECT

public:
    frmMenu(QLineEdit &txtAction, FileList &fileList, QWidget *parent = nullptr);

    QMenu *menuFile() const { return m_menuFile; }
    QMenu *menuOptions() const { return m_menuOptions; }
    QMenu *menuAbout() const { return m_menuAbout; }
    QMenu *menuRemove() const { return m_menuRemove; }

private:
    QMenu *addMenu(const QString &name, const QString &caption);
    void addItem(QMenu *menu, const QString &name, const QString &caption, const QString &word);

    QLineEdit &m_txtAction;
    QMenu *m_menuFile;
    QMenu *m_menuOptions;
    QMenu *m_menuAbout;
    QMenu *m_menuRemove;
};
