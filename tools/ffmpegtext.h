#pragma once

#include <QByteArray>

#include <optional>

// Reading FFmpeg's console text and writing the progress lines the program reads. Pure
// functions over one line (FFmpeg ends its status lines with a carriage return, the others with a
// newline; the caller splits at both).

// "01:02:03.45" (possibly with a leading "-") in seconds.
std::optional<double> parseClockTime(const QByteArray &text);

// The length from an input header line "  Duration: 00:03:25.30, start: ...".
std::optional<double> durationOfLine(const QByteArray &line);

struct FfmpegStats
{
    double seconds = 0; // the time= field
    qint64 frame = 0;   // 0 for audio-only runs
    double fps = 0;
};
// A status line "frame=  250 fps= 30 ... time=00:00:10.00 bitrate=..." or
// "size= 12kB time=00:00:03.07 bitrate=...".
std::optional<FfmpegStats> parseStatsLine(const QByteArray &line);

// The line with every "time=HH:MM:SS.xx" written as seconds ("time=123.45"), negative times as 0.
QByteArray withTimeInSeconds(const QByteArray &line);

// "Pos:  10.0s    250f ( 5%)  30fps": the percentage takes 2 digits, or 3 at 100.
QByteArray mencoderProgressLine(double seconds, qint64 frames, int percent, double fps);
