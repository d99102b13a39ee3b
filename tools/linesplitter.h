#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Cuts a tool's output into lines as it arrives (a line ends at CR or LF; empty lines are
// skipped), looking at each byte once. Of a line longer than MaxLineBytes only its first
// MaxLineBytes are kept, where FFmpeg puts what a line is about; the rest is dropped, so a line
// that never ends costs no more memory than a short one.
class LineSplitter {
public:
    // As much as the program's own runner carries of an unfinished line.
    static constexpr qsizetype MaxLineBytes = 4096;

    // The lines these bytes complete, in order.
    QList<QByteArray> feed(QByteArrayView bytes);
    // The unfinished last line (empty when there is none); the splitter starts afresh.
    QByteArray finish();

private:
    void keep(QByteArrayView part);

    QByteArray m_line; // the unfinished line so far, at most MaxLineBytes
};
