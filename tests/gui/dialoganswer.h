#pragma once

#include <QDir>
#include <QFileDialog>
#include <QObject>
#include <QWidget>

// Dialogs open without waiting, so a test answers them right after the call that opened them,
// through their public API.

// The visible dialog of type T over `owner` (its child), the one opened last when there are
// several; null when none is up.
template<typename T> T *shownDialog(const QObject &owner)
{
    const QList<T *> dialogs = owner.findChildren<T *>();
    for (auto it = dialogs.crbegin(); it != dialogs.crend(); ++it) {
        if ((*it)->isVisible())
            return *it;
    }
    return nullptr;
}

// Confirms a file dialog on a file or a folder, as a user who picks it in its parent folder.
inline void choose(QFileDialog &dialog, const QString &path)
{
    // selectFile() leaves the name box alone while it has the focus, as it would when the user
    // types there.
    if (QWidget *focused = dialog.focusWidget())
        focused->clearFocus();
    dialog.selectFile(path);
    static_cast<QDialog &>(dialog).accept(); // QFileDialog::accept(), public in QDialog
}

// The file-type entries as the dialog lists them: without the patterns Qt would add after a
// description when HideNameFilterDetails is set.
inline QStringList shownFilters(const QFileDialog &dialog)
{
    QStringList shown = dialog.nameFilters();
    if (dialog.testOption(QFileDialog::HideNameFilterDetails)) {
        for (QString &filter : shown)
            filter = filter.left(filter.lastIndexOf(QLatin1String(" (")));
    }
    return shown;
}

// The files of the dialog's folder that its first filter lets through, sorted.
inline QStringList listedNames(const QFileDialog &dialog)
{
    const QString filter = dialog.nameFilters().value(0);
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const QStringList patterns
        = filter.mid(open + 1).chopped(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return dialog.directory().entryList(patterns, QDir::Files, QDir::Name);
}
