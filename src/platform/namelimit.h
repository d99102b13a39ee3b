#pragma once

#include <QString>

// How long a file name may be, in the units the system counts: bytes of the name as the file
// system stores it on POSIX, UTF-16 units on Windows.
qsizetype FileNameLength(const QString &name);

// The longest name the file system of the folder takes: pathconf's NAME_MAX for the folder, or
// for its nearest existing parent when it is yet to be made; 255 where nothing says otherwise.
qsizetype FileNameLimit(const QString &folder);

// head + tail, with the head shortened from its end, whole characters at a time, until the name
// is no longer than limit; the tail (a time, a number, an extension) is kept whole.
QString FittedFileName(QString head, const QString &tail, qsizetype limit);
