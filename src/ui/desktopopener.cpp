/*
 * Hands a URL to the desktop's default handler. Only when the handler refuses does it open a
 * non-blocking box over the window, showing the place with a button that copies it to the
 * clipboard. openPath just turns a local path into a file URL first.
 */
#include "desktopopener.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

void DesktopOpener::open(const QUrl &url, QWidget *window)
{
    if (QDesktopServices::openUrl(url))
        return;
    // Local files are shown with the platform's separators, so the copied text is a path the user
    // can type or paste as it stands.
    const QString place
        = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    auto *box = new QMessageBox(QMessageBox::Information, tr("无法打开"),
                                tr("没有可以打开它的程序。请手动打开：\n%1").arg(place),
                                QMessageBox::Close, window);
    box->setObjectName(QStringLiteral("msgUnopened"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton *copy = box->addButton(tr("复制路径"), QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("cmdCopyPath"));
    QObject::connect(copy, &QPushButton::clicked, box,
                     [place] { QGuiApplication::clipboard()->setText(place); });
    box->open();
}

void DesktopOpener::openPath(const QString &path, QWidget *window)
{
    open(QUrl::fromLocalFile(path), window);
}
