/*
 * Splits text into comma-separated fields, the way the settings files are read. readField reads
 * one field and moves a shared position past its delimiter; ReadRecordFields calls it count times
 * and reuses the last field when the text runs out.
 */
#include "recordfields.h"

#include <QSaveFile>

namespace {

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Reads one field at pos; returns false at the end of the text.
bool readField(const QString &text, qsizetype &pos, QString &field)
{
    const qsizetype size = text.size();
    // Spaces and line ends are skipped, so blank lines between fields disappear; tabs are not
    // skipped.
    while (pos < size && (text[pos] == QLatin1Char(' ') || isLineEnd(text[pos])))
        ++pos;
    if (pos >= size)
        return false;
    if (text[pos] == QLatin1Char('"')) {
        // Without a closing quote the field runs to the end of the text. A quoted field is not
        // trimmed, and a doubled quote is no escape: "a""b" gives a.
        const qsizetype close = text.indexOf(QLatin1Char('"'), pos + 1);
        const qsizetype end = close < 0 ? size : close;
        field = text.mid(pos + 1, end - pos - 1);
        pos = end + 1;
        // Anything between the closing quote and the delimiter is passed over.
        while (pos < size && text[pos] != QLatin1Char(',') && !isLineEnd(text[pos]))
            ++pos;
    } else {
        qsizetype end = pos;
        while (end < size && text[end] != QLatin1Char(',') && !isLineEnd(text[end]))
            ++end;
        field = text.mid(pos, end - pos).trimmed();
        pos = end;
    }
    // One delimiter is consumed, with CRLF counting as one.
    if (pos < size && text[pos] == QLatin1Char('\r') && pos + 1 < size
        && text[pos + 1] == QLatin1Char('\n'))
        pos += 2;
    else if (pos < size)
        ++pos;
    return true;
}

} // namespace

QStringList ReadRecordFields(const QString &text, int count)
{
    QStringList fields;
    QString last;
    qsizetype pos = 0;
    for (int i = 0; i < count; ++i) {
        // At the end readField leaves last untouched, so text "7" with count 3 gives 7, 7, 7.
        readField(text, pos, last);
        fields << last;
    }
    return fields;
}

bool WriteSettingsFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}
