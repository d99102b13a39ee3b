/*
 * Turns an FFmpeg-style argument list into an AdapterPlan. One pass over the arguments fills a
 * Request with the input, the output, the codecs and the stream settings. The same pass sets the
 * program's own plan fields: -measure, -target-size, -loudness and -hw. The first error set ends
 * the pass; a number that cannot be read only adds a warning and leaves the source's or the
 * encoder's value. After the pass the code requires the input and exactly one output, picks the
 * muxer, and lets fitRequest settle the request into the plan. Only then does it check the
 * size-limit and loudness rules and plan the hardware encoder.
 */
#include "ffmpegoptions.h"

#include "codeclimits.h"
#include "hardwareplan.h"
#include "optionvalues.h"
#include "requestfit.h"

#include <cmath>

namespace {

// Encoder settings of the profiles that need no fitting: passed on as given.
const QStringList passedVideoOptions{"-profile:v", "-level:v", "-tag:v",    "-fpsmax",  "-maxrate",
                                     "-bufsize",   "-row-mt",  "-deadline", "-cpu-used"};

} // namespace

AdapterPlan planCoder(const QStringList &args)
{
    AdapterPlan plan;
    Request r;
    QString value;
    QStringList outputs;
    HardwareEncoder hardware;
    // The loop condition stops at the first error, so the plan reports that error and no later
    // one.
    for (qsizetype i = 0; i < args.size() && plan.isValid(); ++i) {
        const QString &arg = args[i];
        // Each branch that needs a value calls take() and uses value only when it returned true.
        const auto take = [&] { return takeValue(args, i, value, plan); };
        // A lone "-" counts as an output name, not an option, as does any word without a leading
        // dash.
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            outputs << arg;
        } else if (arg == QLatin1String("-i")) {
            if (take()) {
                // A second -i sets the error but still overwrites r.input; the loop ends before
                // anything reads it.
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
            // The parsed result is assigned inside the test, so an unreadable bitrate leaves the
            // field empty and only warns. The encoder's default then applies.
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
            // With no value to read, the loop ends here instead of parsing a stale value.
            if (!take())
                break;
            const std::optional<double> n = parsePositiveNumber(value);
            // Only whole counts up to 8 pass: "2" gives 2 channels, while "2.5" fails the floor
            // test and "9" fails the bound. Both of those only warn.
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
        } else if (arg == QLatin1String("-c")) {
            // Any value but copy is an error. The value is still written into both codecs, since
            // the loop stops before they are used.
            if (take() && value != QLatin1String("copy"))
                plan.error = QStringLiteral("-c takes only copy: %1").arg(value);
            r.videoCodec = r.audioCodec = value;
        } else if (arg == QLatin1String("-crf")) {
            if (take())
                r.quality = value;
        } else if (arg == QLatin1String("-preset")) {
            if (take())
                r.preset = value;
        } else if (arg == QLatin1String("-pix_fmt")) {
            if (take())
                r.pixelFormat = value;
        } else if (arg == QLatin1String("-vf")) {
            if (take())
                r.videoFilter = value;
        } else if (passedVideoOptions.contains(arg)) {
            if (take())
                r.extraVideoOptions << arg << value;
        } else if (arg == QLatin1String("-hw")) {
            // The parsed encoder is kept in hardware and planned only after the pass, once the
            // size limit is known.
            if (take() && (hardware = HardwareEncoder::fromText(value)).isNull())
                plan.error = QStringLiteral("unknown hardware encoder %1").arg(value);
        } else if (arg == QLatin1String("-measure")) {
            plan.measure = true;
        } else if (arg == QLatin1String("-target-size")) {
            bool ok = false;
            // "abc" leaves ok false, and "-5" or "0" give a limit of 0 or less; each sets the
            // error. "700000000" is kept as the limit in bytes.
            if (take() && ((plan.sizeLimit = value.toLongLong(&ok)) <= 0 || !ok))
                plan.error = QStringLiteral("-target-size takes a number of bytes: %1").arg(value);
        } else if (arg == QLatin1String("-loudness")) {
            bool ok = false;
            // When take() fails, ok stays false, so the range check below sets the error.
            const double lufs = take() ? value.toDouble(&ok) : 0;
            // loudnorm's range of integrated loudness.
            if (!ok || lufs < -70 || lufs > -5)
                plan.error = QStringLiteral("-loudness takes LUFS from -70 to -5: %1").arg(value);
            // The value is stored even after an error; the invalid plan is returned before anyone
            // uses it.
            plan.loudness = lufs;
        } else if (arg == QLatin1String("-movflags")) {
            if (take())
                r.muxerOptions << arg << value;
        } else {
            plan.error = QStringLiteral("unknown option %1").arg(arg);
        }
    }
    // Returns here so a parse error is not replaced by the missing-file errors below.
    if (!plan.isValid())
        return plan;
    // These checks run in order and set at most one error: the input first, then whether any
    // output was given, then whether there was more than one.
    if (r.input.isEmpty())
        plan.error = QStringLiteral("no input file given (-i)");
    else if (outputs.isEmpty())
        plan.error = QStringLiteral("no output file given");
    else if (outputs.size() > 1)
        plan.error = QStringLiteral("more than one output file: %1").arg(outputs.join(", "));
    if (!plan.isValid())
        return plan;
    r.output = outputs.first();
    // An explicit -f wins; only without it does the output's extension choose the muxer.
    if (r.muxer.isEmpty())
        r.muxer = muxerOfExtension(r.output);
    // The MP4 muxer of FFmpeg 5 refuses AMR-NB; the 3GP muxer writes the same ISO file with a
    // 3GP brand, which phones read.
    if (r.muxer == QLatin1String("mp4") && canonicalCodec(r.audioCodec) == QLatin1String("amr_nb"))
        r.muxer = QStringLiteral("3gp");

    plan.inputPath = r.input;
    plan.outputPath = r.output;
    plan.muxer = r.muxer;
    // The checks below read plan.audioOnly, plan.copiesVideo and plan.copiesAudio after fitRequest
    // has run.
    fitRequest(r, plan);
    // The two rules are joined by else-if, so when both are broken only the size-limit error is
    // reported.
    if (plan.sizeLimit > 0 && (plan.audioOnly || plan.copiesVideo))
        plan.error = QStringLiteral("-target-size needs a picture to encode: the size of sound "
                                    "alone or of a copy follows from the source");
    else if (plan.loudness && (r.noAudio || plan.copiesAudio))
        plan.error = QStringLiteral("-loudness needs sound to encode, not to copy");
    // The cards' encoders have no two passes: a size limit keeps the video in software.
    if (!hardware.isNull() && plan.sizeLimit <= 0)
        planHardware(plan, hardware);
    return plan;
}
