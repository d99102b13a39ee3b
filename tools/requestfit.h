#pragma once

#include "adapterplan.h"
#include "codeclimits.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What both syntaxes describe once parsed: the streams to write and their parameters, as given.
struct Request {
    QString input;
    QString output;
    QString muxer;
    bool noVideo = false;
    bool noAudio = false;
    QString videoCodec; // as given; empty for the muxer's default
    std::optional<qint64> videoBitrate;
    std::optional<FrameSize> frameSize;
    std::optional<double> frameRate;
    QString audioCodec;
    std::optional<qint64> audioBitrate;
    std::optional<double> sampleRate;
    std::optional<int> channels;
    QStringList extraAudioOptions; // e.g. a quality setting instead of a bitrate
    // A profile's encoder settings, passed on as given: the constant quality, the speed, the
    // pixel format, a filter of its own (limits) and the rest (profile, level, tag, caps).
    QString quality;
    QString preset;
    QString pixelFormat;
    QString videoFilter;
    QStringList extraVideoOptions;
    QStringList muxerOptions;
};

// Turns a request into FFmpeg output options, filters and repairs in the plan, fitting each
// value to what the encoder takes (with a warning where a value changes).
void fitRequest(const Request &r, AdapterPlan &plan);

// The member of the list closest to value (the first one on a tie).
int nearestOf(double value, const QList<int> &choices);
