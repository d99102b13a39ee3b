#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads `count` fields in the manner of comma-separated text, the way the settings files are
// read: leading spaces skipped, a quoted field runs to the next quote, an unquoted one to the
// next comma or line end. A field missing at the end repeats the last one read (empty if none).
QStringList ReadRecordFields(const QString &text, int count);

// Replaces the file whole through a temporary file, so a crash mid-write keeps the old one; false
// when it cannot be written.
bool WriteSettingsFile(const QString &path, const QByteArray &bytes);
