#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One field as the settings files' reader takes it.
struct RecordField {
    QString text;
    // False when the field cannot be the value that was written: a quoted field with more text
    // between its closing quote and the delimiter (a quote of the value's own, written by a
    // version that did not double it), or with no closing quote at all.
    bool whole = true;
};

// Reads `count` fields in the manner of comma-separated text, the way the settings files are
// read: leading spaces skipped, a quoted field runs to the next single quote (a doubled one
// stands for a quote of the value's own), an unquoted one to the next comma or line end. A field
// missing at the end repeats the last one read (empty if none).
QList<RecordField> ReadRecords(const QString &text, int count);
QStringList ReadRecordFields(const QString &text, int count); // the texts of ReadRecords

// A value as a quoted field: between double quotes, a quote of its own doubled, so that it reads
// back whole. A value without quotes is written as it always was.
QString QuotedField(const QString &value);

// Settings files are small text files; anything else in their place counts as no file.
constexpr qint64 MaxSettingsFileBytes = 64 * 1024;

// The bytes of a settings file; nullopt when there is none, or when what is there is no regular
// file of at most MaxSettingsFileBytes (a FIFO, a device, a link to one, a huge file) or cannot
// be read. Never waits: a FIFO is not opened for a writer to come.
std::optional<QByteArray> ReadSettingsFile(const QString &path);
// The "key=value" lines of such a file, each key trimmed and lower-cased, each value trimmed;
// lines without "=" are left out.
QList<std::pair<QByteArray, QByteArray>> KeyValueLines(const QByteArray &bytes);

// The outcome of rewriting a settings file: why it could not be written, empty when it was.
struct SaveResult {
    QString error;
    explicit operator bool() const { return error.isEmpty(); }
};

// Replaces the file whole through a temporary file, so a crash mid-write keeps the old one. Its
// folder is made when missing: an installed program's settings folder appears with the first
// save, and a run that saves nothing leaves the user's folders as they were.
SaveResult WriteSettingsFile(const QString &path, const QByteArray &bytes);
