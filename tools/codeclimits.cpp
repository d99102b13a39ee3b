/*
 * Answers what FFmpeg's encoders and muxers accept, from fixed tables keyed by name.
 * canonicalCodec folds aliases into one name, which audioLimitsOf, frameAlignmentOf and
 * frameRateFor then compare against. Muxers come from the lowercased file extension, and default
 * codecs from the muxer. Frame sizes are rounded to an encoder's side multiple, and RealVideo
 * sizes are also held under its macroblock count.
 */
#include "codeclimits.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

QString canonicalCodec(const QString &codec)
{
    // Lowercased first, so "LibX264" still folds to "h264"; names that are not listed come back
    // lowercased.
    const QString c = codec.toLower();
    if (c == QLatin1String("libmp3lame") || c == QLatin1String("mp3lame"))
        return QStringLiteral("mp3");
    if (c == QLatin1String("libopencore_amrnb") || c == QLatin1String("amrnb"))
        return QStringLiteral("amr_nb");
    if (c == QLatin1String("libx264") || c == QLatin1String("x264"))
        return QStringLiteral("h264");
    return c;
}

AudioLimits audioLimitsOf(const QString &codec)
{
    const QString c = canonicalCodec(codec);
    if (c == QLatin1String("mp2"))
        // The MPEG-1 rates only, so that one bitrate table holds whatever the source's rate.
        return {.sampleRates = {32000, 44100, 48000},
                .bitratesKbps = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                .maxChannels = 2};
    if (c == QLatin1String("mp3"))
        return {.sampleRates = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000},
                .minKbps = 8,
                .maxKbps = 320,
                .maxChannels = 2};
    if (c == QLatin1String("ac3"))
        return {.sampleRates = {32000, 44100, 48000},
                .bitratesKbps = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384,
                                 448, 512, 576, 640},
                .maxChannels = 6};
    if (c == QLatin1String("amr_nb"))
        return {.sampleRates = {8000}, .minKbps = 4, .maxKbps = 13, .maxChannels = 1};
    if (c == QLatin1String("aac"))
        return {.sampleRates = {7350, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000,
                                64000, 88200, 96000},
                .minKbps = 8,
                .maxKbps = 512,
                .maxChannels = 8};
    // Unknown codecs get the struct's defaults, meaning any rate, bitrate and channel count.
    return {};
}

QString muxerOfExtension(const QString &path)
{
    static const QHash<QString, QString> muxers{
        {"mp3", "mp3"},   {"mov", "mov"},   {"mp4", "mp4"},      {"m4v", "mp4"},  {"3gp", "3gp"},
        {"rm", "rm"},     {"rmvb", "rm"},   {"avi", "avi"},      {"mpg", "mpeg"}, {"mpeg", "mpeg"},
        {"vob", "vob"},   {"ts", "mpegts"}, {"mkv", "matroska"}, {"wav", "wav"},  {"flv", "flv"},
        {"webm", "webm"}, {"m4a", "ipod"},  {"opus", "opus"},    {"ogg", "ogg"},  {"flac", "flac"},
    };
    // "clip.MKV" gives suffix "mkv" and so "matroska"; a missing or unlisted suffix gives an empty
    // string.
    return muxers.value(QFileInfo(path).suffix().toLower());
}

bool isProgramContainer(const QString &name)
{
    static const QStringList containers{"avi", "mpeg", "vob", "mpegts", "matroska", "mov", "mp4",
                                        "nut", "asf",  "dvd", "svcd",   "vcd",      "3gp", "rm"};
    // An exact, case-sensitive match against the list.
    return containers.contains(name);
}

QString defaultAudioCodecOf(const QString &muxer)
{
    static const QHash<QString, QString> codecs{
        {"mp3", "libmp3lame"}, {"rm", "ac3"},     {"mov", "aac"},
        {"mp4", "aac"},        {"3gp", "amr_nb"}, {"avi", "libmp3lame"},
        {"mpeg", "mp2"},       {"vob", "mp2"},    {"mpegts", "mp2"},
    };
    // Empty for muxers without an entry, such as matroska or webm, which leaves the codec to
    // FFmpeg's choice.
    return codecs.value(muxer);
}

QString defaultVideoCodecOf(const QString &muxer)
{
    static const QHash<QString, QString> codecs{
        {"rm", "rv10"},   {"mov", "libx264"},     {"mp4", "libx264"},    {"3gp", "h263"},
        {"avi", "mpeg4"}, {"mpeg", "mpeg1video"}, {"vob", "mpeg2video"},
    };
    return codecs.value(muxer);
}

FrameSize alignedFrameSize(FrameSize size, int alignment)
{
    if (alignment <= 1)
        return size;
    const auto fit = [alignment](int side) {
        // lround rounds halves away from zero: side 1080 at 16 is 67.5, so 68 and then 1088; side
        // 5 at 16 rounds to 0, which std::max lifts to 16.
        const int rounded = static_cast<int>(std::lround(double(side) / alignment)) * alignment;
        return std::max(rounded, alignment);
    };
    return {fit(size.width), fit(size.height)};
}

FrameSize realVideoFrameSize(FrameSize size)
{
    const FrameSize aligned = alignedFrameSize(size, 16);
    const int columns = aligned.width / 16;
    const int rows = aligned.height / 16;
    // 1920x1080 aligns to 1920x1088, which is 120 x 68 = 8160 macroblocks, so it takes the scaled
    // path below.
    if (columns * rows <= RealVideoMaxMacroblocks)
        return aligned;
    const double aspect = double(size.width) / size.height;
    // Columns and rows are picked so that their product is near the limit and their ratio is near
    // the source's aspect. For 1920/1080, sqrt(4095 * 1.778) is about 85.3, giving 85 columns.
    const int fitColumns = std::clamp(int(std::lround(std::sqrt(RealVideoMaxMacroblocks * aspect))),
                                      1, std::min(columns, RealVideoMaxMacroblocks));
    // Rows are capped at limit / columns, so the product stays under the limit; std::max(1, ...)
    // keeps the clamp range valid. Here sqrt(4095 / 1.778) is about 48, and the cap is 4095 / 85 =
    // 48. The result is 1360x768, or 4080 macroblocks.
    const int fitRows
        = std::clamp(int(std::lround(std::sqrt(RealVideoMaxMacroblocks / aspect))), 1,
                     std::max(1, std::min(rows, RealVideoMaxMacroblocks / fitColumns)));
    return {fitColumns * 16, fitRows * 16};
}

int frameAlignmentOf(const QString &videoCodec)
{
    const QString c = canonicalCodec(videoCodec);
    if (c == QLatin1String("rv10") || c == QLatin1String("rv20"))
        return 16;
    // Aliases folded by canonicalCodec, such as "x264", also get 2.
    if (c == QLatin1String("h264") || c == QLatin1String("libx265") || c == QLatin1String("hevc"))
        return 2;
    return 1;
}

QString frameRateFor(const QString &videoCodec, double fps)
{
    const QString c = canonicalCodec(videoCodec);
    if (c != QLatin1String("mpeg1video") && c != QLatin1String("mpeg2video"))
        return QString::number(fps);
    static const QList<std::pair<double, QString>> standard{
        {24000.0 / 1001, "24000/1001"}, {24, "24"}, {25, "25"},
        {30000.0 / 1001, "30000/1001"}, {30, "30"}, {50, "50"},
        {60000.0 / 1001, "60000/1001"}, {60, "60"}};
    // The strict comparison keeps the earlier entry on a tie. An input of 29.97 picks "30000/1001"
    // (about 0.00003 away) over "30" (0.03 away).
    auto best = standard.first();
    for (const auto &rate : standard)
        if (std::abs(rate.first - fps) < std::abs(best.first - fps))
            best = rate;
    return best.second;
}
