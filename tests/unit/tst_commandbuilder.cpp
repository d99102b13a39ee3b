/*
 * Checks the encoder commands built from conversion settings for one-stage and two-stage formats,
 * on a Windows and a POSIX layout. For two-stage formats, BuildStageOneCommand writes a fixed
 * intermediate file that BuildStageTwoCommand then reads and encodes; otherwise stage one encodes
 * straight to the output. Each returns an EncoderCommand with a program, an argument list, an
 * output path, and the indexes of path arguments used when rendering text. Output names come from
 * the source base name plus the clock, or from the source name alone. They are numbered through a
 * PathTaken callback and trimmed to a 255-byte limit.
 */
#include "convert/commandbuilder.h"

#include <QTest>

// Registering these types lets them be QTest data columns read back with QFETCH.
Q_DECLARE_METATYPE(Layout)
Q_DECLARE_METATYPE(ConversionSettings)

namespace {

// Fixed clock times; the expected names show them as 9530 and 1459, with hour, minute and second
// each written without leading zeros.
const QTime at090530(9, 5, 30);
const QTime at140509(14, 5, 9);

// Starts from the preset that selectFormat fills for the format and sets only the output folder.
// Rows then overwrite single fields to see which of them reach the command.
ConversionSettings presetSettings(OutputFormat format, const QString &outputFolder)
{
    ConversionSettings settings;
    settings.selectFormat(format);
    settings.outputFolder = outputFolder;
    return settings;
}

} // namespace

class tst_CommandBuilder : public QObject {
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();
    void stageOne_data();
    void stageOne();
    void stageTwo_data();
    void stageTwo();
    void encoderProcessNames();
    void pathFunctions_data();
    void pathFunctions();
    void timeParts_data();
    void timeParts();
    void rootProgramFolder();
    void collisions();
    void sourceNames_data();
    void sourceNames();
    void textRendering();
};

// The two examples of the command tables, on both layouts.
void tst_CommandBuilder::workedExamples_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("outFolder");
    QTest::addColumn<QString>("mpgText");
    QTest::addColumn<QString>("rmvbText");

    // The input's base name stops at its first dot, so party.2019.flv gives party, followed by
    // -9530 from 09:05:30. In the expected text the program and the intermediate path are bare,
    // while the input and output paths are quoted.
    QTest::newRow("windows")
        << Layout::windows("D:\\conv") << "E:\\clips\\party.2019.flv"
        << "E:\\out\\"
        << "D:\\conv\\data\\conv.exe \"E:\\clips\\party.2019.flv\" -oac lavc -lavcopts "
           "acodec=mp2:abitrate=64 -ovc lavc -lavcopts vcodec=mpeg1video:vbitrate=600:vpass=1 "
           "-ofps 24 -of lavf -lavfopts format=yuv4mpeg -o \"E:\\out\\party-9530.mpg\""
        << "D:\\conv\\data\\coder.exe -i c:\\tmp\\tmp.mp4 -y -s 320x240 -vcodec rv10 -b 1200k "
           "-f rm -ar 44100 -ab 320k -ac 2 \"E:\\out\\party-1459.rmvb\"";
    // posix takes a program folder and a work folder; the intermediate then lives in the work
    // folder, and tool names have no .exe.
    QTest::newRow("linux")
        << Layout::posix("/opt/conv", "/home/u/.cache/velkarin/work") << "/clips/party.2019.flv"
        << "/out/"
        << "/opt/conv/data/conv \"/clips/party.2019.flv\" -oac lavc -lavcopts "
           "acodec=mp2:abitrate=64 -ovc lavc -lavcopts vcodec=mpeg1video:vbitrate=600:vpass=1 "
           "-ofps 24 -of lavf -lavfopts format=yuv4mpeg -o \"/out/party-9530.mpg\""
        << "/opt/conv/data/coder -i /home/u/.cache/velkarin/work/tmp.mp4 -y -s 320x240 -vcodec "
           "rv10 -b 1200k -f rm -ar 44100 -ab 320k -ac 2 \"/out/party-1459.rmvb\"";
}

void tst_CommandBuilder::workedExamples()
{
    QFETCH(Layout, layout);
    QFETCH(QString, input);
    QFETCH(QString, outFolder);
    QFETCH(QString, mpgText);
    QFETCH(QString, rmvbText);

    const EncoderCommand mpg = BuildStageOneCommand(presetSettings(OutputFormat::Mpg, outFolder),
                                                    input, at090530, layout);
    // toolPath puts each tool in the data folder under the program folder.
    QCOMPARE(mpg.program, layout.toolPath("conv"));
    QCOMPARE(
        mpg.arguments,
        QStringList({input, "-oac", "lavc", "-lavcopts", "acodec=mp2:abitrate=64", "-ovc", "lavc",
                     "-lavcopts", "vcodec=mpeg1video:vbitrate=600:vpass=1", "-ofps", "24", "-of",
                     "lavf", "-lavfopts", "format=yuv4mpeg", "-o", outFolder + "party-9530.mpg"}));
    QCOMPARE(mpg.outputPath, outFolder + "party-9530.mpg");
    QCOMPARE(mpg.toText(), mpgText);

    // Stage two reads the intermediate and takes only its output name from the source. Setting a
    // frame size makes the rm encoding use the settings' size and audio values instead of its
    // fixed ones, as the stageTwo rows show.
    ConversionSettings rmvb = presetSettings(OutputFormat::Rmvb, outFolder);
    rmvb.frameSize = "320x240";
    // A source with a single dot gives the same base name, party, as the stage-one input.
    const QString head = layout.separator == '\\' ? "E:\\clips\\party.flv" : "/clips/party.flv";
    const EncoderCommand two = BuildStageTwoCommand(rmvb, head, at140509, layout);
    QCOMPARE(two.program, layout.toolPath("coder"));
    QCOMPARE(two.arguments,
             QStringList({"-i", layout.intermediatePath(), "-y", "-s", "320x240", "-vcodec", "rv10",
                          "-b", "1200k", "-f", "rm", "-ar", "44100", "-ab", "320k", "-ac", "2",
                          outFolder + "party-1459.rmvb"}));
    QCOMPARE(two.toText(), rmvbText);
}

// Stage one on the Windows layout, arguments after the input path.
void tst_CommandBuilder::stageOne_data()
{
    QTest::addColumn<ConversionSettings>("settings");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    // For every two-stage format, stage one writes this intermediate with fixed mpeg4 and mp3lame
    // options.
    const QStringList intermediate{"E:\\in\\a.flv",
                                   "-oac",
                                   "mp3lame",
                                   "-lameopts",
                                   "preset=320",
                                   "-ovc",
                                   "lavc",
                                   "-lavcopts",
                                   "vcodec=mpeg4:vbitrate=1200",
                                   "-of",
                                   "avi",
                                   "-o",
                                   "c:\\tmp\\tmp.mp4"};
    // Two-stage formats ignore the boxes entirely.
    for (OutputFormat f : {OutputFormat::Rmvb, OutputFormat::Rm, OutputFormat::Mov,
                           OutputFormat::Mp4Phone, OutputFormat::Phone3gp}) {
        // The typed variant changes the video bitrate, empties the audio bitrate and picks channel
        // index 0, yet its arguments must equal the preset's.
        ConversionSettings typed = presetSettings(f, "E:\\out\\");
        typed.videoBitrate = "700";
        typed.audioBitrate = "";
        typed.channelIndex = 0;
        QTest::addRow("%s preset", qPrintable(FormatItemText(f)))
            << presetSettings(f, "E:\\out\\") << "D:\\conv\\data\\conv.exe" << intermediate;
        QTest::addRow("%s typed", qPrintable(FormatItemText(f)))
            << typed << "D:\\conv\\data\\conv.exe" << intermediate;
    }

    // Mpg and Avi share these arguments; only the audio bitrate, video bitrate, frame rate and
    // output path vary.
    const auto mpgArgs
        = [](const QString &ab, const QString &vb, const QString &fps, const QString &out) {
              return QStringList{"E:\\in\\a.flv",
                                 "-oac",
                                 "lavc",
                                 "-lavcopts",
                                 "acodec=mp2:abitrate=" + ab,
                                 "-ovc",
                                 "lavc",
                                 "-lavcopts",
                                 "vcodec=mpeg1video:vbitrate=" + vb + ":vpass=1",
                                 "-ofps",
                                 fps,
                                 "-of",
                                 "lavf",
                                 "-lavfopts",
                                 "format=yuv4mpeg",
                                 "-o",
                                 out};
          };
    // Avi keeps the mpeg1video options with the typed 700, and an empty frame rate is passed as an
    // empty argument after -ofps rather than dropped.
    ConversionSettings avi = presetSettings(OutputFormat::Avi, "E:\\out\\");
    avi.videoBitrate = "700";
    avi.frameRate = "";
    QTest::newRow("Mpg preset") << presetSettings(OutputFormat::Mpg, "E:\\out\\")
                                << "D:\\conv\\data\\conv.exe"
                                << mpgArgs("64", "600", "24", "E:\\out\\a-9530.mpg");
    QTest::newRow("Avi typed 700, empty fps")
        << avi << "D:\\conv\\data\\conv.exe" << mpgArgs("64", "700", "", "E:\\out\\a-9530.avi");

    // Mp4Hd is one-stage: it uses the intermediate's mpeg4 options, but the typed audio bitrate
    // becomes the lame preset and the output is the real file.
    ConversionSettings hd = presetSettings(OutputFormat::Mp4Hd, "E:\\out\\");
    hd.audioBitrate = "128";
    QTest::newRow("Mp4Hd") << hd << "D:\\conv\\data\\conv.exe"
                           << QStringList{"E:\\in\\a.flv",
                                          "-oac",
                                          "mp3lame",
                                          "-lameopts",
                                          "preset=128",
                                          "-ovc",
                                          "lavc",
                                          "-lavcopts",
                                          "vcodec=mpeg4:vbitrate=1200",
                                          "-of",
                                          "avi",
                                          "-o",
                                          "E:\\out\\a-9530.mp4"};

    // Mp3 runs coder in one stage and drops video with -vn. The bitrate gets a k suffix and the
    // channel count is channelIndex + 1, so 0 gives 1 and -1 gives 0.
    const auto mp3Args = [](const QString &rate, const QString &ab, const QString &count) {
        return QStringList{
            "-i",  "E:\\in\\a.flv",      "-y", "-vn", "-ar", rate, "-ab", ab + "k", "-ac",
            count, "E:\\out\\a-9530.mp3"};
    };
    ConversionSettings mono = presetSettings(OutputFormat::Mp3, "E:\\out\\");
    mono.channelIndex = 0;
    mono.audioBitrate = "12.2";
    ConversionSettings none = presetSettings(OutputFormat::Mp3, "E:\\out\\");
    none.channelIndex = -1;
    // An empty sample rate stays an empty argument after -ar.
    none.sampleRate = "";
    QTest::newRow("Mp3 preset") << presetSettings(OutputFormat::Mp3, "E:\\out\\")
                                << "D:\\conv\\data\\coder.exe" << mp3Args("48000", "320", "2");
    QTest::newRow("Mp3 mono") << mono << "D:\\conv\\data\\coder.exe"
                              << mp3Args("48000", "12.2", "1");
    QTest::newRow("Mp3 no channel, empty rate")
        << none << "D:\\conv\\data\\coder.exe" << mp3Args("", "320", "0");
}

void tst_CommandBuilder::stageOne()
{
    QFETCH(ConversionSettings, settings);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    // Every row shares the input, clock and Windows layout, so only the settings vary; the output
    // path must also be the last argument.
    const EncoderCommand command
        = BuildStageOneCommand(settings, "E:\\in\\a.flv", at090530, Layout::windows("D:\\conv"));
    QCOMPARE(command.program, program);
    QCOMPARE(command.arguments, arguments);
    QCOMPARE(command.outputPath, arguments.last());
}

void tst_CommandBuilder::stageTwo_data()
{
    QTest::addColumn<ConversionSettings>("settings");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // after "-i c:\tmp\tmp.mp4 -y"

    const QString coder = "D:\\conv\\data\\coder.exe";
    const QString coder2 = "D:\\conv\\data\\coder2.exe";
    // With no frame size, Rm and Rmvb use fixed values: 1200k video, 128k audio, two channels and
    // no -ar.
    const QStringList fixedRm{"-vcodec", "rv10", "-b",   "1200k", "-f",
                              "rm",      "-ab",  "128k", "-ac",   "2"};
    QTest::newRow("Rmvb fixed") << presetSettings(OutputFormat::Rmvb, "E:\\out\\") << coder
                                << fixedRm + QStringList{"E:\\out\\a-1459.rmvb"};
    QTest::newRow("Rm fixed") << presetSettings(OutputFormat::Rm, "E:\\out\\") << coder
                              << fixedRm + QStringList{"E:\\out\\a-1459.rm"};

    // Once a frame size is set, -s comes first and the settings' values are used. 700 becomes
    // 700k, the preset's 44100 and 320k appear, and channel index 0 gives one channel.
    ConversionSettings rmMono = presetSettings(OutputFormat::Rm, "E:\\out\\");
    rmMono.frameSize = "640x480";
    rmMono.videoBitrate = "700";
    rmMono.channelIndex = 0;
    QTest::newRow("Rm sized mono")
        << rmMono << coder
        << QStringList{"-s",   "640x480", "-vcodec", "rv10", "-b",
                       "700k", "-f",      "rm",      "-ar",  "44100",
                       "-ab",  "320k",    "-ac",     "1",    "E:\\out\\a-1459.rm"};

    // Mov always ends with two channels, 48000 and 128k. A frame size only adds -s, so the typed
    // rate, bitrate and channel are ignored.
    const QStringList movTail{"-ac", "2", "-ar", "48000", "-ab", "128k"};
    ConversionSettings movSized = presetSettings(OutputFormat::Mov, "E:\\out\\");
    movSized.frameSize = "320x180";
    movSized.sampleRate = "8000";
    movSized.audioBitrate = "32";
    movSized.channelIndex = 0;
    QTest::newRow("Mov fixed") << presetSettings(OutputFormat::Mov, "E:\\out\\") << coder
                               << movTail + QStringList{"E:\\out\\a-1459.mov"};
    QTest::newRow("Mov sized keeps 48000 and 128k")
        << movSized << coder
        << QStringList{"-s", "320x180"} + movTail + QStringList{"E:\\out\\a-1459.mov"};

    // Both phone formats run coder2 with mono amr_nb audio at 8000 and 12.2k; only size and
    // extension differ.
    const auto phone = [](const QString &size, const QString &out) {
        return QStringList{"-s", size,  "-vcodec", "mpeg4", "-acodec", "amr_nb", "-ac",
                           "1",  "-ar", "8000",    "-ab",   "12.2k",   out};
    };
    // This frame size text is not passed on, so the size stays 320x240.
    ConversionSettings phoneOriginal = presetSettings(OutputFormat::Mp4Phone, "E:\\out\\");
    phoneOriginal.frameSize = "原始大小";
    ConversionSettings gpSized = presetSettings(OutputFormat::Phone3gp, "E:\\out\\");
    gpSized.frameSize = "640x480";
    QTest::newRow("Mp4Phone original still 320x240")
        << phoneOriginal << coder2 << phone("320x240", "E:\\out\\a-1459.mp4");
    QTest::newRow("Phone3gp sized") << gpSized << coder2 << phone("640x480", "E:\\out\\a-1459.3gp");
}

void tst_CommandBuilder::stageTwo()
{
    QFETCH(ConversionSettings, settings);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);

    const EncoderCommand command
        = BuildStageTwoCommand(settings, "E:\\in\\a.flv", at140509, Layout::windows("D:\\conv"));
    QCOMPARE(command.program, program);
    QCOMPARE(command.arguments, QStringList({"-i", "c:\\tmp\\tmp.mp4", "-y"}) + arguments);
    // Only the output path, the last argument, is listed as a path. That is why the intermediate
    // after -i appears bare in the rendered text.
    QCOMPARE(command.pathArguments, QList<int>{int(command.arguments.size()) - 1});
}

void tst_CommandBuilder::encoderProcessNames()
{
    const Layout win = Layout::windows("D:\\conv");
    const Layout lin = Layout::posix("/opt/v", "/w");
    // One-stage formats have no second stage: no process name and an empty command.
    for (OutputFormat f : {OutputFormat::Mpg, OutputFormat::Avi, OutputFormat::Mp4Hd}) {
        QCOMPARE(EncoderProcessName(f, 1, win), "conv.exe");
        QCOMPARE(EncoderProcessName(f, 2, win), QString());
        QVERIFY(BuildStageTwoCommand(presetSettings(f, "E:\\"), "a", at140509, win).isEmpty());
    }
    // The process name follows the layout, with .exe only on Windows.
    QCOMPARE(EncoderProcessName(OutputFormat::Mp3, 1, win), "coder.exe");
    QCOMPARE(EncoderProcessName(OutputFormat::Rm, 2, win), "coder.exe");
    QCOMPARE(EncoderProcessName(OutputFormat::Mov, 2, lin), "coder");
    QCOMPARE(EncoderProcessName(OutputFormat::Mp4Phone, 2, win), "coder2.exe");
    QCOMPARE(EncoderProcessName(OutputFormat::Phone3gp, 2, lin), "coder2");
}

// FileNameOf keeps what follows the last separator, and BaseNameOf cuts that at its first dot, so
// b.c.d.avi gives b. A dot in a folder name does not count, and a trailing separator gives empty
// names.
void tst_CommandBuilder::pathFunctions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("baseName");

    QTest::newRow("several dots") << "C:\\a\\b.c.d.avi"
                                  << "b.c.d.avi"
                                  << "b";
    QTest::newRow("no dot") << "C:\\a\\clip"
                            << "clip"
                            << "clip";
    QTest::newRow("no separator") << "x.flv"
                                  << "x.flv"
                                  << "x";
    QTest::newRow("ends in separator") << "C:\\a\\"
                                       << ""
                                       << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("dot in folder only") << "C:\\v.1\\clip"
                                        << "clip"
                                        << "clip";
}

void tst_CommandBuilder::pathFunctions()
{
    QFETCH(QString, path);
    QFETCH(QString, fileName);
    QFETCH(QString, baseName);
    QCOMPARE(FileNameOf(path, '\\'), fileName);
    QCOMPARE(BaseNameOf(path, '\\'), baseName);
    // Repeating the row with / checks that BaseNameOf splits on the separator it is given.
    QString unixPath = path;
    unixPath.replace('\\', '/');
    QCOMPARE(BaseNameOf(unixPath, '/'), baseName);
}

void tst_CommandBuilder::timeParts_data()
{
    // Hour, minute and second are joined unpadded: 10:50:07 gives 10507, while 10:05:07 gives
    // 1057.
    QTest::addColumn<QTime>("clock");
    QTest::addColumn<QString>("expected");
    QTest::newRow("09:05:30") << QTime(9, 5, 30) << "E:\\out\\party-9530.mpg";
    QTest::newRow("10:05:07") << QTime(10, 5, 7) << "E:\\out\\party-1057.mpg";
    QTest::newRow("10:50:07") << QTime(10, 50, 7) << "E:\\out\\party-10507.mpg";
    QTest::newRow("23:59:07") << QTime(23, 59, 7) << "E:\\out\\party-23597.mpg";
    QTest::newRow("00:00:00") << QTime(0, 0, 0) << "E:\\out\\party-000.mpg";
}

void tst_CommandBuilder::timeParts()
{
    QFETCH(QTime, clock);
    QFETCH(QString, expected);
    // replace changes expected in place, so it must come after this comparison.
    QCOMPARE(MakeOutputPath("E:\\out\\", "E:\\clips\\party.2019.flv", ".mpg", clock, '\\'),
             expected);
    // A path ending in the separator has an empty base name: the name begins with "-".
    QCOMPARE(MakeOutputPath("E:\\out\\", "E:\\clips\\", ".mpg", clock, '\\'),
             expected.replace("party", ""));
}

void tst_CommandBuilder::rootProgramFolder()
{
    const Layout root = Layout::windows("C:\\");
    QCOMPARE(root.toolPath("conv"), "C:\\\\data\\conv.exe");
    QCOMPARE(root.location(Location::DefaultOutput), "C:\\\\output");
    const EncoderCommand command = BuildStageOneCommand(
        presetSettings(OutputFormat::Mp3, "E:\\out\\"), "E:\\a.flv", at090530, root);
    QCOMPARE(command.program, "C:\\\\data\\coder.exe");
}

// Two outputs that would share a name get -2, -3, ... before the extension instead.
void tst_CommandBuilder::collisions()
{
    // The list stands for existing files; appending each result lets the next call see it as
    // taken.
    QStringList taken{"/out/party-9530.mpg"};
    const PathTaken isTaken = [&taken](const QString &p) { return taken.contains(p); };
    const Layout layout = Layout::posix("/opt/v", "/w");
    const ConversionSettings mpg = presetSettings(OutputFormat::Mpg, "/out/");

    // The plain name is already taken, so -2 goes before the extension, and the argument list
    // carries the same path.
    EncoderCommand first = BuildStageOneCommand(mpg, "/a/party.flv", at090530, layout, isTaken);
    QCOMPARE(first.outputPath, "/out/party-9530-2.mpg");
    QCOMPARE(first.arguments.last(), first.outputPath);
    taken << first.outputPath;
    // party.x.flv also has base name party, so with both names taken it gets -3.
    QCOMPARE(BuildStageOneCommand(mpg, "/b/party.x.flv", at090530, layout, isTaken).outputPath,
             "/out/party-9530-3.mpg");
    // Another clock time gives a free name and no number.
    QCOMPARE(BuildStageOneCommand(mpg, "/b/party.flv", at140509, layout, isTaken).outputPath,
             "/out/party-1459.mpg");

    ConversionSettings rmvb = presetSettings(OutputFormat::Rmvb, "/out/");
    taken << "/out/party-1459.rmvb";
    QCOMPARE(BuildStageTwoCommand(rmvb, "/a/party.flv", at140509, layout, isTaken).outputPath,
             "/out/party-1459-2.rmvb");
    // The intermediate is the same file for every two-stage file, never renamed.
    QCOMPARE(BuildStageOneCommand(rmvb, "/a/party.flv", at140509, layout, isTaken).outputPath,
             "/w/tmp.mp4");

    // A name over the limit of 255 bytes loses the end of its base name, before the time; so
    // does the numbered name of a second such output.
    const QString input = "/a/" + QString(250, 'a') + ".flv";
    // 250 a's plus -9530.mpg would take 259 bytes; trimming the base name to 246 gives exactly
    // 255. The numbered name is two bytes longer, so its base drops to 244.
    const QString fitted = "/out/" + QString(246, 'a') + "-9530.mpg";
    QCOMPARE(BuildStageOneCommand(mpg, input, at090530, layout, isTaken).outputPath, fitted);
    taken << fitted;
    QCOMPARE(BuildStageOneCommand(mpg, input, at090530, layout, isTaken).outputPath,
             "/out/" + QString(244, 'a') + "-9530-2.mpg");
}

// Named after the source alone: its name up to its last dot, then " (2)", " (3)"... while a
// name is taken, in every stage and whatever the clock.
void tst_CommandBuilder::sourceNames_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("output");

    QTest::newRow("free") << int(OutputFormat::Mpg) << "/a/clip.flv" << QStringList{}
                          << "/out/clip.mpg";
    // Names are tried in turn: with the plain and (2) names taken, the result is (3).
    QTest::newRow("taken twice") << int(OutputFormat::Mp4Phone) << "/a/clip.flv"
                                 << QStringList{"/out/clip.mp4", "/out/clip (2).mp4"}
                                 << "/out/clip (3).mp4";
    // Source naming cuts at the last dot, unlike BaseNameOf, so party-2019.v2 is kept whole.
    QTest::newRow("dots and dashes kept")
        << int(OutputFormat::Mp3) << "/a/party-2019.v2.flv" << QStringList{"/out/party-2019.v2.mp3"}
        << "/out/party-2019.v2 (2).mp3";
    // An input already in the output folder under that name counts as taken like any other file.
    QTest::newRow("the source itself") << int(OutputFormat::Mov) << "/out/clip.mov"
                                       << QStringList{"/out/clip.mov"} << "/out/clip (2).mov";
    QTest::newRow("no dot") << int(OutputFormat::Avi) << "/a/clip" << QStringList{}
                            << "/out/clip.avi";
    // 260 a's and .mpg need 264 bytes, trimmed to 251 for 255. The numbered name needs four more
    // bytes for the space and (2), so it keeps 247.
    QTest::newRow("over the limit, taken")
        << int(OutputFormat::Mpg) << "/a/" + QString(260, 'a') + ".flv"
        << QStringList{"/out/" + QString(251, 'a') + ".mpg"}
        << "/out/" + QString(247, 'a') + " (2).mpg";
}

void tst_CommandBuilder::sourceNames()
{
    QFETCH(int, format);
    QFETCH(QString, input);
    QFETCH(QStringList, taken);
    QFETCH(QString, output);

    const PathTaken isTaken = [&taken](const QString &p) { return taken.contains(p); };
    const Layout layout = Layout::posix("/opt/v", "/w");
    ConversionSettings settings = presetSettings(OutputFormat(format), "/out/");
    settings.naming = OutputNaming::Source;
    // Two-stage formats get their final name in stage two, so StageCount picks which command to
    // check.
    const EncoderCommand command = StageCount(settings) == 2
        ? BuildStageTwoCommand(settings, input, at140509, layout, isTaken)
        : BuildStageOneCommand(settings, input, at090530, layout, isTaken);
    QCOMPARE(command.outputPath, output);
    QCOMPARE(command.arguments.last(), output);
    // With time naming the same input must give a different path.
    settings.naming = OutputNaming::Time;
    QVERIFY(BuildOnePassCommand(settings, input, at090530, layout, isTaken).outputPath != output);
}

void tst_CommandBuilder::textRendering()
{
    // Spaces in the folders and shell characters in the input test the quoting. The empty sample
    // rate leaves an empty argument.
    ConversionSettings mp3 = presetSettings(OutputFormat::Mp3, "/my out/");
    mp3.sampleRate = "";
    const EncoderCommand command = BuildStageOneCommand(
        mp3, "/in/a \"b\" $(rm -rf ~);.flv", at090530, Layout::posix("/opt/my app", "/w"));
    // The arguments are passed as they are; only the text form quotes.
    QCOMPARE(command.arguments.at(1), "/in/a \"b\" $(rm -rf ~);.flv");
    // The program, which holds a space, is quoted here, though programs are bare in the worked
    // examples. Path arguments are wrapped in quotes with inner quotes left as they are. The empty
    // rate shows as two spaces after -ar. The output base name keeps all of the input's file name
    // before its first dot.
    QCOMPARE(command.toText(),
             "\"/opt/my app/data/coder\" -i \"/in/a \"b\" $(rm -rf ~);.flv\" -y -vn -ar  -ab "
             "320k -ac 2 \"/my out/a \"b\" $(rm -rf ~);-9530.mp3\"");
}

// The tests are run without creating an application object.
QTEST_APPLESS_MAIN(tst_CommandBuilder)
#include "tst_commandbuilder.moc"
