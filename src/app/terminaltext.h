#pragma once

#include <QByteArray>
#include <QString>

// A name as --batch prints it on stderr: control characters (C0, DEL, C1) written as \xNN, so
// that a file name cannot move the cursor, retitle the terminal or hide a line. Lines of a
// report stay lines: only the name's own characters are escaped.
QString TerminalText(const QString &text);

// Bytes that are meant as UTF-8 text, as TerminalText prints them: every byte that is no part
// of a valid UTF-8 sequence is written as \xNN too.
QString TerminalText(const QByteArray &bytes);

// True when the bytes are valid UTF-8 throughout.
bool IsUtf8Text(const QByteArray &bytes);
