/*
 * Turns an MEncoder command line into an AdapterPlan. planConv reads the arguments once and
 * gathers the encoder, container and sub-option choices into local strings and a Request. It then
 * checks that an input, an output and supported encoders were given, and settles the muxer, the
 * video codec, bitrate and frame rate, and the audio codec and bitrate, in that order. Each value
 * falls back to a default, with a warning, when its text is not understood. Last, the paths and
 * muxer are copied into the plan and fitRequest turns the Request into FFmpeg options; any error
 * returns the plan as it stands.
 */
#include "mencoderoptions.h"

#include "codeclimits.h"
#include "optionvalues.h"
#include "requestfit.h"

#include <QHash>

#include <cmath>

namespace {

// "key=value:key=value" as MEncoder's sub-option lists are written.
QList<std::pair<QString, QString>> subOptions(const QString &text)
{
    QList<std::pair<QString, QString>> pairs;
    // Empty parts are skipped, so "a=1::b" yields two pairs, not three.
    for (const QString &part : text.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // A part without '=' becomes a key with an empty value ("cbr" gives ("cbr", "")), and only
        // the first '=' splits, so "k=a=b" gives ("k", "a=b").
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
    // "800" gives 800000 bit/s and "64000" gives 64000 bit/s, but exactly "16000" is still read as
    // kbit/s and gives 16000000. Zero and text that is not a number give nothing, because
    // parsePositiveNumber refuses them.
    return *value > 16000 ? std::llround(*value) : std::llround(*value * 1000);
}

} // namespace

AdapterPlan planConv(const QStringList &args)
{
    AdapterPlan plan;
    Request r;
    QString oac, ovc, of, lavfFormat;
    QString lameBitrateText;
    bool lamePreset = false;
    QString acodec, vcodec;
    std::optional<QString> abitrateText, vbitrateText, ofpsText;

    // The loop goes on only while plan.isValid() holds, so an error set by takeValue or by an
    // unknown option ends it at the next step.
    for (qsizetype i = 0; i < args.size() && plan.isValid(); ++i) {
        const QString &arg = args[i];
        QString value;
        // Any word without a leading '-', and a lone "-", is taken as the input; a second such
        // word is an error.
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
            // takeValue has already set plan.error when it fails, so leaving the loop here only
            // stops the sub-option parsing.
            if (!takeValue(args, i, value, plan))
                break;
            for (const auto &[key, v] : subOptions(value)) {
                // "preset" and "br" feed the same text, and the last one given wins; "cbr" and
                // "abr" are passed over silently.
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
            // For a key given twice, the later value replaces the earlier one.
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
    // Only the first failing check is reported. An empty -ovc or -oac is accepted, and the
    // defaults below apply to it.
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
        // Players go by the name: an AVI asked for under an MP4 or MOV name is written as that
        // container, which holds the same MPEG-4 picture and MP3 sound. An intermediate, which
        // only the next stage reads, stays AVI.
        const QString named = muxerOfExtension(r.output);
        // With -of avi and an output named, say, "clip.mp4", this is true when muxerOfExtension
        // gives "mp4", so r.muxer becomes "mp4" and intermediateMuxer "avi".
        const bool isoNamed = named == QLatin1String("mp4") || named == QLatin1String("mov");
        r.muxer = isoNamed ? named : QStringLiteral("avi");
        if (isoNamed)
            plan.intermediateMuxer = QStringLiteral("avi");
    } else if (of == QLatin1String("mpeg")) {
        r.muxer = QStringLiteral("mpeg");
    } else if (of == QLatin1String("lavf")) {
        // A -lavfopts format that isProgramContainer accepts wins. Otherwise the output's
        // extension decides, and AVI is used, with a warning, when that gives nothing.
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
        // Returns before any codec is set, so fitRequest never sees an unknown container.
        plan.error = QStringLiteral("unsupported container -of %1").arg(of);
        return plan;
    }

    // Video.
    r.videoCodec = vcodec.isEmpty() ? QStringLiteral("mpeg4") : vcodec;
    // A vbitrate that was given but cannot be read becomes 800000 with a warning; when none is
    // given, videoBitrate stays unset and fitRequest decides.
    if (vbitrateText) {
        r.videoBitrate = mencoderBitrate(*vbitrateText);
        if (!r.videoBitrate) {
            plan.warnings << QStringLiteral("video bitrate \"%1\" not understood, using 800 kbit/s")
                                 .arg(*vbitrateText);
            r.videoBitrate = 800000;
        }
    }
    // Matched by prefix, so "mpeg1video" and "mpeg2video" both count.
    const bool mpegVideo = r.videoCodec.startsWith(QLatin1String("mpeg1"))
        || r.videoCodec.startsWith(QLatin1String("mpeg2"));
    // An unreadable -ofps leaves frameRate unset. For MPEG video the step below then sets 25; any
    // other codec keeps the source's rate.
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
        // Trimmed and lower-cased, so "preset= Standard" maps to -q:a 2.
        const QString preset = lameBitrateText.trimmed().toLower();
        static const QHash<QString, QString> namedQuality{
            {"medium", "4"}, {"standard", "2"}, {"extreme", "0"}, {"fast", "2"}};
        // Without preset or br, LAME runs at quality 4 and no bitrate is set.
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
        // With no -lavcopts acodec the codec is mp2, and "mp3" is mapped to libmp3lame.
        r.audioCodec = acodec.isEmpty() ? QStringLiteral("mp2") : acodec;
        if (r.audioCodec == QLatin1String("mp3"))
            r.audioCodec = QStringLiteral("libmp3lame");
        if (abitrateText) {
            // An unreadable abitrate becomes 224000 with a warning; when none is given,
            // audioBitrate stays unset.
            r.audioBitrate = mencoderBitrate(*abitrateText);
            if (!r.audioBitrate) {
                plan.warnings << QStringLiteral(
                                     "audio bitrate \"%1\" not understood, using 224 kbit/s")
                                     .arg(*abitrateText);
                r.audioBitrate = 224000;
            }
        }
    }

    // The paths and muxer are copied before fitRequest, which fills in the options from r.
    plan.inputPath = r.input;
    plan.outputPath = r.output;
    plan.muxer = r.muxer;
    fitRequest(r, plan);
    return plan;
}
