#pragma once

#include <QString>

#include <csignal>
#include <optional>

// What the program and its encoder adapters (tools/) agree on. Both sides include this header,
// so neither matches the other's names and texts by coincidence.

// The environment the program hands an adapter.
// The empty partial file the program made for the run (see PartialFile): the adapter writes into
// exactly that file.
inline constexpr char PartialFileVariable[] = "VELKARIN_PARTIAL";
// Stage two of two: the source file, for what the intermediate cannot hold (tags, chapters,
// subtitles).
inline constexpr char SourceVariable[] = "VELKARIN_SOURCE";
// "1" on stage one of two: the output is an intermediate, which keeps every audio track.
inline constexpr char IntermediateVariable[] = "VELKARIN_INTERMEDIATE";
// FFmpeg's threads for one of several jobs at once; unset leaves FFmpeg its own choice.
inline constexpr char FfmpegThreadsVariable[] = "VELKARIN_FFMPEG_THREADS";
// The ffmpeg to run, before the one beside the adapter and the one on PATH.
inline constexpr char FfmpegVariable[] = "VELKARIN_FFMPEG";
// The process id of the program that started the adapter. Once the adapter's parent is another
// process, the program has ended, and the adapter stops as it does when asked to.
inline constexpr char ParentVariable[] = "VELKARIN_PARENT";
// "1": the adapter runs nothing and writes nothing; it prints the line it prints before its
// FFmpeg run (see AdapterRunLine) for the run it would start, and exits 0. The program's dry run
// asks this, so what it shows is what a real run of the same stage starts.
inline constexpr char PlanOnlyVariable[] = "VELKARIN_PLAN_ONLY";

#ifdef Q_OS_UNIX
// What the program's runner has its child sent when the program ends. Not a termination signal:
// a paused child (SIGSTOP) would hold that pending forever, while SIGCONT wakes it. The adapter
// then finds its parent gone (see ParentWatch) and stops, its partial file removed.
inline constexpr int ParentEndedSignal = SIGCONT;
#endif

// An adapter's exit status; 128 + N when signal N stopped it.
enum AdapterExit : int {
    AdapterConverted = 0,
    AdapterFailed = 1, // FFmpeg failed, or the output ended short
    AdapterBadFile = 2, // bad usage, input or output
    AdapterNoFfmpeg = 3,
    AdapterNameTaken = 4, // the output's name was taken by another file
};

// Why an adapter cannot read its input: "input file not found: <path>" or "input is not a file:
// <path>"; empty when the path names a file. The program's dry run gives the same reason.
QString InputFileProblem(const QString &path);

// The line an adapter prints before each FFmpeg run, "<tool>: runs <command>", so that a file's
// log holds what ran.
QString AdapterRunLine(const QString &tool, const QString &command);

// One line of an adapter's warning on stderr: "<tool>: warning: <message>".
QString AdapterWarningLine(const QString &tool, const QString &message);

// A warning that something of the source was left out of the output: "<what> left out: <why>".
// The program lists such notes with the converted file.
QString LeftOutNote(const QString &what, const QString &why);

// A note that something of the output differs from what was asked: "<what> changed: <how>".
QString ChangedNote(const QString &what, const QString &how);

// The note (left out or changed) that an adapter's output line carries, if it carries one.
std::optional<QString> LeftOutNoteIn(const QString &line);

// What an adapter says about the output it makes, the last of its kind counting:
// "<tool>: encoder: h264_vaapi" on stdout beside each run's command names the encoder of that run
// (the software one after a card failed), "<tool>: quality: ssim=0.9812 psnr=38.41" on stderr the
// output's quality measured against the source.
QString AdapterEncoderLine(const QString &tool, const QString &encoder);
std::optional<QString> EncoderNoteIn(const QString &line);

struct MeasuredQuality {
    double ssim = 0; // 0 to 1, 1 the same picture
    double psnr = 0; // dB; identical pictures give FFmpeg's "inf", kept as 100

    friend bool operator==(const MeasuredQuality &, const MeasuredQuality &) = default;
};
QString AdapterQualityLine(const QString &tool, const MeasuredQuality &quality);
std::optional<MeasuredQuality> QualityNoteIn(const QString &line);
// A line of the summary an encoder or FFmpeg prints at its end ("[aac @ 0x..] Qavg: 118.1",
// "cpb: bitrate max/min/avg: 0/0/0", "video:12kB audio:3kB ..."): figures, never why a run failed.
bool IsEncoderStatistics(QStringView line);
