#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Reading FFmpeg's console text and writing the progress lines the program reads. Pure
// functions over one line (FFmpeg ends its status lines with a carriage return, the others with a
// newline; the caller splits at both).

// Clock times are held within this many seconds (about 31 years) either way, so that no hostile
// value ("time=99999999:00:00") overflows a later conversion to an integer.
constexpr double MaxClockSeconds = 1e9;

// "01:02:03.45" (possibly with a leading "-") in seconds, within +-MaxClockSeconds.
std::optional<double> parseClockTime(const QByteArray &text);

// The length from an input header line "  Duration: 00:03:25.30, start: ...".
std::optional<double> durationOfLine(const QByteArray &line);

struct FfmpegStats {
    double seconds = 0; // the time= field
    qint64 frame = 0; // 0 for audio-only runs
    double fps = 0;
};
// A status line "frame=  250 fps= 30 ... time=00:00:10.00 bitrate=..." or
// "size= 12kB time=00:00:03.07 bitrate=...".
std::optional<FfmpegStats> parseStatsLine(const QByteArray &line);

// The line with every "time=HH:MM:SS.xx" written as seconds ("time=123.45"), negative times as 0;
// passed through map when one is given (a run that is one of several shows the whole's time).
QByteArray withTimeInSeconds(const QByteArray &line, const std::function<double(double)> &map = {});

// How far seconds are into duration, 0-100; 0 when the duration is unknown.
int percentOf(double seconds, double duration);

// "Pos:  10.0s    250f ( 5%)  30fps": the percentage takes 2 digits, or 3 at 100.
QByteArray mencoderProgressLine(double seconds, qint64 frames, int percent, double fps);

// What FFmpeg's description of its input says about the input's length, read line by line.
struct InputLength {
    double container = 0; // the input's "Duration: "
    double audio = 0; // the longest DURATION tag of an audio stream (Matroska writes them)
    double video = 0; // the same for video streams
    bool estimated = false; // FFmpeg guessed the duration from the bitrate (no index)
    QByteArray streamKind; // "Video", "Audio", ... of the stream being described
    int audioStreams = 0; // the input's audio tracks
    bool described = false; // the input's description is over
};
void readInputLength(InputLength &length, const QByteArray &line);
// The length an output should reach: where the input tags its streams, the longest stream the
// output keeps (a subtitle that ends late does not count); else the container's. 0 when unknown
// or only an estimate.
double expectedLength(const InputLength &length, bool keepsVideo);

// The kinds of stream FFmpeg says it writes, read line by line from its description of the
// output ("Output #0, mp3, to '...':" and the indented "Stream #0:0: Audio: ..." lines below it).
struct OutputStreams {
    bool inDescription = false; // within the output's description
    bool video = false;
    bool audio = false;
};
void readOutputStreams(OutputStreams &streams, const QByteArray &line);

// A line in which FFmpeg says that writing the output failed: a packet that could not be written,
// the trailer, or the closing of the file. FFmpeg exits with 0 all the same when the error comes
// only as the file is finished (a disk that fills up at the end).
bool isWriteError(const QByteArray &line);

// A conversion that wrote `written` seconds of an input said to last `stated` seconds ended short
// when it is more than max(1 s, 2 %) shy of it.
bool endedShort(double stated, double written);

// The line among FFmpeg's last messages that names why it failed, in plain words: "[rm @ 0x5f..]"
// tags become "rm: ", "file:" prefixes and FFmpeg's boilerplate go, the partial file's name
// becomes the output's, and a system error while writing reads "cannot write OUTPUT: <error>".
// The generic lines ("Conversion failed!", the statistics, "Error submitting video frame...")
// never count. Empty when no line says more than that FFmpeg failed.
QString failureCause(const QList<QByteArray> &lines, const QString &partialPath,
                     const QString &outputPath);
