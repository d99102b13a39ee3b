/*
 * Splits streamed bytes into lines at each CR or LF. An unfinished line is carried in m_line
 * between feed calls until a later chunk ends it or finish hands it over.
 */
#include "linesplitter.h"

#include <algorithm>
#include <utility>

QList<QByteArray> LineSplitter::feed(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    const auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
    const char *const end = bytes.data() + bytes.size();
    const char *from = bytes.data();
    for (const char *at = std::find_if(from, end, isLineEnd); at != end;
         at = std::find_if(from, end, isLineEnd)) {
        keep(QByteArrayView(from, at));
        // A CR LF pair or a blank line leaves m_line empty, so it adds no line.
        if (!m_line.isEmpty())
            lines.append(std::exchange(m_line, {}));
        from = at + 1;
    }
    keep(QByteArrayView(from, end));
    return lines;
}

QByteArray LineSplitter::finish()
{
    return std::exchange(m_line, {});
}

void LineSplitter::keep(QByteArrayView part)
{
    const qsizetype room = MaxLineBytes - m_line.size();
    // Once m_line holds MaxLineBytes, room is 0 and later bytes of that line are dropped until its
    // end.
    if (room > 0)
        m_line.append(part.first(std::min(room, part.size())));
}
