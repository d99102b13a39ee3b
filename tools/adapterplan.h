#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <optional>

// A change to a plan for a run that FFmpeg refused: when a line of its output holds the trigger,
// the run is made once more with these filters and options added.
struct Repair {
    QByteArray trigger;
    QStringList videoFilters;
    QStringList outputOptions;
    QString note; // what the adapter says (as a warning) before it runs again
};

// A file written beside the output in the same run (subtitles as SubRip).
struct SideFile {
    QString path;
    QStringList options; // its map and codec
    QString writePath = {}; // the partial file FFmpeg writes it to
};

// The video encoded on the graphics card: options before the input (the device), the filter that
// ends the chain (the upload) and the output options that take the software ones' place.
struct HardwareRun {
    QString encoder; // "h264_vaapi"
    QStringList deviceOptions;
    QString uploadFilter;
    QStringList outputOptions;
};

// One FFmpeg run worked out from an adapter's command line: what to read, what to write, and the
// options in between. Everything here is a pure function of the arguments, so it can be checked
// without running anything.
struct AdapterPlan {
    QString inputPath;
    QString outputPath;
    QString muxer; // FFmpeg's -f value; empty lets FFmpeg go by the file extension
    QString intermediateMuxer; // written instead of muxer when the output is an intermediate
    QStringList outputOptions; // codecs and rates, between the input and the output
    QStringList videoFilters; // joined into one -vf chain
    QList<Repair> repairs; // in the order they are tried, each at most once
    QStringList warnings; // values that were replaced by a sane default
    bool audioOnly = false; // no picture in the output
    bool copiesVideo = false; // the pictures, and the sound, copied as they are
    bool copiesAudio = false;
    // What the output takes over from the source beyond picture and sound (see carryAlong):
    QString sourcePath; // the original, when the input is an intermediate of it
    bool intermediate = false; // the output is an intermediate: every audio track, nothing else
    QStringList streamOptions; // maps and tags; empty leaves the choice of streams to FFmpeg
    QList<SideFile> sideFiles;
    // A run on the card that fails is made again without it, in software.
    std::optional<HardwareRun> hardware;
    bool measure = false; // the output's quality is measured against the source once it is made
    int threads = 0; // for decoding, filtering and encoding; 0 leaves FFmpeg its own choice
    // Fitting the destination, each in runs of its own before the output's (see fitpasses.h):
    qint64 sizeLimit = 0; // bytes the output may take; 0 for no limit
    std::optional<double> loudness; // the integrated loudness (LUFS) every audio track gets
    QList<int> audioTracks; // the source's streams written as audio tracks, in order (described)
    QString error; // set when the command line cannot be run at all

    bool isValid() const { return error.isEmpty(); }
};

// The plan for a run whose output is an intermediate that only the next stage reads.
AdapterPlan asIntermediate(AdapterPlan plan);

// The plan with the repair's filters and options added.
AdapterPlan withRepair(AdapterPlan plan, const Repair &repair);

// The whole FFmpeg argument list for a plan, writing to writePath (the temporary file).
QStringList ffmpegArguments(const AdapterPlan &plan, const QString &writePath);

// A command as one line for people and logs: each argument that holds a space, a quote or
// nothing is put in double quotes (inner ones doubled).
QString commandText(const QString &program, const QStringList &arguments);

// The line an adapter prints before each FFmpeg run, so that a file's log holds what ran.
QString ffmpegRunLine(const QString &toolName, const QString &program,
                      const QStringList &arguments);

// The encoder of the run's video ("libx264", "h264_vaapi"); empty when none is encoded.
QString videoEncoderOf(const AdapterPlan &plan);

// The thread count the program gives its tools when several run at once (VELKARIN_FFMPEG_THREADS):
// a whole number from 1 to 64; 0 (FFmpeg's own choice) when unset or anything else.
int threadsFromSetting(const QString &text);
