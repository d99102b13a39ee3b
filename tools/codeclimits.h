#pragma once

#include <QList>
#include <QString>

// What FFmpeg's encoders and muxers take, as far as the adapters' formats need it: codec names,
// the defaults of each container, and the rates, bitrates, channels and frame sizes an encoder
// accepts.

// Codec names as FFmpeg's encoders and MEncoder's -lavcopts spell them, reduced to one name.
QString canonicalCodec(const QString &codec);

struct AudioLimits {
    QList<int> sampleRates = {}; // empty: any
    QList<int> bitratesKbps = {}; // empty: any within minKbps..maxKbps
    int minKbps = 0;
    int maxKbps = 0; // 0: no limit
    int maxChannels = 0; // 0: no limit
};
AudioLimits audioLimitsOf(const QString &codec);

// The muxer a file extension implies; empty when the extension is unknown here.
QString muxerOfExtension(const QString &path);
// Containers a -lavfopts format= name may select; any other name (yuv4mpeg, a raw stream) holds
// no MPEG-1 program, so the output extension decides instead.
bool isProgramContainer(const QString &name);
QString defaultAudioCodecOf(const QString &muxer);
QString defaultVideoCodecOf(const QString &muxer);

// RealVideo 1 numbers a frame's macroblocks in 12 bits.
constexpr int RealVideoMaxMacroblocks = 4095;

struct FrameSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameSize &, const FrameSize &) = default;
};
// RealVideo 1 takes sides that are multiples of 16 and frames of fewer than 4096 macroblocks: the
// size rounded to 16, or, for a larger frame, the largest such size of the same aspect.
FrameSize realVideoFrameSize(FrameSize size);
// Each side rounded to the nearest multiple of alignment, never below one alignment step.
FrameSize alignedFrameSize(FrameSize size, int alignment);
// The side multiple an encoder needs (rv10 16, H.264 2), 1 when any size will do.
int frameAlignmentOf(const QString &videoCodec);
// MPEG-1 and MPEG-2 video take only the standard frame rates: the closest one as FFmpeg writes
// it ("30000/1001"), or the value itself for other codecs.
QString frameRateFor(const QString &videoCodec, double fps);
