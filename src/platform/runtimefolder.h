#pragma once

#include <QString>

// The folder the single-instance lock and the hand-off socket live in. Whoever may write there
// can keep the window from opening or read the files handed to it, so it is the user's own:
// XDG_RUNTIME_DIR when that is a private folder of the user, else velkarin-<uid> in the
// temporary folder, made private when missing and refused when anyone else owns or may use it.
struct RuntimeFolder {
    QString path; // empty when there is no safe folder
    QString error; // then why, for the user
};
RuntimeFolder UserRuntimeFolder();

// Empty when path is a real folder (not a link) of this user that no one else may enter or
// change; otherwise what is wrong with it.
QString PrivateFolderProblem(const QString &path);
