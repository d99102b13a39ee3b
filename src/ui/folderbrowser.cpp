/*
 * Shows a non-native, directories-only file dialog window-modally and turns its answer into
 * exactly one signal: chosen with native separators, or cancelled.
 */
#include "folderbrowser.h"

#include <QDir>
#include <QFileDialog>

void FolderBrowser::open(QWidget *owner, const QString &title)
{
    auto *dialog = new QFileDialog(owner, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Our own dialog, not the desktop's, so it looks alike everywhere.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        // A rejected dialog, or an accepted one with nothing selected, yields an empty string and
        // so counts as cancelled.
        const QString folder
            = result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
        if (folder.isEmpty())
            emit cancelled();
        else
            emit chosen(QDir::toNativeSeparators(folder));
    });
    dialog->open();
}
