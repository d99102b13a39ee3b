#include "adapterplan.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Codec names as FFmpeg's encoders and MEncoder's -lavcopts spell them, reduced to one name.
QString canonicalCodec(const QString &codec)
{
    const QString c = codec.toLower();
    if (c == QLatin1String("libmp3lame") || c == QLatin1String("mp3lame"))
        return QStringLiteral("mp3");
    if (c == QLatin1String("libopencore_amrnb") || c == QLatin1String("amrnb"))
        return QStringLiteral("amr_nb");
    if (c == QLatin1String("libx264") || c == QLatin1String("x264"))
        return QStringLiteral("h264");
    return c;
}

struct AudioLimits {
    QList<int> sampleRates = {}; // empty: any
    QList<int> bitratesKbps = {}; // empty: any within minKbps..maxKbps
    int minKbps = 0;
    int maxKbps = 0; // 0: no limit
    int maxChannels = 0; // 0: no limit
};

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
    return {};
}

// The muxer a file extension implies; empty when the extension is unknown here.
QString muxerOfExtension(const QString &path)
{
    static const QHash<QString, QString> muxers{
        {"mp3", "mp3"}, {"mov", "mov"},   {"mp4", "mp4"},      {"m4v", "mp4"},  {"3gp", "3gp"},
        {"rm", "rm"},   {"rmvb", "rm"},   {"avi", "avi"},      {"mpg", "mpeg"}, {"mpeg", "mpeg"},
        {"vob", "vob"}, {"ts", "mpegts"}, {"mkv", "matroska"}, {"wav", "wav"},  {"flv", "flv"},
    };
    return muxers.value(QFileInfo(path).suffix().toLower());
}

// Containers a -lavfopts format= name may select; any other name (yuv4mpeg, a raw stream) holds
// no MPEG-1 program, so the output extension decides instead.
bool isProgramContainer(const QString &name)
{
    static const QStringList containers{"avi", "mpeg", "vob", "mpegts", "matroska", "mov", "mp4",
                                        "nut", "asf",  "dvd", "svcd",   "vcd",      "3gp", "rm"};
    return containers.contains(name);
}

QString defaultAudioCodecOf(const QString &muxer)
{
    static const QHash<QString, QString> codecs{
        {"mp3", "libmp3lame"}, {"rm", "ac3"},     {"mov", "aac"},
        {"mp4", "aac"},        {"3gp", "amr_nb"}, {"avi", "libmp3lame"},
        {"mpeg", "mp2"},       {"vob", "mp2"},    {"mpegts", "mp2"},
    };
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

QString kbps(int value)
{
    return QString::number(value) + QLatin1Char('k');
}

// RealVideo 1 numbers a frame's macroblocks in 12 bits.
constexpr int RealVideoMaxMacroblocks = 4095;
// The RealMedia muxer refuses packets over 65535 bytes less a 23-byte header, and a video frame
// is one packet. A rate-control buffer of 60000 bytes keeps every frame below that: the encoder
// codes a frame again, coarser, until it fits the buffer.
constexpr qint64 RealVideoBufferBits = 480000;
// Beyond this the buffer could not hold one frame's share of the bitrate at 25 frames a second.
constexpr qint64 RealVideoMaxBitrate = 8000000;

// H.264 for MOV: the preset and quality measured by bench/bench_mov.sh on 1080p footage (the
// MOV costs at most three times the MP4 (HD) format; FFmpeg's default preset cost 5-15 times).
const QString H264Preset = QStringLiteral("veryfast");
const QString H264Quality = QStringLiteral("22");

// Scales a frame that RealVideo cannot take (too many macroblocks, or non-square pixels, which
// RealMedia has no field for) to the largest size of its display aspect that it takes; a frame
// that fits is left as it is. The output side then is a multiple of 16.
QString realVideoFitFilter()
{
    const QString m = QString::number(RealVideoMaxMacroblocks);
    const QString fits = QStringLiteral("lte(ceil(iw/16)*ceil(ih/16),%1)*eq(sar,1)").arg(m);
    const QString aspect = QStringLiteral("(iw*sar/ih)");
    const QString width = QStringLiteral("if(%1,iw,16*max(1,round(min(iw*sar/16,sqrt(%2*%3)))))")
                              .arg(fits, m, aspect);
    const QString height
        = QStringLiteral("if(%1,ih,16*max(1,min(round(min(ih/16,sqrt(%2/%3))),floor(%2/(ow/16)))))")
              .arg(fits, m, aspect);
    return QStringLiteral("scale=w='%1':h='%2'").arg(width, height);
}

QString padFilter(int alignment)
{
    return QStringLiteral("pad=ceil(iw/%1)*%1:ceil(ih/%1)*%1:(ow-iw)/2:(oh-ih)/2").arg(alignment);
}

// What the RealMedia muxer or RealVideo's rate control may still refuse, and the way around it.
QList<Repair> realVideoRepairs()
{
    const QByteArray tooLarge = "Muxing packets larger than";
    const QString detail = QStringLiteral("a frame holds more detail than a 64 kB RealMedia packet "
                                          "carries even at the coarsest quantiser; converting "
                                          "again with the picture ");
    return {
        {"VBV buffer too small for bitrate",
         {},
         {"-r", "25"},
         QStringLiteral("the source's frame rate is too low for this bitrate; converting again at "
                        "25 frames a second")},
        {tooLarge, {"gblur=sigma=2"}, {}, detail + QStringLiteral("softened")},
        {tooLarge, {"gblur=sigma=6"}, {}, detail + QStringLiteral("softened more")},
    };
}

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
};

// Turns a request into FFmpeg output options, fitting each value to what the encoder takes.
void fitRequest(const Request &r, AdapterPlan &plan)
{
    QStringList &o = plan.outputOptions;
    if (r.noVideo) {
        o << "-vn";
    } else {
        const QString codec = r.videoCodec.isEmpty() ? defaultVideoCodecOf(r.muxer) : r.videoCodec;
        const QString canonical = canonicalCodec(codec);
        const bool realVideo
            = canonical == QLatin1String("rv10") || canonical == QLatin1String("rv20");
        if (!r.videoCodec.isEmpty())
            o << "-c:v" << r.videoCodec;
        if (realVideo) {
            const qint64 asked = r.videoBitrate.value_or(200000); // FFmpeg's default
            const qint64 bitrate = std::min(asked, RealVideoMaxBitrate);
            if (bitrate != asked)
                plan.warnings << QStringLiteral("video bitrate %1 bit/s changed to %2 bit/s for %3")
                                     .arg(asked)
                                     .arg(bitrate)
                                     .arg(codec);
            // The asked bitrate stays the average; the cap only bounds single frames.
            o << "-b:v" << QString::number(bitrate) << "-maxrate"
              << QString::number(bitrate + bitrate / 100) << "-bufsize"
              << QString::number(RealVideoBufferBits);
            plan.repairs = realVideoRepairs();
        } else if (r.videoBitrate) {
            o << "-b:v" << QString::number(*r.videoBitrate);
        }
        if (canonical == QLatin1String("h264"))
            // 8-bit 4:2:0 whatever the source: what every player of these files decodes.
            o << "-preset" << H264Preset << "-crf" << H264Quality << "-pix_fmt"
              << "yuv420p";
        const int alignment = frameAlignmentOf(codec);
        if (r.frameSize) {
            const FrameSize size = realVideo ? realVideoFrameSize(*r.frameSize)
                                             : alignedFrameSize(*r.frameSize, alignment);
            if (!(size == *r.frameSize))
                plan.warnings << QStringLiteral("frame size %1x%2 changed to %3x%4 for %5")
                                     .arg(r.frameSize->width)
                                     .arg(r.frameSize->height)
                                     .arg(size.width)
                                     .arg(size.height)
                                     .arg(codec);
            plan.videoFilters << QStringLiteral("scale=%1:%2").arg(size.width).arg(size.height);
        } else if (realVideo) {
            plan.videoFilters << realVideoFitFilter() << padFilter(alignment)
                              << QStringLiteral("setsar=1");
        } else if (alignment > 1) {
            // The source's size is unknown here: pad it up to the next fit, centred, which
            // keeps the picture's aspect and is a no-op for a source that fits already.
            plan.videoFilters << padFilter(alignment);
        }
        if (r.frameRate)
            o << "-r" << frameRateFor(codec, *r.frameRate);
    }

    if (r.noAudio) {
        o << "-an";
    } else {
        const QString codec = r.audioCodec.isEmpty() ? defaultAudioCodecOf(r.muxer) : r.audioCodec;
        const AudioLimits limits = audioLimitsOf(codec);
        if (!r.audioCodec.isEmpty())
            o << "-c:a" << r.audioCodec;
        if (r.sampleRate) {
            int rate = static_cast<int>(std::lround(*r.sampleRate));
            if (!limits.sampleRates.isEmpty() && !limits.sampleRates.contains(rate)) {
                const int fitted = nearestOf(*r.sampleRate, limits.sampleRates);
                plan.warnings << QStringLiteral("sample rate %1 Hz changed to %2 Hz for %3")
                                     .arg(rate)
                                     .arg(fitted)
                                     .arg(codec);
                rate = fitted;
            }
            o << "-ar" << QString::number(rate);
        } else if (limits.sampleRates.size() == 1) {
            o << "-ar" << QString::number(limits.sampleRates.first());
        } else if (canonicalCodec(codec) == QLatin1String("mp2")) {
            o << "-af"
              << "aformat=sample_rates=32000|44100|48000";
        }
        if (r.audioBitrate) {
            const double requested = *r.audioBitrate / 1000.0;
            int value = static_cast<int>(std::lround(requested));
            if (!limits.bitratesKbps.isEmpty())
                value = nearestOf(requested, limits.bitratesKbps);
            else if (limits.maxKbps > 0)
                value = std::clamp(value, limits.minKbps, limits.maxKbps);
            if (limits.bitratesKbps.isEmpty() && limits.maxKbps == 0)
                o << "-b:a" << QString::number(*r.audioBitrate);
            else if (canonicalCodec(codec) == QLatin1String("amr_nb"))
                o << "-b:a" << QString::number(std::clamp<qint64>(*r.audioBitrate, 4750, 12200));
            else {
                if (std::abs(value - requested) >= 1)
                    plan.warnings << QStringLiteral("audio bitrate %1 kbit/s changed to %2 kbit/s "
                                                    "for %3")
                                         .arg(requested)
                                         .arg(value)
                                         .arg(codec);
                o << "-b:a" << kbps(value);
            }
        }
        o << r.extraAudioOptions;
        if (r.channels || limits.maxChannels == 1) {
            int channels = r.channels.value_or(1);
            if (limits.maxChannels > 0 && channels > limits.maxChannels) {
                if (r.channels)
                    plan.warnings << QStringLiteral("%1 channels changed to %2 for %3")
                                         .arg(channels)
                                         .arg(limits.maxChannels)
                                         .arg(codec);
                channels = limits.maxChannels;
            }
            o << "-ac" << QString::number(channels);
        }
    }
}

bool takeValue(const QStringList &args, qsizetype &i, QString &value, AdapterPlan &plan)
{
    if (i + 1 >= args.size()) {
        plan.error = QStringLiteral("option %1 needs a value").arg(args[i]);
        return false;
    }
    value = args[++i];
    return true;
}

// "key=value:key=value" as MEncoder's sub-option lists are written.
QList<std::pair<QString, QString>> subOptions(const QString &text)
{
    QList<std::pair<QString, QString>> pairs;
    for (const QString &part : text.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        pairs.append(eq < 0 ? std::pair{part, QString()}
                            : std::pair{part.left(eq), part.mid(eq + 1)});
    }
    return pairs;
}

// MEncoder bitrates are kbit/s, except that values above 16000 are taken as bit/s.
std::optional<qint64> mencoderBitrate(const QString &text)
{
    const std::optional<double> value = parsePositiveNumber(text);
    if (!value)
        return std::nullopt;
    return *value > 16000 ? std::llround(*value) : std::llround(*value * 1000);
}

} // namespace

std::optional<qint64> parseBitrate(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d+(?:\.\d*)?|\.\d+)\s*([kKmM]?)\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    double value = m.captured(1).toDouble();
    const QString unit = m.captured(2).toLower();
    if (unit == QLatin1String("k"))
        value *= 1000;
    else if (unit == QLatin1String("m"))
        value *= 1000000;
    if (value < 1 || value > 1e9)
        return std::nullopt;
    return std::llround(value);
}

std::optional<double> parsePositiveNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(\d+(?:\.\d*)?|\.\d+)\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const double value = m.captured(1).toDouble();
    if (value <= 0 || value > 1e7)
        return std::nullopt;
    return value;
}

int nearestOf(double value, const QList<int> &choices)
{
    int best = choices.value(0);
    for (int choice : choices)
        if (std::abs(choice - value) < std::abs(best - value))
            best = choice;
    return best;
}

std::optional<FrameSize> parseFrameSize(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*(\d{1,5})\s*[xX*]\s*(\d{1,5})\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const FrameSize size{m.captured(1).toInt(), m.captured(2).toInt()};
    if (size.width < 2 || size.height < 2 || size.width > 8192 || size.height > 8192)
        return std::nullopt;
    return size;
}

FrameSize alignedFrameSize(FrameSize size, int alignment)
{
    if (alignment <= 1)
        return size;
    const auto fit = [alignment](int side) {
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
    if (columns * rows <= RealVideoMaxMacroblocks)
        return aligned;
    const double aspect = double(size.width) / size.height;
    const int fitColumns = std::clamp(int(std::lround(std::sqrt(RealVideoMaxMacroblocks * aspect))),
                                      1, std::min(columns, RealVideoMaxMacroblocks));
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
    auto best = standard.first();
    for (const auto &rate : standard)
        if (std::abs(rate.first - fps) < std::abs(best.first - fps))
            best = rate;
    return best.second;
}

AdapterPlan planConv(const QStringList &args)
{
    AdapterPlan plan;
    Request r;
    QString oac, ovc, of, lavfFormat;
    QString lameBitrateText;
    bool lamePreset = false;
    QString acodec, vcodec;
    std::optional<QString> abitrateText, vbitrateText, ofpsText;

    for (qsizetype i = 0; i < args.size() && plan.isValid(); ++i) {
        const QString &arg = args[i];
        QString value;
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            if (!r.input.isEmpty()) {
                plan.error = QStringLiteral("more than one input file: %1").arg(arg);
                break;
            }
            r.input = arg;
        } else if (arg == QLatin1String("-oac")) {
            if (takeValue(args, i, value, plan))
                oac = value;
        } else if (arg == QLatin1String("-ovc")) {
            if (takeValue(args, i, value, plan))
                ovc = value;
        } else if (arg == QLatin1String("-of")) {
            if (takeValue(args, i, value, plan))
                of = value;
        } else if (arg == QLatin1String("-o")) {
            if (takeValue(args, i, value, plan))
                r.output = value;
        } else if (arg == QLatin1String("-ofps")) {
            if (takeValue(args, i, value, plan))
                ofpsText = value;
        } else if (arg == QLatin1String("-lameopts")) {
            if (!takeValue(args, i, value, plan))
                break;
            for (const auto &[key, v] : subOptions(value)) {
                if (key == QLatin1String("preset") || key == QLatin1String("br")) {
                    lamePreset = true;
                    lameBitrateText = v;
                } else if (key != QLatin1String("cbr") && key != QLatin1String("abr")) {
                    plan.warnings << QStringLiteral("ignoring -lameopts %1").arg(key);
                }
            }
        } else if (arg == QLatin1String("-lavcopts")) {
            if (!takeValue(args, i, value, plan))
                break;
            for (const auto &[key, v] : subOptions(value)) {
                if (key == QLatin1String("acodec"))
                    acodec = v;
                else if (key == QLatin1String("abitrate"))
                    abitrateText = v;
                else if (key == QLatin1String("vcodec"))
                    vcodec = v;
                else if (key == QLatin1String("vbitrate"))
                    vbitrateText = v;
                else if (key != QLatin1String("vpass")) // one pass writes the same kind of file
                    plan.warnings << QStringLiteral("ignoring -lavcopts %1").arg(key);
            }
        } else if (arg == QLatin1String("-lavfopts")) {
            if (!takeValue(args, i, value, plan))
                break;
            for (const auto &[key, v] : subOptions(value)) {
                if (key == QLatin1String("format"))
                    lavfFormat = v;
                else
                    plan.warnings << QStringLiteral("ignoring -lavfopts %1").arg(key);
            }
        } else {
            plan.error = QStringLiteral("unknown option %1").arg(arg);
        }
    }
    if (!plan.isValid())
        return plan;
    if (r.input.isEmpty())
        plan.error = QStringLiteral("no input file given");
    else if (r.output.isEmpty())
        plan.error = QStringLiteral("no output file given (-o)");
    else if (!ovc.isEmpty() && ovc != QLatin1String("lavc"))
        plan.error = QStringLiteral("unsupported video encoder -ovc %1").arg(ovc);
    else if (!oac.isEmpty() && oac != QLatin1String("lavc") && oac != QLatin1String("mp3lame"))
        plan.error = QStringLiteral("unsupported audio encoder -oac %1").arg(oac);
    if (!plan.isValid())
        return plan;

    // Container.
    if (of.isEmpty() || of == QLatin1String("avi")) {
        r.muxer = QStringLiteral("avi");
    } else if (of == QLatin1String("mpeg")) {
        r.muxer = QStringLiteral("mpeg");
    } else if (of == QLatin1String("lavf")) {
        if (isProgramContainer(lavfFormat)) {
            r.muxer = lavfFormat;
        } else {
            r.muxer = muxerOfExtension(r.output);
            if (r.muxer.isEmpty()) {
                r.muxer = QStringLiteral("avi");
                plan.warnings << QStringLiteral("no container known for the output's extension, "
                                                "writing AVI");
            }
        }
    } else {
        plan.error = QStringLiteral("unsupported container -of %1").arg(of);
        return plan;
    }

    // Video.
    r.videoCodec = vcodec.isEmpty() ? QStringLiteral("mpeg4") : vcodec;
    if (vbitrateText) {
        r.videoBitrate = mencoderBitrate(*vbitrateText);
        if (!r.videoBitrate) {
            plan.warnings << QStringLiteral("video bitrate \"%1\" not understood, using 800 kbit/s")
                                 .arg(*vbitrateText);
            r.videoBitrate = 800000;
        }
    }
    const bool mpegVideo = r.videoCodec.startsWith(QLatin1String("mpeg1"))
        || r.videoCodec.startsWith(QLatin1String("mpeg2"));
    if (ofpsText) {
        r.frameRate = parsePositiveNumber(*ofpsText);
        if (!r.frameRate)
            plan.warnings << QStringLiteral("frame rate \"%1\" not understood, %2")
                                 .arg(*ofpsText,
                                      mpegVideo ? QStringLiteral("using 25 fps")
                                                : QStringLiteral("keeping the source's"));
    }
    if (!r.frameRate && mpegVideo)
        r.frameRate = 25; // the source's rate may be one MPEG-1 cannot store

    // Audio.
    if (oac == QLatin1String("mp3lame")) {
        r.audioCodec = QStringLiteral("libmp3lame");
        const QString preset = lameBitrateText.trimmed().toLower();
        static const QHash<QString, QString> namedQuality{
            {"medium", "4"}, {"standard", "2"}, {"extreme", "0"}, {"fast", "2"}};
        if (!lamePreset) {
            r.extraAudioOptions << "-q:a"
                                << "4";
        } else if (preset == QLatin1String("insane")) {
            r.audioBitrate = 320000;
        } else if (namedQuality.contains(preset)) {
            r.extraAudioOptions << "-q:a" << namedQuality.value(preset);
        } else if (const auto kbit = parsePositiveNumber(preset)) {
            r.audioBitrate = std::llround(*kbit * 1000);
        } else {
            plan.warnings << QStringLiteral("MP3 preset \"%1\" not understood, using 192 kbit/s")
                                 .arg(lameBitrateText);
            r.audioBitrate = 192000;
        }
    } else {
        r.audioCodec = acodec.isEmpty() ? QStringLiteral("mp2") : acodec;
        if (r.audioCodec == QLatin1String("mp3"))
            r.audioCodec = QStringLiteral("libmp3lame");
        if (abitrateText) {
            r.audioBitrate = mencoderBitrate(*abitrateText);
            if (!r.audioBitrate) {
                plan.warnings << QStringLiteral(
                                     "audio bitrate \"%1\" not understood, using 224 kbit/s")
                                     .arg(*abitrateText);
                r.audioBitrate = 224000;
            }
        }
    }

    plan.inputPath = r.input;
    plan.outputPath = r.output;
    plan.muxer = r.muxer;
    fitRequest(r, plan);
    return plan;
}

AdapterPlan planCoder(const QStringList &args)
{
    AdapterPlan plan;
    Request r;
    QString value;
    QStringList outputs;
    for (qsizetype i = 0; i < args.size() && plan.isValid(); ++i) {
        const QString &arg = args[i];
        const auto take = [&] { return takeValue(args, i, value, plan); };
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            outputs << arg;
        } else if (arg == QLatin1String("-i")) {
            if (take()) {
                if (!r.input.isEmpty())
                    plan.error = QStringLiteral("more than one input file: %1").arg(value);
                r.input = value;
            }
        } else if (arg == QLatin1String("-y")) {
            // The output is always replaced: it is written aside and renamed into place.
        } else if (arg == QLatin1String("-vn")) {
            r.noVideo = true;
        } else if (arg == QLatin1String("-an")) {
            r.noAudio = true;
        } else if (arg == QLatin1String("-f")) {
            if (take())
                r.muxer = value;
        } else if (arg == QLatin1String("-vcodec") || arg == QLatin1String("-c:v")) {
            if (take())
                r.videoCodec = value;
        } else if (arg == QLatin1String("-acodec") || arg == QLatin1String("-c:a")) {
            if (take())
                r.audioCodec = value;
        } else if (arg == QLatin1String("-b") || arg == QLatin1String("-b:v")) {
            if (take() && !(r.videoBitrate = parseBitrate(value)))
                plan.warnings << QStringLiteral("video bitrate \"%1\" not understood, using the "
                                                "encoder's default")
                                     .arg(value);
        } else if (arg == QLatin1String("-ab") || arg == QLatin1String("-b:a")) {
            if (take() && !(r.audioBitrate = parseBitrate(value)))
                plan.warnings << QStringLiteral("audio bitrate \"%1\" not understood, using the "
                                                "encoder's default")
                                     .arg(value);
        } else if (arg == QLatin1String("-ar")) {
            if (take() && !(r.sampleRate = parsePositiveNumber(value)))
                plan.warnings << QStringLiteral("sample rate \"%1\" not understood, keeping the "
                                                "source's")
                                     .arg(value);
        } else if (arg == QLatin1String("-ac")) {
            if (!take())
                break;
            const std::optional<double> n = parsePositiveNumber(value);
            if (n && *n == std::floor(*n) && *n <= 8)
                r.channels = static_cast<int>(*n);
            else
                plan.warnings << QStringLiteral("channel count \"%1\" not understood, keeping the "
                                                "source's")
                                     .arg(value);
        } else if (arg == QLatin1String("-s")) {
            if (take() && !(r.frameSize = parseFrameSize(value)))
                plan.warnings << QStringLiteral("frame size \"%1\" not understood, keeping the "
                                                "source's")
                                     .arg(value);
        } else if (arg == QLatin1String("-r")) {
            if (take() && !(r.frameRate = parsePositiveNumber(value)))
                plan.warnings << QStringLiteral("frame rate \"%1\" not understood, keeping the "
                                                "source's")
                                     .arg(value);
        } else {
            plan.error = QStringLiteral("unknown option %1").arg(arg);
        }
    }
    if (!plan.isValid())
        return plan;
    if (r.input.isEmpty())
        plan.error = QStringLiteral("no input file given (-i)");
    else if (outputs.isEmpty())
        plan.error = QStringLiteral("no output file given");
    else if (outputs.size() > 1)
        plan.error = QStringLiteral("more than one output file: %1").arg(outputs.join(", "));
    if (!plan.isValid())
        return plan;
    r.output = outputs.first();
    if (r.muxer.isEmpty())
        r.muxer = muxerOfExtension(r.output);
    // The MP4 muxer of FFmpeg 5 refuses AMR-NB; the 3GP muxer writes the same ISO file with a
    // 3GP brand, which phones read.
    if (r.muxer == QLatin1String("mp4") && canonicalCodec(r.audioCodec) == QLatin1String("amr_nb"))
        r.muxer = QStringLiteral("3gp");

    plan.inputPath = r.input;
    plan.outputPath = r.output;
    plan.muxer = r.muxer;
    fitRequest(r, plan);
    return plan;
}

AdapterPlan withRepair(AdapterPlan plan, const Repair &repair)
{
    plan.videoFilters << repair.videoFilters;
    plan.outputOptions << repair.outputOptions;
    return plan;
}

QStringList ffmpegArguments(const AdapterPlan &plan, const QString &writePath)
{
    // "file:" keeps a name such as "-a.flv" or "x:y.avi" from reading as an option or protocol.
    QStringList args{"-nostdin", "-hide_banner", "-y", "-stats_period", "0.25"};
    // -threads before the input sets the decoder's threads, after it the encoder's.
    QStringList threads;
    if (plan.threads > 0) {
        threads = QStringList{"-threads", QString::number(plan.threads)};
        args << "-filter_threads" << QString::number(plan.threads);
    }
    args << threads << "-i" << QStringLiteral("file:") + plan.inputPath;
    args << plan.outputOptions << threads;
    if (!plan.videoFilters.isEmpty())
        args << "-vf" << plan.videoFilters.join(QLatin1Char(','));
    // None of the formats carries subtitles or data streams, and an encoder for them is no sure
    // thing (a bitmap subtitle into MOV fails).
    args << "-sn"
         << "-dn";
    if (!plan.muxer.isEmpty())
        args << "-f" << plan.muxer;
    args << QStringLiteral("file:") + writePath;
    return args;
}

int threadsFromSetting(const QString &text)
{
    bool ok = false;
    const int threads = text.trimmed().toInt(&ok);
    return ok && threads >= 1 && threads <= 64 ? threads : 0;
}
