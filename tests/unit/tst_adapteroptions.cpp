#include "adapterplan.h"
#include "ffmpegtext.h"

#include <QTest>

// How the adapters read their command lines and what they hand to FFmpeg, values that FFmpeg 5
// would refuse included.

namespace {

QStringList conv(const QString &lavc, const QString &ofps, const QString &output,
                 const QString &format = "yuv4mpeg")
{
    return {"/in/a.flv", "-oac",  "lavc", "-lavcopts", lavc,      "-ovc",    "lavc",
            "-lavcopts", "vcodec=mpeg1video:vbitrate=600:vpass=1", "-ofps", ofps, "-of",
            "lavf",      "-lavfopts", "format=" + format, "-o", output};
}

// True when the option is followed by the value somewhere in the list.
bool hasPair(const QStringList &options, const QString &option, const QString &value)
{
    for (qsizetype i = 0; i + 1 < options.size(); ++i)
        if (options[i] == option && options[i + 1] == value)
            return true;
    return false;
}

} // namespace

class tst_AdapterOptions : public QObject
{
    Q_OBJECT

private slots:
    void plans_data();
    void plans();
    void ffmpegArgumentsKeepPathsWhole();
    void progressText_data();
    void progressText();
    void mencoderLines();
};

void tst_AdapterOptions::plans_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("muxer");
    QTest::addColumn<QStringList>("pairs");   // option, value, option, value...
    QTest::addColumn<QStringList>("absent");  // options that must not be passed
    QTest::addColumn<int>("warnings");
    QTest::addColumn<QString>("error");       // part of the error; empty: valid

    const QStringList none;
    // clang-format off
    QTest::newRow("mpg: yuv4mpeg names no container, .mpg does")
        << "conv" << conv("acodec=mp2:abitrate=64", "24", "/o/a.mpg") << "mpeg"
        << QStringList{"-c:v", "mpeg1video", "-b:v", "600000", "-r", "24", "-c:a", "mp2", "-b:a", "64k", "-af", "aformat=sample_rates=32000|44100|48000"}
        << none << 0 << "";
    QTest::newRow("avi: extension decides")
        << "conv" << conv("acodec=mp2:abitrate=64", "24", "/o/a.avi") << "avi" << none << none << 0 << "";
    QTest::newRow("named container wins")
        << "conv" << conv("acodec=mp2:abitrate=64", "24", "/o/a.avi", "mpegts") << "mpegts" << none << none << 0 << "";
    QTest::newRow("mpeg-1 rate 29 -> 29.97")
        << "conv" << conv("acodec=mp2:abitrate=64", "29", "/o/a.mpg") << "mpeg" << QStringList{"-r", "30000/1001"} << none << 0 << "";
    QTest::newRow("mpeg-1 rate 15 -> 23.976")
        << "conv" << conv("acodec=mp2:abitrate=64", "15", "/o/a.mpg") << "mpeg" << QStringList{"-r", "24000/1001"} << none << 0 << "";
    QTest::newRow("empty rate -> 25 with a warning")
        << "conv" << conv("acodec=mp2:abitrate=64", "", "/o/a.mpg") << "mpeg" << QStringList{"-r", "25"} << none << 1 << "";
    QTest::newRow("mp2 bitrate 12.2 -> 32k")
        << "conv" << conv("acodec=mp2:abitrate=12.2", "24", "/o/a.mpg") << "mpeg" << QStringList{"-b:a", "32k"} << none << 1 << "";
    QTest::newRow("empty mp2 bitrate -> 224k")
        << "conv" << conv("acodec=mp2:abitrate=", "24", "/o/a.mpg") << "mpeg" << QStringList{"-b:a", "224k"} << none << 1 << "";
    QTest::newRow("intermediate: mpeg4 + mp3 in avi whatever the name")
        << "conv" << QStringList{"/in/a.flv", "-oac", "mp3lame", "-lameopts", "preset=320", "-ovc", "lavc", "-lavcopts", "vcodec=mpeg4:vbitrate=1200", "-of", "avi", "-o", "/w/tmp.mp4"}
        << "avi" << QStringList{"-c:v", "mpeg4", "-b:v", "1200000", "-c:a", "libmp3lame", "-b:a", "320k"} << QStringList{"-vf", "-r"} << 0 << "";
    QTest::newRow("lame preset empty -> 192k")
        << "conv" << QStringList{"/in/a.flv", "-oac", "mp3lame", "-lameopts", "preset=", "-ovc", "lavc", "-of", "avi", "-o", "/o/a.mp4"}
        << "avi" << QStringList{"-b:a", "192k"} << none << 1 << "";
    QTest::newRow("lame preset 12.2 -> 12k")
        << "conv" << QStringList{"/in/a.flv", "-oac", "mp3lame", "-lameopts", "preset=12.2", "-o", "/o/a.mp4"}
        << "avi" << QStringList{"-b:a", "12k"} << none << 0 << "";
    QTest::newRow("conv unknown option") << "conv" << QStringList{"/in/a.flv", "-vf", "scale", "-o", "/o/a.avi"} << "" << none << none << 0 << "unknown option -vf";
    QTest::newRow("conv option without value") << "conv" << QStringList{"/in/a.flv", "-o"} << "" << none << none << 0 << "needs a value";
    QTest::newRow("conv two inputs") << "conv" << QStringList{"/in/a.flv", "/in/b.flv", "-o", "/o/a.avi"} << "" << none << none << 0 << "more than one input";
    QTest::newRow("conv -ovc copy") << "conv" << QStringList{"/in/a.flv", "-ovc", "copy", "-o", "/o/a.avi"} << "" << none << none << 0 << "-ovc copy";
    QTest::newRow("conv -of rawvideo") << "conv" << QStringList{"/in/a.flv", "-of", "rawvideo", "-o", "/o/a.avi"} << "" << none << none << 0 << "-of rawvideo";

    QTest::newRow("rmvb fixed: rv10 padded to 16")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-y", "-vcodec", "rv10", "-b", "1200k", "-f", "rm", "-ab", "128k", "-ac", "2", "/o/a.rmvb"}
        << "rm" << QStringList{"-c:v", "rv10", "-b:v", "1200000", "-vf", "pad=ceil(iw/16)*16:ceil(ih/16)*16:(ow-iw)/2:(oh-ih)/2", "-b:a", "128k", "-ac", "2"}
        << QStringList{"-ar"} << 0 << "";
    QTest::newRow("rm sized: 718x404 -> 720x400, ac3 28000 Hz -> 32000")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-y", "-s", "718x404", "-vcodec", "rv10", "-b", "1200k", "-f", "rm", "-ar", "28000", "-ab", "320k", "-ac", "2", "/o/a.rm"}
        << "rm" << QStringList{"-vf", "scale=720:400", "-ar", "32000", "-b:a", "320k"} << none << 2 << "";
    QTest::newRow("rm sized: empty boxes fall back")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-y", "-s", "", "-vcodec", "rv10", "-b", "k", "-f", "rm", "-ar", "", "-ab", "k", "-ac", "0", "/o/a.rm"}
        << "rm" << QStringList{"-vf", "pad=ceil(iw/16)*16:ceil(ih/16)*16:(ow-iw)/2:(oh-ih)/2"} << QStringList{"-b:v", "-ar", "-b:a", "-ac"} << 5 << "";
    QTest::newRow("rm 12.2k audio -> ac3 32k")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-s", "320x240", "-vcodec", "rv10", "-f", "rm", "-ar", "12050", "-ab", "12.2k", "-ac", "1", "/o/a.rm"}
        << "rm" << QStringList{"-vf", "scale=320:240", "-ar", "32000", "-b:a", "32k", "-ac", "1"} << none << 2 << "";
    QTest::newRow("mov: h264 needs even sides")
        << "coder" << QStringList{"-i", "/w/tmp.mp4", "-y", "-s", "321x241", "-ac", "2", "-ar", "48000", "-ab", "128k", "/o/a.mov"}
        << "mov" << QStringList{"-vf", "scale=322:242", "-ar", "48000", "-b:a", "128k"} << none << 1 << "";
    QTest::newRow("mp4 phone: amr_nb goes through the 3gp muxer")
        << "coder2" << QStringList{"-i", "/w/tmp.mp4", "-y", "-s", "320x240", "-vcodec", "mpeg4", "-acodec", "amr_nb", "-ac", "1", "-ar", "8000", "-ab", "12.2k", "/o/a.mp4"}
        << "3gp" << QStringList{"-c:v", "mpeg4", "-vf", "scale=320:240", "-c:a", "amr_nb", "-ar", "8000", "-b:a", "12200", "-ac", "1"} << none << 0 << "";
    QTest::newRow("amr_nb: stereo and 44100 forced to mono 8000")
        << "coder2" << QStringList{"-i", "/w/tmp.mp4", "-acodec", "amr_nb", "-ac", "2", "-ar", "44100", "/o/a.3gp"}
        << "3gp" << QStringList{"-ar", "8000", "-ac", "1"} << none << 2 << "";
    QTest::newRow("mp3: 28000 Hz -> 24000, channel count 0 left to the source")
        << "coder" << QStringList{"-i", "/in/a.flv", "-y", "-vn", "-ar", "28000", "-ab", "320k", "-ac", "0", "/o/a.mp3"}
        << "mp3" << QStringList{"-ar", "24000", "-b:a", "320k"} << QStringList{"-ac", "-vf"} << 2 << "";
    QTest::newRow("coder unknown option") << "coder" << QStringList{"-i", "/in/a.flv", "-map", "0", "/o/a.mp3"} << "" << none << none << 0 << "unknown option -map";
    QTest::newRow("coder no output") << "coder" << QStringList{"-i", "/in/a.flv", "-y"} << "" << none << none << 0 << "no output";
    QTest::newRow("coder no input") << "coder" << QStringList{"/o/a.mp3"} << "" << none << none << 0 << "no input";
    QTest::newRow("coder two outputs") << "coder" << QStringList{"-i", "/in/a.flv", "/o/a.mp3", "/o/b.mp3"} << "" << none << none << 0 << "more than one output";
    // clang-format on
}

void tst_AdapterOptions::plans()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(QString, muxer);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, absent);
    QFETCH(int, warnings);
    QFETCH(QString, error);

    const AdapterPlan plan = tool == "conv" ? planConv(arguments) : planCoder(arguments);
    if (!error.isEmpty()) {
        QVERIFY2(plan.error.contains(error), qPrintable(plan.error));
        return;
    }
    QVERIFY2(plan.isValid(), qPrintable(plan.error));
    QCOMPARE(plan.muxer, muxer);
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        QVERIFY2(hasPair(plan.outputOptions, pairs[i], pairs[i + 1]),
                 qPrintable(pairs[i] + " " + pairs[i + 1] + " not in " + plan.outputOptions.join(' ')));
    for (const QString &option : absent)
        QVERIFY2(!plan.outputOptions.contains(option), qPrintable(plan.outputOptions.join(' ')));
    QCOMPARE(plan.warnings.size(), warnings);
}

void tst_AdapterOptions::ffmpegArgumentsKeepPathsWhole()
{
    const QString input = "/in/-a b 'c' \"d\" 视频.flv";
    const AdapterPlan plan = planCoder({"-i", input, "-y", "-vn", "/o/-x.mp3"});
    const QStringList args = ffmpegArguments(plan, "/o/.-x.AbCdEf.part.mp3");
    QCOMPARE(args.mid(0, 2), (QStringList{"-nostdin", "-hide_banner"}));
    QCOMPARE(args.at(args.indexOf("-i") + 1), "file:" + input);
    QCOMPARE(args.last(), QString("file:/o/.-x.AbCdEf.part.mp3"));
    QCOMPARE(args.at(args.size() - 2), QString("mp3"));
}

// FFmpeg's lines as the coders pass them on (time= in seconds) and as conv reads them.
void tst_AdapterOptions::progressText_data()
{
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
    QTest::newRow("audio status")
        << QByteArray("size=      27kB time=00:00:03.10 bitrate=  70.8kbits/s speed= 132x")
        << QByteArray("size=      27kB time=3.10 bitrate=  70.8kbits/s speed= 132x") << 3.1 << qint64(0) << -1.0;
    QTest::newRow("negative start time")
        << QByteArray("frame=    2 fps=0.0 q=4.5 size=  10kB time=-00:00:00.03 bitrate=N/A")
        << QByteArray("frame=    2 fps=0.0 q=4.5 size=  10kB time=0.00 bitrate=N/A") << 0.0 << qint64(2) << -1.0;
    QTest::newRow("time N/A")
        << QByteArray("size=N/A time=N/A bitrate=N/A") << QByteArray("size=N/A time=N/A bitrate=N/A") << -1.0 << qint64(0) << -1.0;
    QTest::newRow("duration header")
        << QByteArray("  Duration: 01:03:25.30, start: 0.000000, bitrate: 942 kb/s")
        << QByteArray("  Duration: 01:03:25.30, start: 0.000000, bitrate: 942 kb/s") << -1.0 << qint64(0) << 3805.3;
    QTest::newRow("duration N/A")
        << QByteArray("  Duration: N/A, start: 0.000000") << QByteArray("  Duration: N/A, start: 0.000000") << -1.0 << qint64(0) << -1.0;
    QTest::newRow("metadata is no time")
        << QByteArray("    creation_time   : 2020-01-01T00:00:00.000000Z") << QByteArray("    creation_time   : 2020-01-01T00:00:00.000000Z") << -1.0 << qint64(0) << -1.0;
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
    QCOMPARE(stats.has_value(), seconds >= 0);
    if (stats) {
        QCOMPARE(stats->seconds, seconds);
        QCOMPARE(stats->frame, frame);
    }
    const std::optional<double> length = durationOfLine(line);
    QCOMPARE(length.has_value(), duration >= 0);
    if (length)
        QVERIFY(qAbs(*length - duration) < 1e-6);
}

// The percentage sits where the program looks: "(" then 3 characters or, at 100, 4, then ")".
void tst_AdapterOptions::mencoderLines()
{
    QCOMPARE(mencoderProgressLine(10, 250, 5, 30), QByteArray("Pos:  10.0s    250f ( 5%)  30fps"));
    QCOMPARE(mencoderProgressLine(1234.56, 30864, 45, 29.6),
             QByteArray("Pos:1234.6s  30864f (45%)  30fps"));
    QCOMPARE(mencoderProgressLine(3, 75, 100, 0), QByteArray("Pos:   3.0s     75f (100%)   0fps"));
}

QTEST_GUILESS_MAIN(tst_AdapterOptions)
#include "tst_adapteroptions.moc"
