/*
 * Escapes control characters for terminal output. The QString form replaces each C0, DEL or C1
 * code unit with \xNN. The byte form walks UTF-8 sequence by sequence, decoding the valid ones and
 * escaping every byte that does not begin one.
 */
#include "terminaltext.h"

#include <QStringDecoder>

namespace {

QString escaped(uint code)
{
    // Two uppercase hex digits cover every escaped value: 0x1B gives "\x1B", 0x9F gives "\x9F".
    return QString::asprintf("\\x%02X", code);
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c < 0xa0);
}

// The length of a lead byte's UTF-8 sequence; 0 for a byte that cannot lead one.
qsizetype sequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xc2)
        return 0;
    // 0xC0 and 0xC1 can only begin overlong forms, and 0xF5 and above lie beyond U+10FFFF, so
    // these give 0; 0xE2 gives 3.
    return lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 0;
}

} // namespace

QString TerminalText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            out += escaped(c.unicode());
        else
            out += c;
    }
    return out;
}

QString TerminalText(const QByteArray &bytes)
{
    QString out;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequenceLength(uchar(bytes[at]));
        // A sequence cut short at the end, or with a bad continuation, escapes only its lead byte;
        // the stray continuation bytes then get length 0 and are escaped one by one.
        if (length == 0 || !IsUtf8Text(bytes.mid(at, length))) {
            out += escaped(uchar(bytes[at]));
            ++at;
            continue;
        }
        // Still passed through the QString form, so a valid two-byte C1 character such as U+0085
        // is escaped too.
        out += TerminalText(QString::fromUtf8(bytes.mid(at, length)));
        at += length;
    }
    return out;
}

bool IsUtf8Text(const QByteArray &bytes)
{
    // Stateless, so each call judges its bytes alone, with nothing carried over from an earlier
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return !decoder.hasError();
}
