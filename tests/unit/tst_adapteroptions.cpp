/*
 * Tests the layer that reads the old tools' command lines and turns them into an AdapterPlan. conv
 * takes mencoder-style options through planConv; coder and coder2 take ffmpeg-style options
 * through planCoder. A plan may then be marked as an intermediate, given a sourcePath for stage
 * two, given streams by carryAlong from an ffprobe description, or extended by withRepair.
 * ffmpegArguments then writes it out as FFmpeg's arguments for a partial output path. The other
 * tests cover the text around a run: progress and duration lines, failure causes, the output
 * check, partial-file names and ownership, and line splitting. Arguments are checked as
 * option-value pairs with hasPair, so the order of unrelated options is left free.
 */
#include "adapterplan.h"
#include "codeclimits.h"
#include "ffmpegoptions.h"
#include "ffmpegtext.h"
#include "linesplitter.h"
#include "mencoderoptions.h"
#include "outputcheck.h"
#include "platform/partialfile.h"
#include "platform/partialname.h"
#include "sourcecarry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// How the adapters read their command lines and what they hand to FFmpeg, values that FFmpeg 5
// would refuse included.

namespace {

// Builds a conv line with lavc sound and one-pass mpeg1video at 600. Only the audio options, the
// -ofps value, the output and the lavf format vary, and the format defaults to yuv4mpeg, which
// names no container of its own.
QStringList conv(const QString &lavc, const QString &ofps, const QString &output,
                 const QString &format = "yuv4mpeg")
{
    // The input comes first and "-o output" last, in the order mencoder-style lines are written.
    return {"/in/a.flv", "-oac",      "lavc",
            "-lavcopts", lavc,        "-ovc",
            "lavc",      "-lavcopts", "vcodec=mpeg1video:vbitrate=600:vpass=1",
            "-ofps",     ofps,        "-of",
            "lavf",      "-lavfopts", "format=" + format,
            "-o",        output};
}

// True when the option is followed by the value somewhere in the list; a value written "~text"
// only has to contain the text.
bool hasPair(const QStringList &options, const QString &option, const QString &value)
{
    // The bound i + 1 < size means an option standing last, with no value after it, never matches.
    for (qsizetype i = 0; i + 1 < options.size(); ++i) {
        if (options[i] != option)
            continue;
        // With "~" the value only has to be contained: hasPair(args, "-vf", "~pad=") matches
        // "scale=320:240,pad=...". Without it the value must be equal.
        if (value.startsWith('~') ? options[i + 1].contains(value.mid(1)) : options[i + 1] == value)
            return true;
    }
    // Every occurrence of the option is tried, so a repeated option such as -map or -vf matches if
    // any one of its values fits.
    return false;
}

// An ffprobe description of a source, one stream per entry: "type codec [lang] [default] [pic]".
QByteArray probeJson(const QStringList &streams, int chapters = 0,
                     const QString &tags = R"("title": "T", "ARTIST": "A")")
{
    // Each entry becomes one stream whose index is its place in the list. Width and height are
    // always 320x240.
    QStringList items;
    for (qsizetype i = 0; i < streams.size(); ++i) {
        // The entry is split on spaces: f[0] is the type, f[1] the codec and f[2] the language.
        // For "audio aac eng default" that gives audio, aac, language eng and the default flag 1.
        const QStringList f = streams[i].split(' ');
        // A "-" in third place gives an empty language; so does a missing third word, since
        // value() returns an empty string past the end.
        const QString lang = f.value(2) == "-" ? QString() : f.value(2);
        items << QStringLiteral(R"({"index": %1, "codec_type": "%2", "codec_name": "%3",
            "width": 320, "height": 240, "tags": {"language": "%4"},
            "disposition": {"default": %5, "attached_pic": %6}})")
                     .arg(i)
                     .arg(f[0], f[1], lang)
                     .arg(f.contains("default") ? 1 : 0)
                     .arg(f.contains("pic") ? 1 : 0);
    }
    // The chapter list holds chapters identical entries, so only their number varies.
    QStringList chapterItems(chapters, QStringLiteral(R"({"id": 0})"));
    // tags is pasted in as raw JSON members of the format's tag object, so callers pass text such
    // as "title": "T".
    return QStringLiteral(R"({"streams": [%1], "chapters": [%2], "format": {"tags": {%3}}})")
        .arg(items.join(','), chapterItems.join(','), tags)
        .toUtf8();
}

// Splits on newlines only; text ending in a newline would leave a last empty element.
QList<QByteArray> lines(const char *text)
{
    return QByteArray(text).split('\n');
}

} // namespace

class tst_AdapterOptions : public QObject {
    Q_OBJECT

private slots:
    void plans_data();
    void plans();
    void ffmpegArgumentsKeepPathsWhole();
    void threadShare_data();
    void threadShare();
    void carriedAlong_data();
    void carriedAlong();
    void ownChoiceKeepsAll_data();
    void ownChoiceKeepsAll();
    void realVideoRepairs();
    void realVideoSizes_data();
    void realVideoSizes();
    void progressText_data();
    void progressText();
    void mencoderLines();
    void failureCauses_data();
    void failureCauses();
    void outputDescription_data();
    void outputDescription();
    void outputVerdicts_data();
    void outputVerdicts();
    void inputLength_data();
    void inputLength();
    void partialNames_data();
    void partialNames();
    void partialForm_data();
    void partialForm();
    void partialFile();
    void lineSplitting_data();
    void lineSplitting();
};

// Each row names the tool, its arguments, the muxer chosen, pairs that must appear, whole
// arguments that must not, the exact warning count, or an error substring.
void tst_AdapterOptions::plans_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("muxer");
    QTest::addColumn<QStringList>("pairs"); // option, value, option, value...
    QTest::addColumn<QStringList>("absent"); // options that must not be passed
    QTest::addColumn<int>("warnings");
    // When error is set, the row checks only that the plan's error contains it.
    QTest::addColumn<QString>("error"); // part of the error; empty: valid

    // An empty list, for rows with nothing to require or forbid.
    const QStringList none;
    // clang-format off
    QTest::newRow("mpg: yuv4mpeg names no container, .mpg does")
        << "conv" << conv("acodec=mp2:abitrate=64", "24", "/o/a.mpg") << "mpeg"
        << QStringList{"-c:v", "mpeg1video", "-b:v", "600000", "-r", "24", "-c:a", "mp2", "-b:a", "64k", "-af", "aformat=sample_rates=32000|44100|48000"}
        << none << 0 << "";
    // yuv4mpeg names no container, so the .avi extension decides: avi.
    QTest::newRow("avi: extension decides")
        << "conv" << conv("acodec=mp2:abitrate=64", "24", "/o/a.avi") << "avi" << none << none << 0 << "";
    // A container given by -lavfopts wins over the extension.
    QTest::newRow("named container wins")
        << "conv" << conv("acodec=mp2:abitrate=64", "24", "/o/a.avi", "mpegts") << "mpegts" << none << none << 0 << "";
    // MPEG-1 allows only a fixed set of frame rates, so 29 becomes 30000/1001 and 15 becomes
    // 24000/1001, neither with a warning.
    QTest::newRow("mpeg-1 rate 29 -> 29.97")
        << "conv" << conv("acodec=mp2:abitrate=64", "29", "/o/a.mpg") << "mpeg" << QStringList{"-r", "30000/1001"} << none << 0 << "";
    QTest::newRow("mpeg-1 rate 15 -> 23.976")
        << "conv" << conv("acodec=mp2:abitrate=64", "15", "/o/a.mpg") << "mpeg" << QStringList{"-r", "24000/1001"} << none << 0 << "";
    // An empty -ofps gets 25 and one warning.
    QTest::newRow("empty rate -> 25 with a warning")
        << "conv" << conv("acodec=mp2:abitrate=64", "", "/o/a.mpg") << "mpeg" << QStringList{"-r", "25"} << none << 1 << "";
    // 12.2 is raised to 32k, the lowest MPEG-1 Layer II bitrate, with a warning; an empty bitrate
    // gets 224k, also with a warning.
    QTest::newRow("mp2 bitrate 12.2 -> 32k")
        << "conv" << conv("acodec=mp2:abitrate=12.2", "24", "/o/a.mpg") << "mpeg" << QStringList{"-b:a", "32k"} << none << 1 << "";
    QTest::newRow("empty mp2 bitrate -> 224k")
        << "conv" << conv("acodec=mp2:abitrate=", "24", "/o/a.mpg") << "mpeg" << QStringList{"-b:a", "224k"} << none << 1 << "";
    // asIntermediate makes the tmp.mp4 stage-one file an avi with mpeg4 and mp3, and passes
    // neither -vf nor -r.
    QTest::newRow("intermediate: mpeg4 + mp3 in avi whatever the name")
        << "conv intermediate" << QStringList{"/in/a.flv", "-oac", "mp3lame", "-lameopts", "preset=320", "-ovc", "lavc", "-lavcopts", "vcodec=mpeg4:vbitrate=1200", "-of", "avi", "-o", "/w/tmp.mp4"}
        << "avi" << QStringList{"-c:v", "mpeg4", "-b:v", "1200000", "-c:a", "libmp3lame", "-b:a", "320k"} << QStringList{"-vf", "-r"} << 0 << "";
    // The same options without asIntermediate follow the output's .mp4 name.
    QTest::newRow("mp4 hd: mpeg4 + mp3 in the mp4 its name says")
        << "conv" << QStringList{"/in/a.flv", "-oac", "mp3lame", "-lameopts", "preset=320", "-ovc", "lavc", "-lavcopts", "vcodec=mpeg4:vbitrate=1200", "-of", "avi", "-o", "/o/a.mp4"}
        << "mp4" << QStringList{"-c:v", "mpeg4", "-b:v", "1200000", "-c:a", "libmp3lame", "-b:a", "320k"} << QStringList{"-vf", "-r"} << 0 << "";
    // With -of avi, a .mov name gives mov, but a .rm name stays avi.
    QTest::newRow("avi named .mov is a mov")
        << "conv" << QStringList{"/in/a.flv", "-oac", "mp3lame", "-ovc", "lavc", "-of", "avi", "-o", "/o/a.mov"}
        << "mov" << none << none << 0 << "";
    QTest::newRow("avi named .rm stays avi")
        << "conv" << QStringList{"/in/a.flv", "-oac", "mp3lame", "-ovc", "lavc", "-of", "avi", "-o", "/o/a.rm"}
        << "avi" << none << none << 0 << "";
    // An empty lame preset gives 192k with a warning. "preset=12.2" gives 12k with none, and that
    // line is valid with no -ovc or -of at all.
    QTest::newRow("lame preset empty -> 192k")
        << "conv" << QStringList{"/in/a.flv", "-oac", "mp3lame", "-lameopts", "preset=", "-ovc", "lavc", "-of", "avi", "-o", "/o/a.mp4"}
        << "mp4" << QStringList{"-b:a", "192k"} << none << 1 << "";
    QTest::newRow("lame preset 12.2 -> 12k")
        << "conv" << QStringList{"/in/a.flv", "-oac", "mp3lame", "-lameopts", "preset=12.2", "-o", "/o/a.mp4"}
        << "mp4" << QStringList{"-b:a", "12k"} << none << 0 << "";
    // Options outside what conv reads are refused with an error, rather than dropped.
    QTest::newRow("conv unknown option") << "conv" << QStringList{"/in/a.flv", "-vf", "scale", "-o", "/o/a.avi"} << "" << none << none << 0 << "unknown option -vf";
    QTest::newRow("conv option without value") << "conv" << QStringList{"/in/a.flv", "-o"} << "" << none << none << 0 << "needs a value";
    QTest::newRow("conv two inputs") << "conv" << QStringList{"/in/a.flv", "/in/b.flv", "-o", "/o/a.avi"} << "" << none << none << 0 << "more than one input";
    // Stream copy and raw video are refused by name in the error.
    QTest::newRow("conv -ovc copy") << "conv" << QStringList{"/in/a.flv", "-ovc", "copy", "-o", "/o/a.avi"} << "" << none << none << 0 << "-ovc copy";
    QTest::newRow("conv -of rawvideo") << "conv" << QStringList{"/in/a.flv", "-of", "rawvideo", "-o", "/o/a.avi"} << "" << none << none << 0 << "-of rawvideo";

    // rv10 at 1200k gets a maxrate 1 % higher (1212000) and a fixed 480000 buffer. The two "~"
    // pairs check two fragments of the filter: a fit to the rv10 macroblock limit that keeps the
    // display aspect, then padding to multiples of 16 with square pixels. No -ar is passed.
    QTest::newRow("rmvb fixed: rv10 fitted, padded to 16, square pixels, frames capped")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-y", "-vcodec", "rv10", "-b", "1200k", "-f", "rm", "-ab", "128k", "-ac", "2", "/o/a.rmvb"}
        << "rm" << QStringList{"-c:v", "rv10", "-b:v", "1200000", "-maxrate", "1212000", "-bufsize", "480000",
                               "-vf", "~sqrt(4095*(iw*sar/ih))", "-vf", "~,pad=ceil(iw/16)*16:ceil(ih/16)*16:(ow-iw)/2:(oh-ih)/2,setsar=1",
                               "-b:a", "128k", "-ac", "2"}
        << QStringList{"-ar"} << 0 << "";
    // 1920x1080 has too many macroblocks for rv10 and becomes 1360x768 (85 x 48 = 4080 < 4096),
    // with one warning.
    QTest::newRow("rm sized too large for rv10: 1920x1080 -> 1360x768")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-s", "1920x1080", "-vcodec", "rv10", "-b", "1200k", "/o/a.rm"}
        << "rm" << QStringList{"-vf", "scale=1360:768"} << none << 1 << "";
    // 20000k is capped at 8000000, and maxrate follows at 1 % above it; the buffer stays 480000.
    QTest::newRow("rv10 bitrate above the frame cap -> 8 Mbit/s")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-vcodec", "rv10", "-b", "20000k", "/o/a.rm"}
        << "rm" << QStringList{"-b:v", "8000000", "-maxrate", "8080000", "-bufsize", "480000"} << none << 1 << "";
    // 718x404 goes to the nearest sides of 16, 720x400, and 28000 Hz goes to 32000. Each change
    // adds a warning, so there are two.
    QTest::newRow("rm sized: 718x404 -> 720x400, ac3 28000 Hz -> 32000")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-y", "-s", "718x404", "-vcodec", "rv10", "-b", "1200k", "-f", "rm", "-ar", "28000", "-ab", "320k", "-ac", "2", "/o/a.rm"}
        << "rm" << QStringList{"-vf", "scale=720:400", "-ar", "32000", "-b:a", "320k"} << none << 2 << "";
    // An empty size leaves only the padding. The bitrate "k" falls back to 200000, and the empty
    // rate, "k" audio bitrate and 0 channels are dropped. That gives five warnings.
    QTest::newRow("rm sized: empty boxes fall back")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-y", "-s", "", "-vcodec", "rv10", "-b", "k", "-f", "rm", "-ar", "", "-ab", "k", "-ac", "0", "/o/a.rm"}
        << "rm" << QStringList{"-vf", "~pad=ceil(iw/16)*16", "-b:v", "200000", "-bufsize", "480000"} << QStringList{"-ar", "-b:a", "-ac"} << 5 << "";
    // 320x240 already fits and is passed as given; the 12050 Hz rate and the 12.2k bitrate are
    // raised to 32000 and 32k, with two warnings.
    QTest::newRow("rm 12.2k audio -> ac3 32k")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-s", "320x240", "-vcodec", "rv10", "-f", "rm", "-ar", "12050", "-ab", "12.2k", "-ac", "1", "/o/a.rm"}
        << "rm" << QStringList{"-vf", "scale=320:240", "-ar", "32000", "-b:a", "32k", "-ac", "1"} << none << 2 << "";
    // h264 needs even sides, so 321x241 is rounded up to 322x242 with a warning. The veryfast
    // preset, crf 22 and yuv420p are what this line gets.
    QTest::newRow("mov: h264 needs even sides")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-y", "-s", "321x241", "-ac", "2", "-ar", "48000", "-ab", "128k", "/o/a.mov"}
        << "mov" << QStringList{"-vf", "scale=322:242", "-ar", "48000", "-b:a", "128k", "-preset", "veryfast", "-crf", "22", "-pix_fmt", "yuv420p"} << none << 1 << "";
    // Without -s, the picture is padded up to even sides instead of scaled, and no -maxrate is
    // passed.
    QTest::newRow("mov unsized: h264 padded to even, 8-bit")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-y", "-ac", "2", "-ar", "48000", "-ab", "128k", "/o/a.mov"}
        << "mov" << QStringList{"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2:(ow-iw)/2:(oh-ih)/2", "-pix_fmt", "yuv420p"} << QStringList{"-maxrate"} << 0 << "";
    // coder2 goes through planCoder too. amr_nb forces the 3gp muxer despite the .mp4 name, and
    // 12.2k is written as the plain number 12200.
    QTest::newRow("mp4 phone: amr_nb goes through the 3gp muxer")
        << "coder2" << QStringList{"-i", "/w/tmp.mp4", "-y", "-s", "320x240", "-vcodec", "mpeg4", "-acodec", "amr_nb", "-ac", "1", "-ar", "8000", "-ab", "12.2k", "/o/a.mp4"}
        << "3gp" << QStringList{"-c:v", "mpeg4", "-vf", "scale=320:240", "-c:a", "amr_nb", "-ar", "8000", "-b:a", "12200", "-ac", "1"} << none << 0 << "";
    // amr_nb takes only mono at 8000 Hz: stereo and 44100 are forced down, with a warning each.
    QTest::newRow("amr_nb: stereo and 44100 forced to mono 8000")
        << "coder2" << QStringList{"-i", "/w/tmp.mp4", "-acodec", "amr_nb", "-ac", "2", "-ar", "44100", "/o/a.3gp"}
        << "3gp" << QStringList{"-ar", "8000", "-ac", "1"} << none << 2 << "";
    // 28000 Hz becomes 24000 for mp3, with a warning. "-ac 0" is dropped with a warning, so the
    // source's channel count stands.
    QTest::newRow("mp3: 28000 Hz -> 24000, channel count 0 left to the source")
        << "coder" << QStringList{"-i", "/in/a.flv", "-y", "-vn", "-ar", "28000", "-ab", "320k", "-ac", "0", "/o/a.mp3"}
        << "mp3" << QStringList{"-ar", "24000", "-b:a", "320k"} << QStringList{"-ac", "-vf"} << 2 << "";
    // A line that names its own preset, crf and limits keeps them, and the 22 and veryfast
    // defaults are absent. yuv420p and even-side padding are still added, with the padding joined
    // onto the given scale filter.
    QTest::newRow("profile: its own quality, speed and limits; still 8-bit, even sides")
        << "coder" << QStringList{"-i", "/in/a.mov", "-y", "-c:v", "libx264", "-preset", "slow", "-crf", "18", "-profile:v", "high", "-level:v", "4.1", "-vf", "scale=w=1920:h=-2", "-fpsmax", "30", "-maxrate", "4000k", "-bufsize", "8000k", "-c:a", "aac", "-b:a", "160k", "-ac", "2", "-movflags", "+faststart", "/o/a.mp4"}
        << "mp4" << QStringList{"-preset", "slow", "-crf", "18", "-pix_fmt", "yuv420p", "-profile:v", "high", "-level:v", "4.1", "-fpsmax", "30", "-maxrate", "4000k", "-bufsize", "8000k",
                                "-vf", "scale=w=1920:h=-2,pad=ceil(iw/2)*2:ceil(ih/2)*2:(ow-iw)/2:(oh-ih)/2", "-b:a", "160k", "-movflags", "+faststart"}
        << QStringList{"22", "veryfast"} << 0 << "";
    // For VP9, crf comes with "-b:v 0" so the rate is constant quality, and 128k is written as
    // 128000.
    QTest::newRow("profile: vp9 quality is constant quality")
        << "coder" << QStringList{"-i", "/in/a.mov", "-c:v", "libvpx-vp9", "-row-mt", "1", "-crf", "31", "-c:a", "libopus", "-b:a", "128k", "/o/a.webm"}
        << "webm" << QStringList{"-crf", "31", "-b:v", "0", "-row-mt", "1", "-c:a", "libopus", "-b:a", "128000"} << QStringList{"-vf"} << 0 << "";
    // With both streams copied there is no filter, crf, pixel format or sample rate to pass.
    QTest::newRow("profile: a copy runs no filter and fits nothing")
        << "coder" << QStringList{"-i", "/in/a.mov", "-y", "-c:v", "copy", "-c:a", "copy", "-movflags", "+faststart", "/o/a.mp4"}
        << "mp4" << QStringList{"-c:v", "copy", "-c:a", "copy"} << QStringList{"-vf", "-crf", "-pix_fmt", "-ar"} << 0 << "";
    // -c copy expands to copying both video and audio; any other value for -c is an error.
    QTest::newRow("-c copies both") << "coder" << QStringList{"-i", "/in/a.mkv", "-c", "copy", "/o/a.mkv"} << "matroska" << QStringList{"-c:v", "copy", "-c:a", "copy"} << QStringList{"-vf"} << 0 << "";
    QTest::newRow("-c takes copy only") << "coder" << QStringList{"-i", "/in/a.mkv", "-c", "libx264", "/o/a.mkv"} << "" << none << none << 0 << "-c takes only copy";
    QTest::newRow("coder unknown option") << "coder" << QStringList{"-i", "/in/a.flv", "-map", "0", "/o/a.mp3"} << "" << none << none << 0 << "unknown option -map";
    QTest::newRow("coder no output") << "coder" << QStringList{"-i", "/in/a.flv", "-y"} << "" << none << none << 0 << "no output";
    QTest::newRow("coder no input") << "coder" << QStringList{"/o/a.mp3"} << "" << none << none << 0 << "no input";
    QTest::newRow("coder two outputs") << "coder" << QStringList{"-i", "/in/a.flv", "/o/a.mp3", "/o/b.mp3"} << "" << none << none << 0 << "more than one output";
    // clang-format on
}

// Runs one plans row: plan, check validity and muxer, then check the written arguments.
void tst_AdapterOptions::plans()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(QString, muxer);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, absent);
    QFETCH(int, warnings);
    QFETCH(QString, error);

    // "conv intermediate" and "conv" go to planConv; any other tool name, coder2 included, goes to
    // planCoder.
    const AdapterPlan plan = tool == "conv intermediate" ? asIntermediate(planConv(arguments))
        : tool == "conv"                                 ? planConv(arguments)
                                                         : planCoder(arguments);
    // Error rows stop once the error text is found, since an invalid plan has no arguments to
    // check.
    if (!error.isEmpty()) {
        QVERIFY2(plan.error.contains(error), qPrintable(plan.error));
        return;
    }
    QVERIFY2(plan.isValid(), qPrintable(plan.error));
    QCOMPARE(plan.muxer, muxer);
    // Any partial path serves for these checks; ffmpegArgumentsKeepPathsWhole checks how it is
    // written.
    const QStringList args = ffmpegArguments(plan, "/o/.a.1.part.x");
    // The pairs list is flat, so it is walked two at a time; an odd last element would be ignored.
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        QVERIFY2(hasPair(args, pairs[i], pairs[i + 1]),
                 qPrintable(pairs[i] + " " + pairs[i + 1] + " not in " + args.join(' ')));
    // absent holds whole arguments: "-vf" forbids the option, and "22" forbids any argument equal
    // to 22.
    for (const QString &option : absent)
        QVERIFY2(!args.contains(option), qPrintable(args.join(' ')));
    // Without a description of the source, subtitles and data streams never go along.
    QVERIFY(args.contains("-sn") && args.contains("-dn"));
    // The warning count must be exact, not a lower bound.
    QCOMPARE(plan.warnings.size(), warnings);
}

void tst_AdapterOptions::ffmpegArgumentsKeepPathsWhole()
{
    // A name that starts with a dash and holds spaces, quotes and Chinese text must reach FFmpeg
    // as one argument.
    const QString input = "/in/-a b 'c' \"d\" 视频.flv";
    const AdapterPlan plan = planCoder({"-i", input, "-y", "-vn", "/o/-x.mp3"});
    const QStringList args = ffmpegArguments(plan, "/o/.-x.AbCdEf.part.mp3");
    // Every argument list starts with -nostdin and -hide_banner.
    QCOMPARE(args.mid(0, 2), (QStringList{"-nostdin", "-hide_banner"}));
    // The input is written with a "file:" prefix, so FFmpeg reads a name beginning with "-" or
    // containing ":" as a file and not as an option or a protocol.
    QCOMPARE(args.at(args.indexOf("-i") + 1), "file:" + input);
    QCOMPARE(args.last(), QString("file:/o/.-x.AbCdEf.part.mp3"));
    // The last two arguments are the muxer name and then the partial output.
    QCOMPARE(args.at(args.size() - 2), QString("mp3"));
}

// What goes along besides picture and sound, by container, read from a described source.
void tst_AdapterOptions::carriedAlong_data()
{
    // Rows for carryAlong: what is mapped, copied, tagged or written beside the output, from a
    // described source, and the one warning or error it adds.
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment"); // "source" (stage two) or ""
    QTest::addColumn<QStringList>("streams");
    QTest::addColumn<QStringList>("pairs"); // option, value, ...
    QTest::addColumn<QStringList>("absent"); // whole arguments
    QTest::addColumn<QStringList>("sideFiles");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("error");

    // The fixtures write to names like a-1.rm, so side files for avi are named after "a-1".
    const QStringList rm{"-i", "/in/a.mkv", "-y", "-vcodec", "rv10", "-f", "rm", "/o/a-1.rm"};
    const QStringList mov{"-i", "/in/a.mkv", "-y", "-ac", "2", "/o/a-1.mov"};
    const QStringList mp3{"-i", "/in/a.flac", "-y", "-vn", "-ab", "192k", "/o/a-1.mp3"};
    const QStringList avi{"/in/a.mkv", "-oac", "mp3lame", "-ovc",      "lavc",
                          "-of",       "avi",  "-o",      "/o/a-1.avi"};
    // The second audio track is the default one, so the first track is the one left out.
    const QStringList twoTracks{"video h264", "audio aac fre", "audio aac eng default"};
    // clang-format off
    QTest::newRow("rm takes the default track, not the first")
        << "coder" << rm << "" << twoTracks
        << QStringList{"-map", "0:0", "-map", "0:2", "-map_metadata", "0", "-metadata", "author=A"}
        << QStringList{"0:1"} << QStringList() << "1 of 2 audio tracks left out" << "";
    // In stage two the source is input 1. Streams of the intermediate are mapped by type with "?",
    // the default track's tags come from the source's second audio, and that track is marked
    // default.
    QTest::newRow("rm stage two: the default track of the intermediate, tags of the source")
        << "coder" << rm << "source" << twoTracks
        << QStringList{"-map", "0:v:0?", "-map", "0:a:1?", "-map_metadata:s:a:0", "1:s:a:1",
                       "-disposition:a:0", "default", "-map_metadata", "1"}
        << QStringList{"0:a:0?"} << QStringList() << "1 of 2 audio tracks left out" << "";
    // mov keeps both audio tracks and the ass subtitle as mov_text, and writes fre as fra. The
    // picture subtitle 0:4 is left out with a warning naming its codec; -sn is absent because a
    // subtitle is mapped.
    QTest::newRow("mov keeps every track and text subtitles, not pictures")
        << "coder" << mov << "" << QStringList{"video h264", "audio aac eng default", "audio aac fre",
                                               "subtitle ass eng", "subtitle hdmv_pgs_subtitle eng"}
        << QStringList{"-map", "0:1", "-map", "0:2", "-map", "0:3", "-c:s", "mov_text",
                       "-metadata:s:a:1", "language=fra", "-map_metadata:s:s:0", "0:s:3"}
        << QStringList{"0:4", "-sn"} << QStringList() << "hdmv_pgs_subtitle" << "";
    // In stage two, subtitles and chapters come from the source, input 1, and not from the
    // intermediate's 0:2.
    QTest::newRow("mov stage two: chapters and subtitles from the source")
        << "coder" << mov << "source" << QStringList{"video h264", "audio aac eng", "subtitle subrip eng"}
        << QStringList{"-map", "1:2", "-map_chapters", "1", "-map_metadata", "1"}
        << QStringList{"0:2"} << QStringList() << "" << "";
    // avi holds no subtitles, so each is written beside the output as SubRip, named
    // stem.language.srt. A "-" language gives und, and a repeated language gets .2.
    QTest::newRow("avi writes subtitles beside, named after the output")
        << "conv" << avi << "" << QStringList{"video h264", "audio aac", "subtitle subrip eng",
                                              "subtitle subrip -", "subtitle subrip eng"}
        << QStringList{"-map", "0:2", "-c:s", "srt", "-map", "0:4"}
        << QStringList{"mov_text"}
        << QStringList{"/o/a-1.eng.srt", "/o/a-1.und.srt", "/o/a-1.eng.2.srt"} << "" << "";
    // A language that is not a plain code becomes und, so slashes and dots in a tag never reach
    // the side file's path. pt-BR passes, and so do 16 letters but not 17. The three und files are
    // numbered und, und.2 and und.3 in stream order.
    QTest::newRow("avi: a language that is no code names its file und")
        << "conv" << avi << "" << QStringList{"video h264", "audio aac", "subtitle subrip x/../../PWNED",
                                              "subtitle subrip a\\nb", "subtitle subrip " + QString(17, 'e'),
                                              "subtitle subrip pt-BR", "subtitle subrip " + QString(16, 'e')}
        << QStringList{"-map", "0:2", "-map", "0:3", "-map", "0:4"} << QStringList()
        << QStringList{"/o/a-1.und.srt", "/o/a-1.und.2.srt", "/o/a-1.und.3.srt", "/o/a-1.pt-BR.srt",
                       "/o/a-1." + QString(16, 'e') + ".srt"} << "" << "";
    // A webp cover is left out of mp3 with a warning and is not copied.
    QTest::newRow("mp3 leaves out a cover players do not read")
        << "coder" << mp3 << "" << QStringList{"audio flac", "video webp pic"}
        << QStringList{"-map", "0:0"} << QStringList{"0:1", "copy"} << QStringList()
        << "cover picture (webp) left out" << "";
    // A png cover is mapped, copied and marked as the front cover. The -vn from the line is gone,
    // since a picture stream is now wanted.
    QTest::newRow("mp3 takes the cover picture")
        << "coder" << mp3 << "" << QStringList{"audio flac", "video png pic"}
        << QStringList{"-map", "0:0", "-map", "0:1", "-c:v", "copy", "-metadata:s:v", "comment=Cover (front)"}
        << QStringList{"-vn"} << QStringList() << "" << "";
    // mp3 from a source with no audio stream is an error, not an empty file.
    QTest::newRow("mp3 of a video without sound")
        << "coder" << mp3 << "" << QStringList{"video h264"}
        << QStringList() << QStringList() << QStringList() << "" << "the source has no sound";
    // Matroska keeps every subtitle, turning mov_text into SubRip and copying the picture
    // subtitle, with a codec per output subtitle index; attachments go along as 0:t?.
    QTest::newRow("matroska keeps every subtitle, QuickTime text as SubRip, and attachments")
        << "coder" << QStringList{"-i", "/in/a.mp4", "-c:v", "libx265", "-c:a", "libopus", "/o/a.mkv"} << ""
        << QStringList{"video h264", "audio aac", "audio aac ger", "subtitle mov_text eng", "subtitle hdmv_pgs_subtitle"}
        << QStringList{"-map", "0:1", "-map", "0:2", "-map", "0:3", "-c:s:0", "srt", "-map_metadata:s:s:0", "0:s:3", "-map", "0:4", "-c:s:1", "copy", "-map", "0:t?"}
        << QStringList{"mov_text", "-sn"} << QStringList() << "" << "";
    // WebM takes text subtitles as WebVTT, leaves the DVD picture subtitle out with a warning, and
    // maps no attachments.
    QTest::newRow("webm: text subtitles as WebVTT, pictures left out")
        << "coder" << QStringList{"-i", "/in/a.mkv", "-c:v", "libsvtav1", "-c:a", "libopus", "/o/a.webm"} << ""
        << QStringList{"video h264", "audio aac", "subtitle subrip eng", "subtitle dvd_subtitle"}
        << QStringList{"-map", "0:2", "-c:s:0", "webvtt"}
        << QStringList{"0:3", "0:t?"} << QStringList() << "dvd_subtitle" << "";
    // A copy into MP4 is refused when a stream cannot be held there, and the error points to
    // copy-mkv.
    QTest::newRow("a copy into MP4 refuses a stream MP4 cannot hold")
        << "coder" << QStringList{"-i", "/in/a.mkv", "-c:v", "copy", "-c:a", "copy", "/o/a.mp4"} << ""
        << QStringList{"video h264", "audio pcm_s16le"}
        << QStringList() << QStringList() << QStringList() << ""
        << "stream 1 (pcm_s16le audio) cannot be copied into MP4: copy-mkv keeps every stream as it is";
    // A copy maps both video streams and the audio, but not the attached picture 0:3.
    QTest::newRow("a copy takes every picture but the cover")
        << "coder" << QStringList{"-i", "/in/a.mkv", "-c:v", "copy", "-c:a", "copy", "/o/a.mkv"} << ""
        << QStringList{"video h264", "video h264", "audio aac", "video mjpeg pic"}
        << QStringList{"-map", "0:0", "-map", "0:1", "-map", "0:2"}
        << QStringList{"0:3"} << QStringList() << "" << "";
    // Only the copied H.265 stream, video 1, is tagged hvc1; the H.264 stream at video 0 gets no
    // tag.
    QTest::newRow("a copy into MP4 tags H.265 as Apple's players want it")
        << "coder" << QStringList{"-i", "/in/a.mkv", "-c:v", "copy", "-c:a", "copy", "/o/a.mp4"} << ""
        << QStringList{"video h264", "video hevc", "audio aac"}
        << QStringList{"-map", "0:0", "-map", "0:1", "-tag:v:1", "hvc1"}
        << QStringList{"-tag:v:0"} << QStringList() << "" << "";
    // Ogg Opus drops the cover with a warning, and the source's tags are written on the audio
    // stream a:0.
    QTest::newRow("opus: Ogg holds no cover, the tags go with the sound")
        << "coder" << QStringList{"-i", "/in/a.flac", "-vn", "-c:a", "libopus", "/o/a.opus"} << ""
        << QStringList{"audio flac", "video png pic"}
        << QStringList{"-map", "0:0", "-metadata:s:a:0", "artist=A"}
        << QStringList{"0:1"} << QStringList() << "cover picture left out" << "";
    // For a container this code does not know, nothing is mapped and FFmpeg chooses, with
    // subtitles and data still left out.
    QTest::newRow("a container not known here is left to FFmpeg")
        << "coder" << QStringList{"-i", "/in/a.mkv", "-f", "nut", "/o/a.nut"} << ""
        << QStringList{"video h264", "audio aac", "subtitle subrip"}
        << QStringList{"-sn", "-dn"} << QStringList{"-map"} << QStringList() << "" << "";
    // clang-format on
}

void tst_AdapterOptions::carriedAlong()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QStringList, streams);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, absent);
    QFETCH(QStringList, sideFiles);
    QFETCH(QString, warning);
    QFETCH(QString, error);

    // Only conv rows go to planConv; every other row is a coder line.
    AdapterPlan plan = tool == "conv" ? planConv(arguments) : planCoder(arguments);
    QVERIFY2(plan.isValid(), qPrintable(plan.error));
    // Setting sourcePath is what makes the plan stage two: the source is added as a second input.
    if (environment == "source")
        plan.sourcePath = "/in/a.mkv";
    // Every row's source is described with two chapters.
    const std::optional<SourceDescription> source = describeSource(probeJson(streams, 2));
    QVERIFY(source);
    // The plan's own warnings are counted first, so only the ones carryAlong adds are compared.
    const qsizetype known = plan.warnings.size();
    carryAlong(plan, *source);
    // The error is compared exactly, so a valid row must leave it empty.
    QCOMPARE(plan.error, error);
    if (!error.isEmpty())
        return;

    // Arguments are written only for rows without an error.
    const QStringList args = ffmpegArguments(plan, "/o/.a.1.part.x");
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        QVERIFY2(hasPair(args, pairs[i], pairs[i + 1]),
                 qPrintable(pairs[i] + " " + pairs[i + 1] + " not in " + args.join(' ')));
    for (const QString &option : absent)
        QVERIFY2(!args.contains(option), qPrintable(args.join(' ')));
    // The source is read as a second input only in stage two.
    QCOMPARE(args.count("-i"), environment == "source" ? 2 : 1);
    // Side files are compared by path and in order.
    QStringList sides;
    for (const SideFile &side : plan.sideFiles)
        sides << side.path;
    QCOMPARE(sides, sideFiles);
    const QStringList added = plan.warnings.mid(known);
    // carryAlong must add exactly one warning when one is expected, and none otherwise.
    QCOMPARE(added.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY2(added.first().contains(warning), qPrintable(added.first()));
}

// A file of one picture and one sound and nothing else is converted by FFmpeg's own choice, with
// no wait for its description; anything more is run again with the description.
void tst_AdapterOptions::ownChoiceKeepsAll_data()
{
    // Each row says whether FFmpeg's own stream choice would keep everything the source holds.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment"); // "source" (stage two) or ""
    QTest::addColumn<QStringList>("streams");
    QTest::addColumn<int>("chapters");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<bool>("keepsAll");

    const QStringList mov{"-i", "/in/a.mp4", "-y", "/o/a.mov"};
    const QStringList mp3{"-i", "/in/a.mp4", "-y", "-vn", "/o/a.mp3"};
    const QStringList copyMp4{"-i", "/in/a.mkv", "-c:v", "copy", "-c:a", "copy", "/o/a.mp4"};
    const QStringList copyMkv{"-i", "/in/a.mp4", "-c:v", "copy", "-c:a", "copy", "/o/a.mkv"};
    // Encoder and brand tags are technical and do not count as something to keep.
    const QString technical = R"("encoder": "Lavf", "major_brand": "isom")";
    // One video and one audio stream, with the audio's language "und" and marked default: the
    // plain case.
    const QStringList plain{"video h264", "audio aac und default"};
    // clang-format off
    QTest::newRow("plain")              << mov << "" << plain << 0 << technical << true;
    QTest::newRow("plain, stage two")   << mov << "source" << plain << 0 << technical << true;
    QTest::newRow("plain to mp3")       << mp3 << "" << plain << 0 << technical << true;
    // A cover picture going into mov does not spoil FFmpeg's own choice.
    QTest::newRow("cover of a video")   << mov << "" << QStringList{"video h264", "audio aac", "video mjpeg - pic"} << 0 << technical << true;
    // A title, a creation time or a real language each needs the description to be carried along,
    // so each gives false.
    QTest::newRow("a title")            << mov << "" << plain << 0 << QString(R"("title": "T")") << false;
    QTest::newRow("a creation time")    << mov << "source" << plain << 0 << QString(R"("creation_time": "2024")") << false;
    QTest::newRow("a language")         << mov << "source" << QStringList{"video h264", "audio aac eng"} << 0 << technical << false;
    // More than one audio or video stream, a subtitle, chapters or a cover into mp3 each need
    // explicit mapping.
    QTest::newRow("two audio tracks")   << mov << "" << QStringList{"video h264", "audio aac", "audio aac"} << 0 << technical << false;
    QTest::newRow("two videos")         << mov << "" << QStringList{"video h264", "video h264", "audio aac"} << 0 << technical << false;
    QTest::newRow("a subtitle")         << mov << "" << QStringList{"video h264", "audio aac", "subtitle subrip"} << 0 << technical << false;
    QTest::newRow("chapters")           << mov << "" << plain << 2 << technical << false;
    QTest::newRow("cover to mp3")       << mp3 << "" << QStringList{"audio flac", "video png - pic"} << 0 << technical << false;
    // Copied H.265 into MP4 needs a tag, so FFmpeg's choice is not enough; into Matroska it is.
    QTest::newRow("H.265 copied to mp4") << copyMp4 << "" << QStringList{"video hevc", "audio aac und default"} << 0 << technical << false;
    QTest::newRow("H.265 copied to mkv") << copyMkv << "" << QStringList{"video hevc", "audio aac und default"} << 0 << technical << true;
    // With no sound to turn into mp3, the run must not go ahead on FFmpeg's choice.
    QTest::newRow("no sound to mp3")    << mp3 << "" << QStringList{"video h264"} << 0 << technical << false;
    // clang-format on
}

void tst_AdapterOptions::ownChoiceKeepsAll()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QStringList, streams);
    QFETCH(int, chapters);
    QFETCH(QString, tags);
    QFETCH(bool, keepsAll);

    AdapterPlan plan = planCoder(arguments);
    QVERIFY2(plan.isValid(), qPrintable(plan.error));
    if (environment == "source")
        plan.sourcePath = "/in/a.mkv";
    const std::optional<SourceDescription> source
        = describeSource(probeJson(streams, chapters, tags));
    QVERIFY(source);
    // The leading :: reaches the free function; inside this member, the slot of the same name
    // would hide it.
    QCOMPARE(::ownChoiceKeepsAll(plan, *source), keepsAll);
}

// The program's share of threads for each tool reaches the decoder, the filters and the encoder;
// anything but a sane count leaves FFmpeg its own choice.
void tst_AdapterOptions::threadShare_data()
{
    // A setting in which only a whole number from 1 to 64 counts, after surrounding spaces are
    // trimmed; anything else gives 0.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("threads");

    QTest::newRow("unset") << QString() << 0;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("spaces") << " 3 " << 3;
    QTest::newRow("most") << "64" << 64;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-2" << 0;
    QTest::newRow("too many") << "65" << 0;
    QTest::newRow("not a number") << "2x" << 0;
    // A number too large for an int is rejected, not wrapped.
    QTest::newRow("overflow") << "99999999999" << 0;
}

void tst_AdapterOptions::threadShare()
{
    QFETCH(QString, setting);
    QFETCH(int, threads);

    // threadsFromSetting is checked on its own, then its result is set on a plan.
    QCOMPARE(threadsFromSetting(setting), threads);
    AdapterPlan plan = planCoder({"-i", "/in/a.flv", "-y", "-vcodec", "mpeg4", "/o/a.avi"});
    plan.threads = threadsFromSetting(setting);
    const QStringList args = ffmpegArguments(plan, "/o/.a.1.part.avi");
    // Options before -i apply to decoding and the whole run; options after it apply to the output.
    const qsizetype input = args.indexOf("-i");
    // With 0, neither -threads nor -filter_threads is written, so FFmpeg keeps its own choice.
    if (threads == 0) {
        QVERIFY(!args.contains("-threads") && !args.contains("-filter_threads"));
        return;
    }
    const QString count = QString::number(threads);
    // The same count must appear twice for -threads, once before -i for the decoder and once after
    // it for the encoder. -filter_threads appears before -i.
    QVERIFY2(hasPair(args.mid(0, input), "-threads", count), qPrintable(args.join(' ')));
    QVERIFY2(hasPair(args.mid(input), "-threads", count), qPrintable(args.join(' ')));
    QVERIFY2(hasPair(args.mid(0, input), "-filter_threads", count), qPrintable(args.join(' ')));
}

// What FFmpeg may still refuse for RealMedia is tried again once per repair, each adding to the
// one filter chain.
void tst_AdapterOptions::realVideoRepairs()
{
    // Any rv10 output gets its repairs at planning time; a mov output gets none.
    AdapterPlan plan
        = planCoder({"-i", "/w/tmp.mp4", "-s", "320x240", "-vcodec", "rv10", "/o/a.rm"});
    // Three repairs, each found by a trigger text in FFmpeg's messages; the third one's trigger is
    // not checked here.
    QCOMPARE(plan.repairs.size(), 3);
    QCOMPARE(plan.repairs[0].trigger, QByteArray("VBV buffer too small for bitrate"));
    QCOMPARE(plan.repairs[1].trigger, QByteArray("Muxing packets larger than"));
    // All three are applied in turn, each to the plan the previous one returned.
    for (const Repair &repair : std::as_const(plan.repairs))
        plan = withRepair(plan, repair);
    const QStringList args = ffmpegArguments(plan, "/o/.a.1.part.rm");
    // The repairs extend the one -vf chain: scale first, then two blurs, rather than adding
    // further -vf options. A rate of 25 is also written.
    QCOMPARE(args.count("-vf"), 1);
    QVERIFY(hasPair(args, "-vf", "scale=320:240,gblur=sigma=2,gblur=sigma=6"));
    QVERIFY(hasPair(args, "-r", "25"));
    QVERIFY(planCoder({"-i", "/w/tmp.mp4", "/o/a.mov"}).repairs.isEmpty());
}

// RealVideo's own limits for a size given on the command line: sides of 16, fewer than 4096
// macroblocks, the display aspect kept within 2 %.
void tst_AdapterOptions::realVideoSizes_data()
{
    // The frame size asked for, and the size realVideoFrameSize gives back.
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("written");

    // 718x404 rounds to 720x400, and 1280x720 needs no change (80 x 45 = 3600 macroblocks).
    QTest::newRow("fits: rounded to 16") << QSize(718, 404) << QSize(720, 400);
    QTest::newRow("720p fits as it is") << QSize(1280, 720) << QSize(1280, 720);
    // 1920x1080 is fitted to 1360x768: 85 x 48 = 4080 macroblocks, with an aspect of 1.771 against
    // 1.778. The portrait case is the same size turned round.
    QTest::newRow("1080p") << QSize(1920, 1080) << QSize(1360, 768);
    QTest::newRow("4K") << QSize(3840, 2160) << QSize(1360, 768);
    QTest::newRow("portrait 1080x1920") << QSize(1080, 1920) << QSize(768, 1360);
    // 1920x800 becomes 1584x656: 99 x 41 = 4059 macroblocks, with an aspect of 2.415 against 2.4.
    QTest::newRow("cinemascope") << QSize(1920, 800) << QSize(1584, 656);
    // Rounded to 1280x832, the size would need 80 x 52 = 4160 macroblocks. One row less, 1280x816,
    // has 80 x 51 = 4080, with the aspect off by 1.6 %.
    QTest::newRow("just over: 1272x824 is 4160 macroblocks")
        << QSize(1272, 824) << QSize(1280, 816);
    // 512 x 1 macroblocks fits already; the aspect check below is waived for heights of 16 or
    // less.
    QTest::newRow("a strip is never made wider") << QSize(8192, 16) << QSize(8192, 16);
}

void tst_AdapterOptions::realVideoSizes()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, written);

    // Every row must keep the three rules, whatever size it expects.
    const FrameSize size = realVideoFrameSize({asked.width(), asked.height()});
    QCOMPARE(QSize(size.width, size.height), written);
    QCOMPARE(size.width % 16, 0);
    QCOMPARE(size.height % 16, 0);
    QVERIFY((size.width / 16) * (size.height / 16) < 4096);
    const double aspect = double(asked.width()) / asked.height();
    // The ratio of the written aspect to the asked one must be within 1 ± 0.02.
    QVERIFY2(qAbs(double(size.width) / size.height / aspect - 1) <= 0.02 || asked.height() <= 16,
             qPrintable(QString("%1x%2").arg(size.width).arg(size.height)));
}

// FFmpeg's lines as the coders pass them on (time= in seconds) and as conv reads them.
void tst_AdapterOptions::progressText_data()
{
    // withTimeInSeconds rewrites a clock time to seconds with two decimals; parseStatsLine reads
    // status lines and durationOfLine reads Duration headers.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("passedOn");
    QTest::addColumn<double>("seconds"); // -1: no status line
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<double>("duration"); // -1: no Duration field

    // clang-format off
    QTest::newRow("video status")
        << QByteArray("frame=  250 fps= 30 q=2.0 size=     512kB time=00:02:03.45 bitrate= 128.0kbits/s speed=2x")
        << QByteArray("frame=  250 fps= 30 q=2.0 size=     512kB time=123.45 bitrate= 128.0kbits/s speed=2x")
        << 123.45 << qint64(250) << -1.0;
    // An audio status line has no frame= field, so its frame is 0.
    QTest::newRow("audio status")
        << QByteArray("size=      27kB time=00:00:03.10 bitrate=  70.8kbits/s speed= 132x")
        << QByteArray("size=      27kB time=3.10 bitrate=  70.8kbits/s speed= 132x") << 3.1 << qint64(0) << -1.0;
    // A negative start time is passed on as 0.00 and read as 0 seconds.
    QTest::newRow("negative start time")
        << QByteArray("frame=    2 fps=0.0 q=4.5 size=  10kB time=-00:00:00.03 bitrate=N/A")
        << QByteArray("frame=    2 fps=0.0 q=4.5 size=  10kB time=0.00 bitrate=N/A") << 0.0 << qint64(2) << -1.0;
    // time=N/A is left as it is and makes no status.
    QTest::newRow("time N/A")
        << QByteArray("size=N/A time=N/A bitrate=N/A") << QByteArray("size=N/A time=N/A bitrate=N/A") << -1.0 << qint64(0) << -1.0;
    // 01:03:25.30 is 3600 + 3 x 60 + 25.3 = 3805.3 seconds. A header line gives a duration but no
    // status.
    QTest::newRow("duration header")
        << QByteArray("  Duration: 01:03:25.30, start: 0.000000, bitrate: 942 kb/s")
        << QByteArray("  Duration: 01:03:25.30, start: 0.000000, bitrate: 942 kb/s") << -1.0 << qint64(0) << 3805.3;
    QTest::newRow("duration N/A")
        << QByteArray("  Duration: N/A, start: 0.000000") << QByteArray("  Duration: N/A, start: 0.000000") << -1.0 << qint64(0) << -1.0;
    // A time-like value after a metadata key is neither a status nor a duration.
    QTest::newRow("metadata is no time")
        << QByteArray("    creation_time   : 2020-01-01T00:00:00.000000Z") << QByteArray("    creation_time   : 2020-01-01T00:00:00.000000Z") << -1.0 << qint64(0) << -1.0;
    // Hostile values are held within MaxClockSeconds, so no later conversion to an integer
    // overflows; what is no number at all is no time.
    QTest::newRow("hours in the millions")
        << QByteArray("frame=  250 fps= 30 size=  512kB time=9999999:00:00.00 bitrate= 1.0kbits/s")
        << QByteArray("frame=  250 fps= 30 size=  512kB time=1000000000.00 bitrate= 1.0kbits/s")
        << MaxClockSeconds << qint64(250) << -1.0;
    // A huge negative time is held at zero.
    QTest::newRow("huge negative time")
        << QByteArray("size=  1kB time=-1e300:00:00.00 bitrate=N/A")
        << QByteArray("size=  1kB time=0.00 bitrate=N/A") << 0.0 << qint64(0) << -1.0;
    // An infinite seconds field is no number: the line is left untouched and gives no status.
    QTest::newRow("infinite seconds")
        << QByteArray("size=  1kB time=00:00:inf bitrate=N/A")
        << QByteArray("size=  1kB time=00:00:inf bitrate=N/A") << -1.0 << qint64(0) << -1.0;
    // A duration of a billion hours is held at MaxClockSeconds as well.
    QTest::newRow("duration of a billion hours")
        << QByteArray("  Duration: 1000000000:00:00.00, start: 0.000000")
        << QByteArray("  Duration: 1000000000:00:00.00, start: 0.000000") << -1.0 << qint64(0) << MaxClockSeconds;
    // clang-format on
}

void tst_AdapterOptions::progressText()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, passedOn);
    QFETCH(double, seconds);
    QFETCH(qint64, frame);
    QFETCH(double, duration);

    QCOMPARE(withTimeInSeconds(line), passedOn);
    const std::optional<FfmpegStats> stats = parseStatsLine(line);
    // -1 in the row means no status is expected, so the presence of a status is tied to seconds >=
    // 0.
    QCOMPARE(stats.has_value(), seconds >= 0);
    if (stats) {
        QCOMPARE(stats->seconds, seconds);
        QCOMPARE(stats->frame, frame);
    }
    const std::optional<double> length = durationOfLine(line);
    QCOMPARE(length.has_value(), duration >= 0);
    // A tolerance, since 3805.3 is a sum in floating point.
    if (length)
        QVERIFY(qAbs(*length - duration) < 1e-6);
}

// The percentage sits where the program looks: "(" then 3 characters or, at 100, 4, then ")".
void tst_AdapterOptions::mencoderLines()
{
    // Seconds keep one decimal, so 1234.56 is shown as 1234.6 and 29.6 fps as 30. A one-digit
    // percentage is padded to keep its three characters.
    QCOMPARE(mencoderProgressLine(10, 250, 5, 30), QByteArray("Pos:  10.0s    250f ( 5%)  30fps"));
    QCOMPARE(mencoderProgressLine(1234.56, 30864, 45, 29.6),
             QByteArray("Pos:1234.6s  30864f (45%)  30fps"));
    // Only at 100 does the bracket hold four characters.
    QCOMPARE(mencoderProgressLine(3, 75, 100, 0), QByteArray("Pos:   3.0s     75f (100%)   0fps"));
    // Values no real run has still make a line, and no undefined conversion.
    QCOMPARE(mencoderProgressLine(-5, 0, 250, qInf()),
             QByteArray("Pos:   0.0s      0f (100%)   0fps"));
    // NaN seconds show as 0.0 and a negative percentage as 0; a rate of 1e300 is held at
    // 1000000000.
    QCOMPARE(mencoderProgressLine(qQNaN(), 1, -3, 1e300),
             QByteArray("Pos:   0.0s      1f ( 0%) 1000000000fps"));
    // percentOf caps at 100, gives 0 for a zero length or for NaN, and 2.5 of 10 is 25.
    QCOMPARE(percentOf(MaxClockSeconds, 1e-300), 100);
    QCOMPARE(percentOf(5, 0), 0);
    QCOMPARE(percentOf(qQNaN(), 10), 0);
    QCOMPARE(percentOf(2.5, 10), 25);
}

// The one line that says why FFmpeg failed, from its last messages as recorded.
void tst_AdapterOptions::failureCauses_data()
{
    // The captured lines and the one cause expected from them; an empty cause means no line says
    // why.
    QTest::addColumn<QList<QByteArray>>("output");
    QTest::addColumn<QString>("cause");

    const QString out = "/o/clip-1.rmvb";
    // clang-format off
    QTest::newRow("muxer refuses a packet")
        << lines("[rm @ 0x55b0d4a2c540] Muxing packets larger than 64 kB (311013) is not supported\n"
                 "av_interleaved_write_frame(): Not yet implemented in FFmpeg, patches welcome\n"
                 "video:304kB audio:2kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\n"
                 "Conversion failed!")
        << "rm: Muxing packets larger than 64 kB (311013) is not supported";
    // A long encoder message is cut after its first sentence.
    QTest::newRow("encoder refuses the frame size")
        << lines("[rv10 @ 0x5586c22ba000] Encoding frames with 8160 (>= 4096) macroblocks is not implemented. Update your FFmpeg version to the newest one from Git. If the problem still occurs, it means that your file has a feature which has not been implemented.\n"
                 "Error submitting video frame to the encoder\n"
                 "Conversion failed!")
        << "rv10: Encoding frames with 8160 (>= 4096) macroblocks is not implemented.";
    // The encoder's reason wins over the generic line saying the output stream could not be
    // opened.
    QTest::newRow("encoder cannot open")
        << lines("[rv10 @ 0x5586c22ba000] width and height must be a multiple of 16\n"
                 "Error initializing output stream 0:0 -- Error while opening encoder for output stream #0:0 - maybe incorrect parameters such as bit_rate, rate, width or height\n"
                 "Conversion failed!")
        << "rv10: width and height must be a multiple of 16";
    // The disk-full message names the partial file; the cause names the output the user asked for
    // instead.
    QTest::newRow("disk full")
        << lines("av_interleaved_write_frame(): No space left on device\n"
                 "    Last message repeated 3 times\n"
                 "Error writing trailer of file:/o/.clip-1.4242.part.rmvb: No space left on device\n"
                 "video:1239kB audio:1kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\n"
                 "Error closing file file:/o/.clip-1.4242.part.rmvb: No space left on device\n"
                 "Conversion failed!")
        << "cannot write /o/clip-1.rmvb: No space left on device";
    // The "file:" prefix is taken off, and the input's own error line wins over the demuxer's line
    // before it.
    QTest::newRow("corrupt input")
        << lines("[mov,mp4,m4a,3gp,3g2,mj2 @ 0x55cb662ff940] moov atom not found\n"
                 "file:/in/junk.mp4: Invalid data found when processing input")
        << "/in/junk.mp4: Invalid data found when processing input";
    QTest::newRow("input unreadable")
        << lines("file:/in/locked.mp4: Permission denied")
        << "/in/locked.mp4: Permission denied";
    // FFmpeg's "does not contain any stream" is replaced by a sentence saying what the output
    // lacked.
    QTest::newRow("no stream for the output")
        << lines("Output #0, mp3, to 'file:/o/.clip-1.4242.part.mp3':\n"
                 "Output file #0 does not contain any stream")
        << "the input has no stream this output can hold (no audio for an audio file, or no video and no audio)";
    // Only the leading "file:" is removed; a later colon in the name stays.
    QTest::newRow("a protocol-like file name is kept")
        << lines("[flv @ 0x55] Read FLV header error\n"
                 "file:/in/profile:x.flv: could not find codec parameters")
        << "/in/profile:x.flv: could not find codec parameters";
    QTest::newRow("nothing but generic lines")
        << lines("Stream mapping:\n  Stream #0:0 -> #0:0 (mpeg4 (native) -> rv10 (native))\n"
                 "frame=    1 fps=0.0 q=5.7 size=       1kB time=00:00:00.09 bitrate=  76.4kbits/s\n"
                 "Conversion failed!")
        << "";
    // clang-format on
}

void tst_AdapterOptions::failureCauses()
{
    QFETCH(QList<QByteArray>, output);
    QFETCH(QString, cause);

    // The partial path for process 4242, the same ".clip-1.4242.part.rmvb" that the recorded lines
    // name.
    const QString partial = PartialPathFor("/o/clip-1.rmvb", 4242);
    QCOMPARE(failureCause(output, partial, "/o/clip-1.rmvb"), cause);
}

// The length an output is held to, from FFmpeg's description of its input.
// What FFmpeg says it writes, and whether it says that writing failed, whatever its exit code.
void tst_AdapterOptions::outputDescription_data()
{
    // readOutputStreams counts only streams listed after an "Output" header, and isWriteError
    // flags lines that say writing failed.
    QTest::addColumn<QList<QByteArray>>("output");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("writeFailed");

    // clang-format off
    QTest::newRow("picture and sound, written")
        << lines("Input #0, flv, from 'file:/in/clip.flv':\n"
                 "  Stream #0:0: Video: flv1, yuv420p, 320x240, 25 fps\n"
                 "  Stream #0:1: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s\n"
                 "Stream mapping:\n"
                 "  Stream #0:0 -> #0:0 (flv1 (flv) -> mpeg4 (native))\n"
                 "Output #0, avi, to 'file:/o/.clip.4242.part.avi':\n"
                 "  Metadata:\n"
                 "    ISFT            : Lavf59.27.100\n"
                 "  Stream #0:0: Video: mpeg4 (FMP4 / 0x34504D46), yuv420p, 320x240, q=2-31, 200 kb/s\n"
                 "    Metadata:\n"
                 "      encoder         : Lavc59.37.100 mpeg4\n"
                 "  Stream #0:1(eng): Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, stereo, fltp\n"
                 "frame=   75 fps=0.0 q=3.5 Lsize=     210kB time=00:00:03.00 bitrate= 573.5kbits/s\n"
                 "video:160kB audio:47kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 1.4%")
        << true << true << false;
    // The input has video but the output only sound, so video is false; a write error at close
    // counts even with exit code 0.
    QTest::newRow("sound only, the disk full as the file closes (exit 0)")
        << lines("Input #0, flv, from 'file:/in/clip.flv':\n"
                 "  Stream #0:0: Video: flv1, yuv420p, 320x240, 25 fps\n"
                 "Output #0, mp3, to 'file:/o/.clip.4242.part.mp3':\n"
                 "  Stream #0:0: Audio: mp3, 48000 Hz, stereo, fltp, 320 kb/s\n"
                 "size=      48kB time=00:00:03.00 bitrate= 131.2kbits/s speed=68.1x\n"
                 "Error writing trailer of file:/o/.clip.4242.part.mp3: No space left on device\n"
                 "size=       8kB time=00:00:03.00 bitrate=  21.9kbits/s speed=68.1x\n"
                 "Error closing file file:/o/.clip.4242.part.mp3: No space left on device")
        << false << true << true;
    // A failed packet write counts as a write failure too.
    QTest::newRow("a packet not written")
        << lines("Output #0, mpeg, to 'file:/o/.clip.4242.part.mpg':\n"
                 "  Stream #0:0: Video: mpeg1video, yuv420p, 320x240, q=2-31, 600 kb/s\n"
                 "av_interleaved_write_frame(): No space left on device")
        << true << false << true;
    // Error words inside a quoted file name in a header are not a write error.
    QTest::newRow("error words in a file name are no error")
        << lines("Input #0, flv, from 'file:/in/Error closing file x.flv':\n"
                 "  Stream #0:0: Video: flv1, yuv420p, 320x240, 25 fps\n"
                 "Output #0, mp3, to 'file:/o/Error writing trailer of x.mp3':\n"
                 "  Stream #0:0: Audio: mp3, 48000 Hz, stereo, fltp, 320 kb/s")
        << false << true << false;
    // clang-format on
}

void tst_AdapterOptions::outputDescription()
{
    QFETCH(QList<QByteArray>, output);
    QFETCH(bool, video);
    QFETCH(bool, audio);
    QFETCH(bool, writeFailed);

    // The streams are gathered over all lines, and once any line is a write error the result stays
    // failed.
    OutputStreams streams;
    bool failed = false;
    for (const QByteArray &line : output) {
        readOutputStreams(streams, line);
        failed = failed || isWriteError(line);
    }
    QCOMPARE(streams.video, video);
    QCOMPARE(streams.audio, audio);
    QCOMPARE(failed, writeFailed);
}

// ffprobe's word on a finished file against what FFmpeg said it wrote.
void tst_AdapterOptions::outputVerdicts_data()
{
    // The probe's exit, its JSON and what FFmpeg said it wrote; the verdict is empty when the file
    // is accepted.
    QTest::addColumn<bool>("probed"); // ffprobe ended with 0
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("video");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("verdict");

    // Template JSON with both stream types; %1 is replaced by the duration each row wants.
    const QByteArray both
        = R"({"streams":[{"codec_type":"video"},{"codec_type":"audio"}],"format":{"duration":"%1"}})";
    const QByteArray sound
        = R"({"streams":[{"codec_type":"audio"}],"format":{"duration":"10.057143"}})";
    // clang-format off
    QTest::newRow("whole") << true << QByteArray(both).replace("%1", "10.080000") << true << 10.04 << "";
    QTest::newRow("a little longer") << true << QByteArray(both).replace("%1", "10.4") << true << 10.0 << "";
    // An expected length of 0.04 s accepts any length.
    QTest::newRow("short source, any length") << true << QByteArray(both).replace("%1", "0.9") << true << 0.04 << "";
    // With 0 seconds from FFmpeg no length is checked, and with no picture expected, sound alone
    // passes.
    QTest::newRow("no time from FFmpeg") << true << sound << false << 0.0 << "";
    // A failed probe gives "does not open" before anything else is looked at.
    QTest::newRow("does not open (no index)") << false << QByteArray() << true << 10.0 << "it does not open as media";
    // Far too short and far too long are both refused, each with the lengths shown to one decimal.
    QTest::newRow("cut short (MPEG)") << true << QByteArray(both).replace("%1", "2.290911") << true << 10.0 << "it lasts 2.3 s of 10.0 s";
    QTest::newRow("header never brought up to date (RealMedia)") << true << QByteArray(both).replace("%1", "3600.000000") << true << 10.0 << "it lasts 3600.0 s of 10.0 s";
    // A duration of N/A is a verdict of its own.
    QTest::newRow("length unknown (AVI)") << true << QByteArray(both).replace("\"%1\"", "\"N/A\"") << true << 10.0 << "its length is unknown";
    QTest::newRow("no picture") << true << sound << true << 10.0 << "it holds no picture";
    QTest::newRow("sound only, as written") << true << sound << false << 10.0 << "";
    // clang-format on
}

void tst_AdapterOptions::outputVerdicts()
{
    QFETCH(bool, probed);
    QFETCH(QByteArray, json);
    QFETCH(bool, video);
    QFETCH(double, seconds);
    QFETCH(QString, verdict);

    // The expectation is passed as {video, true, seconds}, with the middle field fixed to true in
    // every row.
    QCOMPARE(OutputCheck::verdict(probed, json, {video, true, seconds}), verdict);
}

void tst_AdapterOptions::inputLength_data()
{
    // readInputLength gathers over the header; expectedLength picks the length to expect;
    // endedShort compares the written length with it.
    QTest::addColumn<QList<QByteArray>>("header");
    QTest::addColumn<bool>("keepsVideo");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("written");
    QTest::addColumn<bool>("endsShort");
    QTest::addColumn<int>("audioStreams");

    // A 40 s mp4 with its Duration line only.
    const QByteArray mp4
        = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'file:/in/a.mp4':\n"
          "  Duration: 00:00:40.00, start: 0.000000, bitrate: 1085 kb/s\n"
          "  Stream #0:0[0x1](und): Video: h264 (avc1 / 0x31637661), yuv420p, 160x120\n"
          "Stream mapping:\n";
    // Stream DURATION tags give 20 s of video, 19.5 s of audio and 60 s of subtitle. The
    // container's 60 s and the output's 9 minutes do not count, and only one audio stream is
    // counted.
    const QByteArray mkv = "Input #0, matroska,webm, from 'file:/in/a.mkv':\n"
                           "  Duration: 00:01:00.00, start: 0.000000, bitrate: 2537 kb/s\n"
                           "  Stream #0:0: Video: h264 (Constrained Baseline), yuv420p, 640x360\n"
                           "    Metadata:\n"
                           "      DURATION        : 00:00:20.000000000\n"
                           "  Stream #0:1(eng): Audio: aac (LC), 48000 Hz, mono, fltp (default)\n"
                           "    Metadata:\n"
                           "      DURATION        : 00:00:19.500000000\n"
                           "  Stream #0:2: Subtitle: subrip\n"
                           "    Metadata:\n"
                           "      DURATION        : 00:01:00.000000000\n"
                           "Output #0, rm, to 'file:/o/.a.1.part.rm':\n"
                           "  Duration: 00:09:00.00\n";
    // Stage two reads the source beside its intermediate: the source's streams do not count.
    const QByteArray twoInputs = "Input #0, avi, from 'file:/w/tmp.mp4':\n"
                                 "  Duration: 00:00:10.00, start: 0.000000, bitrate: 900 kb/s\n"
                                 "  Stream #0:0: Video: mpeg4, yuv420p, 320x240\n"
                                 "  Stream #0:1: Audio: mp3, 44100 Hz, stereo, fltp\n"
                                 "  Stream #0:2: Audio: mp3, 44100 Hz, stereo, fltp\n"
                                 "Input #1, matroska,webm, from 'file:/in/a.mkv':\n"
                                 "  Duration: 00:00:30.00, start: 0.000000, bitrate: 900 kb/s\n"
                                 "  Stream #1:0: Audio: aac, 48000 Hz, mono, fltp (default)\n"
                                 "    Metadata:\n"
                                 "      DURATION        : 00:00:30.000000000\n";
    // A duration estimated from bitrate is not trusted, so the expected length is 0.
    const QByteArray estimated
        = "[mp3 @ 0x55] Estimating duration from bitrate, this may be inaccurate\n"
          "Input #0, mp3, from 'file:/in/a.mp3':\n"
          "  Duration: 00:00:40.00, start: 0.000000, bitrate: 128 kb/s\n";
    // clang-format off
    QTest::newRow("cut off at 16 s of 40") << QByteArray(mp4).split('\n') << true << 40.0 << 16.0 << true << 0;
    QTest::newRow("complete") << QByteArray(mp4).split('\n') << true << 40.0 << 39.96 << false << 0;
    QTest::newRow("1 s short of 40 is within max(1 s, 2 %)") << QByteArray(mp4).split('\n') << true << 40.0 << 39.0 << false << 0;
    // With video kept, the video's 20 s counts, not the late subtitle; without video it is the
    // audio's 19.5 s.
    QTest::newRow("late subtitle does not count") << QByteArray(mkv).split('\n') << true << 20.0 << 20.0 << false << 1;
    QTest::newRow("audio only: the audio's length") << QByteArray(mkv).split('\n') << false << 19.5 << 19.5 << false << 1;
    QTest::newRow("estimate: never short") << QByteArray(estimated).split('\n') << false << 0.0 << 3.0 << false << 0;
    // A one-frame source written as 0 s is still within 1 s.
    QTest::newRow("one frame") << lines("  Duration: 00:00:00.04, start: 0.000000") << true << 0.04 << 0.0 << false << 0;
    QTest::newRow("2 % of an hour") << lines("  Duration: 01:00:00.00, start: 0.000000") << true << 3600.0 << 3520.0 << true << 0;
    // Only input 0 counts: its 10 s and its two audio streams, not the source's 30 s.
    QTest::newRow("second input") << QByteArray(twoInputs).split('\n') << true << 10.0 << 10.0 << false << 2;
    // clang-format on
}

void tst_AdapterOptions::inputLength()
{
    QFETCH(QList<QByteArray>, header);
    QFETCH(bool, keepsVideo);
    QFETCH(double, expected);
    QFETCH(double, written);
    QFETCH(bool, endsShort);
    QFETCH(int, audioStreams);

    InputLength length;
    for (const QByteArray &line : std::as_const(header))
        readInputLength(length, line);
    QCOMPARE(expectedLength(length, keepsVideo), expected);
    QCOMPARE(endedShort(expectedLength(length, keepsVideo), written), endsShort);
    QCOMPARE(length.audioStreams, audioStreams);
}

// The hidden partial name beside the output fits wherever the output's name fits.
void tst_AdapterOptions::partialNames_data()
{
    // The output, the variant number and the exact partial path, where one is given.
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("partial"); // empty: only the length and the folder are checked

    const QString longAscii = QString(240, 'a');
    const QString longChinese = QString::fromUtf8("视频").repeated(40); // 240 bytes in UTF-8
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xAC").repeated(61); // 244 bytes
    // clang-format off
    QTest::newRow("plain") << "/o/clip-1.rmvb" << 1 << "/o/.clip-1.4242.part.rmvb";
    QTest::newRow("numbered variant") << "/o/clip-1.rmvb" << 3 << "/o/.clip-1.4242-3.part.rmvb";
    QTest::newRow("no extension") << "/o/clip" << 1 << "/o/.clip.4242.part";
    // Only the last dot after the last slash starts the extension, so the folder's dot and the
    // stem's inner dot stay in the stem.
    QTest::newRow("dots in the folder and the stem") << "/o.d/a.b.mp3" << 1 << "/o.d/.a.b.4242.part.mp3";
    // Names near the 255-byte limit must be shortened for the partial form to fit; these rows
    // check only the rules below.
    QTest::newRow("240 ASCII characters") << "/o/" + longAscii + ".mp4" << 1 << "";
    QTest::newRow("240 bytes of Chinese") << "/o/" + longChinese + ".mp4" << 1 << "";
    QTest::newRow("four-byte characters") << "/o/" + emoji + ".rmvb" << 12 << "";
    // A folder longer than 255 bytes is kept whole; only the name is shortened.
    QTest::newRow("a long folder is never cut") << "/" + QString(300, 'f') + "/" + longAscii + ".3gp" << 1 << "";
    // clang-format on
}

void tst_AdapterOptions::partialNames()
{
    QFETCH(QString, output);
    QFETCH(int, variant);
    QFETCH(QString, partial);

    const QString path = PartialPathFor(output, 4242, variant);
    if (!partial.isEmpty())
        QCOMPARE(path, partial);
    // Everything up to the last slash must be the same in the output and the partial path.
    const qsizetype slash = output.lastIndexOf('/');
    QCOMPARE(path.left(slash + 1), output.left(slash + 1));
    const QString name = path.mid(slash + 1);
    // The name must fit in 255 bytes in the file system's encoding.
    QVERIFY2(QFile::encodeName(name).size() <= 255, qPrintable(name));
    // Whole characters only: the name survives a round trip through UTF-8.
    QCOMPARE(QString::fromUtf8(name.toUtf8()), name);
    // Shortening must cut only between whole characters, leaving no half of a multi-byte
    // character.
    QVERIFY(!name.contains(QChar(QChar::ReplacementCharacter)));
    QVERIFY(name.startsWith('.'));
    // The extension is the output's part from its last dot, but only when that dot lies after the
    // last slash. "/o.d/a.b.mp3" gives ".mp3"; "/o/clip" gives none.
    QVERIFY(name.endsWith(".part"
                          + (output.contains('.') && output.lastIndexOf('.') > slash
                                 ? output.mid(output.lastIndexOf('.'))
                                 : QString())));
    // The process id and the variant survive any shortening.
    QVERIFY(name.contains(variant > 1 ? QString(".4242-%1.part").arg(variant) : ".4242.part"));
    // The name made must be accepted back as this output's partial.
    QVERIFY(IsPartialPathFor(path, output));
}

// Only a name of the partial form of that very output passes for its partial file.
void tst_AdapterOptions::partialForm_data()
{
    // Paths checked against the output /o/clip-1.rmvb.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isPartial");

    // clang-format off
    QTest::newRow("the form") << "/o/.clip-1.77.part.rmvb" << true;
    QTest::newRow("numbered variant") << "/o/.clip-1.77-2.part.rmvb" << true;
    QTest::newRow("the output itself") << "/o/clip-1.rmvb" << false;
    QTest::newRow("a file of the user's") << "/o/notes.txt" << false;
    QTest::newRow("another output's partial") << "/o/.clip-2.77.part.rmvb" << false;
    QTest::newRow("another type") << "/o/.clip-1.77.part.mp3" << false;
    QTest::newRow("another folder") << "/p/.clip-1.77.part.rmvb" << false;
    QTest::newRow("not hidden") << "/o/clip-1.77.part.rmvb" << false;
    // A leading zero and an explicit "-1" are refused, so each process and variant has exactly one
    // spelling.
    QTest::newRow("a leading zero") << "/o/.clip-1.077.part.rmvb" << false;
    QTest::newRow("variant 1 spelled out") << "/o/.clip-1.77-1.part.rmvb" << false;
    QTest::newRow("no process id") << "/o/.clip-1.part.rmvb" << false;
    // clang-format on
}

void tst_AdapterOptions::partialForm()
{
    QFETCH(QString, path);
    QFETCH(bool, isPartial);

    // Every row is checked against the same output.
    QCOMPARE(IsPartialPathFor(path, "/o/clip-1.rmvb"), isPartial);
}

// A leftover under the first name stays; the run's own file goes unless committed.
void tst_AdapterOptions::partialFile()
{
    QTemporaryDir dir;
    const QString output = dir.filePath("clip.mp4");
    // A file under variant 1's name, as another run could have left it.
    const QString stale = PartialPathFor(output, 4242);
    QFile leftover(stale);
    QVERIFY(leftover.open(QIODevice::WriteOnly));
    // Known contents, so it can be shown untouched at the end.
    leftover.write("someone else's");
    leftover.close();

    QString why;
    // Variant 1 is taken, so create must pick variant 2.
    const QString own = PartialPathFor(output, 4242, 2);
    {
        // create makes the file at once; its path is known before any data is written.
        PartialFile partial = PartialFile::create(output, 4242, &why);
        QCOMPARE(partial.path(), own);
        QVERIFY(QFile::exists(own));
        // After the move only holder removes the file, when the block ends, and partial is left
        // null.
        const PartialFile holder = std::move(partial); // one owner, one removal
        QVERIFY(partial.isNull());
    }
    // Without commit, the file was removed when its owner went away.
    QVERIFY(!QFile::exists(own));
    {
        // Variant 2 is free again, so the same path is chosen a second time.
        PartialFile partial = PartialFile::create(output, 4242, &why);
        QCOMPARE(partial.path(), own);
        partial.commit(); // as when the file has gone to its final name
    }
    // A committed file is kept when its owner goes away.
    QVERIFY(QFile::exists(own));
    QVERIFY(leftover.open(QIODevice::ReadOnly));
    QCOMPARE(leftover.readAll(), QByteArray("someone else's"));

    // A missing folder gives a null file, with the reason left in why.
    const PartialFile none = PartialFile::create(dir.filePath("missing/clip.mp4"), 4242, &why);
    QVERIFY(none.isNull());
    QVERIFY2(why.startsWith("cannot write in"), qPrintable(why));
}

// Whatever the pieces the output arrives in, the same lines come out, each bounded.
void tst_AdapterOptions::lineSplitting_data()
{
    // The output as one byte string and the lines that must come out.
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QList<QByteArray>>("expected"); // the unfinished last line included

    const qsizetype max = LineSplitter::MaxLineBytes;
    // clang-format off
    QTest::newRow("newlines") << QByteArray("a\nbc\n") << QList<QByteArray>{"a", "bc"};
    // CR alone ends a line, and CR followed by LF ends only one line.
    QTest::newRow("status lines end in CR")
        << QByteArray("frame=1\rframe=2\r\nend\n") << QList<QByteArray>{"frame=1", "frame=2", "end"};
    // Empty lines are dropped, and the unfinished "b" comes from finish.
    QTest::newRow("unfinished last line") << QByteArray("a\n\n\nb") << QList<QByteArray>{"a", "b"};
    // An overlong line keeps its first MaxLineBytes bytes and loses the rest up to its newline;
    // the next line is unaffected.
    QTest::newRow("overlong line keeps its head")
        << QByteArray(max, 'x') + "tail\nnext\n" << QList<QByteArray>{QByteArray(max, 'x'), "next"};
    // A line that never ends still comes out of finish at MaxLineBytes: "Error: " is 7 bytes, so
    // max - 7 x's follow it.
    QTest::newRow("a line that never ends")
        << "Error: " + QByteArray(3 * max, 'x') << QList<QByteArray>{"Error: " + QByteArray(max - 7, 'x')};
    // clang-format on
}

void tst_AdapterOptions::lineSplitting()
{
    QFETCH(QByteArray, output);
    QFETCH(QList<QByteArray>, expected);

    // The same output is fed whole, one byte at a time and in pieces of 1000 bytes, and must give
    // the same lines each time.
    for (const qsizetype piece : {output.size(), qsizetype(1), qsizetype(1000)}) {
        LineSplitter splitter;
        QList<QByteArray> got;
        // The last piece is cut to the bytes left, so the slice never runs past the end.
        for (qsizetype at = 0; at < output.size(); at += piece)
            got << splitter.feed(
                QByteArrayView(output).sliced(at, qMin(piece, output.size() - at)));
        // finish hands back the unfinished last line, if there is one.
        if (const QByteArray rest = splitter.finish(); !rest.isEmpty())
            got << rest;
        QCOMPARE(got, expected);
        // A second finish returns nothing, so finish leaves the splitter empty.
        QCOMPARE(splitter.finish(), QByteArray());
    }
}

// The adapter tests need no GUI, so they run under QCoreApplication.
QTEST_GUILESS_MAIN(tst_AdapterOptions)
#include "tst_adapteroptions.moc"
