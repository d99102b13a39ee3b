#include "requestfit.h"

#include "codeclimits.h"

#include <algorithm>
#include <cmath>

namespace {

QString kbps(int value)
{
    return QString::number(value) + QLatin1Char('k');
}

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

} // namespace

int nearestOf(double value, const QList<int> &choices)
{
    int best = choices.value(0);
    for (int choice : choices)
        if (std::abs(choice - value) < std::abs(best - value))
            best = choice;
    return best;
}

void fitRequest(const Request &r, AdapterPlan &plan)
{
    QStringList &o = plan.outputOptions;
    if (r.noVideo) {
        o << "-vn";
        plan.audioOnly = true;
    } else if (r.videoCodec == QLatin1String("copy")) {
        // The pictures as they are: nothing to fit, no filter may run.
        o << "-c:v"
          << "copy";
        plan.copiesVideo = true;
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
        if (canonical == QLatin1String("h264")) {
            // 8-bit 4:2:0 whatever the source: what every player of these files decodes.
            o << "-preset" << (r.preset.isEmpty() ? H264Preset : r.preset) << "-crf"
              << (r.quality.isEmpty() ? H264Quality : r.quality) << "-pix_fmt"
              << (r.pixelFormat.isEmpty() ? QStringLiteral("yuv420p") : r.pixelFormat);
        } else {
            if (!r.preset.isEmpty())
                o << "-preset" << r.preset;
            if (!r.quality.isEmpty())
                o << "-crf" << r.quality;
            // libvpx reads a quality as constant quality only without a target bitrate.
            if (!r.quality.isEmpty() && !r.videoBitrate && canonical == QLatin1String("libvpx-vp9"))
                o << "-b:v"
                  << "0";
            if (!r.pixelFormat.isEmpty())
                o << "-pix_fmt" << r.pixelFormat;
        }
        o << r.extraVideoOptions;
        if (!r.videoFilter.isEmpty())
            plan.videoFilters << r.videoFilter;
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
    } else if (r.audioCodec == QLatin1String("copy")) {
        o << "-c:a"
          << "copy";
        plan.copiesAudio = true;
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
    o << r.muxerOptions;
}
