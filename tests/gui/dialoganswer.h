#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// A dialog the answer did not close (one that refused it, or a warning box it raised) would keep
// the test waiting forever; after a grace period it is rejected, so the test fails instead.
inline void closeIfLeftOpen(QWidget *answered)
{
    QTimer::singleShot(10000, [target = QPointer<QWidget>(answered)] {
        for (int i = 0; i < 5 && target && target->isVisible(); ++i) {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || (modal != target && !target->isAncestorOf(modal)))
                break;
            qWarning("closing a dialog the test left open: %s", modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
}

// Answers the next modal dialog from the event loop it runs in: polls until a modal widget other
// than `except` is up, then hands it to act.
inline void answerNextDialog(std::function<void(QWidget *)> act, QWidget *except = nullptr)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, except, tries] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != except && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
            closeIfLeftOpen(modal);
        } else if (++*tries > 3000) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

// Confirms a file dialog on a path: a file is typed into the name box of its folder, a folder is
// entered with the name box left empty. The name box may hold the focus, which selectFile()
// respects, so it is filled directly.
inline void chooseInFileDialog(QWidget *modal, const QString &path, bool folder = false)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    if (!dialog)
        return;
    const QFileInfo info(path);
    dialog->setDirectory(folder ? path : info.absolutePath());
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(folder ? QString() : info.fileName());
    static_cast<QDialog *>(dialog)->accept();
}

#include <QComboBox>
#include <QDeadlineTimer>
#include <QListView>
#include <QTest>

// The file-type entries as the dialog shows them.
inline QStringList shownFilters(const QFileDialog &dialog)
{
    QStringList shown;
    if (auto *types = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
    }
    return shown;
}

// The names the dialog lists in its folder, once it lists at least `expected` (the folder is
// read in the background), sorted.
inline QStringList listedNames(const QFileDialog &dialog, int expected)
{
    auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
    if (!view)
        return {};
    const QDeadlineTimer deadline(10000);
    while (view->model()->rowCount(view->rootIndex()) < expected && !deadline.hasExpired())
        QTest::qWait(10);
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    names.sort();
    return names;
}
