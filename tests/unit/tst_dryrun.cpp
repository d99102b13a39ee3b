/*
 * Runs the built velkarin program in dry-run mode and checks what it prints: the command lines of
 * each stage, how setup.ini and options combine, one-pass commands, notes on unused options, usage
 * errors, value ranges, and help and version output. Each test starts the program through
 * velkarin() with a shared temporary folder as --home, so tools resolve to that folder's data/
 * directory. Output names carry a clock part that maskClock() hides before comparing. QTest runs
 * the slots in their declared order, so a setup.ini written by one slot stays for the slots after
 * it unless removed.
 */
#include "settings/setupfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Result of one program run: its exit code and both output streams as text.
struct Run {
    int exitCode;
    QString out;
    QString err;
};

// Starts the program from the build folder with the given arguments, waits up to 30 seconds, and
// decodes stdout and stderr with the local 8-bit encoding.
Run velkarin(const QStringList &arguments)
{
    QProcess process;
    process.start(VELKARIN_BUILD_DIR "/velkarin", arguments);
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The clock part of a name changes from run to run; tests compare names with it masked.
QString maskClock(QString text)
{
    // Every match is masked. For example, "party 1-143005.rmvb" becomes "party 1-T.rmvb" and
    // "party 1-143005-2.rmvb" becomes "party 1-T-2.rmvb", because the captured "-2" is kept.
    return text.replace(QRegularExpression("-[0-9]{3,6}(-[0-9]+)?\\."), "-T\\1.");
}

} // namespace

// Each test function runs the program as a separate process and checks only its exit code and
// output text.
class tst_DryRun : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function; without a home folder no run would mean anything.
    void init() { QVERIFY(m_home.isValid()); }
    void commandLinesOfEveryStage();
    void settingsFromSetupFileThenOptions();
    void onePass_data();
    void onePass();
    void usageErrors_data();
    void usageErrors();
    void valueRanges_data();
    void valueRanges();
    void setupFileAtStartUp_data();
    void setupFileAtStartUp();
    void helpAndVersion();
    void unusedOptionsAreNoted_data();
    void unusedOptionsAreNoted();

private:
    // One folder for the whole object, given as --home to every run; expected tool paths are built
    // as its data/ subfolder, and a log folder in it would show that something ran.
    QTemporaryDir m_home;
};

// The same input is given twice, and each file takes two stages, so four command lines are
// expected.
void tst_DryRun::commandLinesOfEveryStage()
{
    const QString input = m_home.path() + "/my clips/party 1.flv";
    const QString out = m_home.path() + "/out";
    const Run run = velkarin(
        {"--home", m_home.path(), "--dry-run", "--format", "rmvb", "--output", out, input, input});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    const QString conv = m_home.path() + "/data/conv";
    // The first stage calls conv on the quoted input and writes the intermediate tmp.mp4.
    QVERIFY2(lines[0].startsWith(conv + " \"" + input + "\" -oac mp3lame"), qPrintable(lines[0]));
    QVERIFY(lines[0].endsWith("/tmp.mp4"));
    // section(' ', 1) drops the tool path. The second stage must read, after -i, exactly what
    // follows " -o " in the first line, so the intermediate file passes from one stage to the
    // next.
    QCOMPARE(maskClock(lines[1]).section(' ', 1),
             "-i " + lines[0].section(" -o ", 1)
                 + " -y -vcodec rv10 -b 1200k -f rm -ab 128k "
                   "-ac 2 \""
                 + out + "/party 1-T.rmvb\"");
    // The second file of the same name in the same second gets a name of its own.
    QVERIFY2(maskClock(lines[3]).endsWith("\"" + out + "/party 1-T-2.rmvb\"")
                 || maskClock(lines[3]).endsWith("\"" + out + "/party 1-T.rmvb\""),
             qPrintable(lines[3]));
    // Compared unmasked: even when both names mask the same way, the two commands must differ.
    QVERIFY(lines[3] != lines[1]);
    QVERIFY(!QFileInfo::exists(m_home.path() + "/logs")); // nothing ran, so nothing is logged
}

// Every box option is taken, and each that the format does not use gets one note on stderr; the
// commands are those of the same run without the unused options.
void tst_DryRun::unusedOptionsAreNoted_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QStringList>("noted");

    // The three audio options, appended to rows whose format leaves all of them unused.
    const QStringList audio{"--rate", "--abitrate", "--channels"};
    // With the source size kept, rmvb leaves the video bitrate, frame rate and audio options
    // unused. QCOMPARE on lists checks order, so each row lists the options in the order the notes
    // appear on stderr.
    QTest::newRow("rmvb, source size") << "rmvb"
                                       << "original" << QStringList{"--vbitrate", "--fps"} + audio;
    QTest::newRow("rmvb") << "rmvb"
                          << "640x360" << QStringList{"--fps"};
    QTest::newRow("rm") << "rm"
                        << "640x360" << QStringList{"--fps"};
    QTest::newRow("mpg") << "mpg"
                         << "640x360" << QStringList{"--size", "--rate", "--channels"};
    QTest::newRow("avi") << "avi"
                         << "640x360" << QStringList{"--size", "--rate", "--channels"};
    QTest::newRow("mp4hd") << "mp4hd"
                           << "640x360" << QStringList{"--size", "--fps", "--rate", "--channels"};
    QTest::newRow("mov") << "mov"
                         << "640x360" << QStringList{"--vbitrate", "--fps"} + audio;
    QTest::newRow("mp4phone") << "mp4phone"
                              << "640x360" << QStringList{"--vbitrate", "--fps"} + audio;
    QTest::newRow("3gp") << "3gp"
                         << "640x360" << QStringList{"--vbitrate", "--fps"} + audio;
    QTest::newRow("mp3") << "mp3"
                         << "640x360" << QStringList{"--size", "--vbitrate", "--fps"};
}

// Runs twice: first with every option, checking the notes; then with only the used options,
// checking that there are no notes and the same commands.
void tst_DryRun::unusedOptionsAreNoted()
{
    QFETCH(QString, format);
    QFETCH(QString, size);
    QFETCH(QStringList, noted);

    const QStringList options{"--size", size,    "--vbitrate", "800",  "--abitrate", "96",
                              "--rate", "44100", "--channels", "mono", "--fps",      "30"};
    const QStringList base{"--home", m_home.path(), "--dry-run", "--format", format};
    const Run run = velkarin(base + options + QStringList{"/a/b.flv"});
    QCOMPARE(run.exitCode, 0);
    QStringList notes;
    for (const QString &line : run.err.split('\n', Qt::SkipEmptyParts)) {
        QVERIFY2(line.startsWith("velkarin: "), qPrintable(line));
        // Takes the first "--word" on each stderr line, so each note must name its option before
        // any other.
        const QRegularExpressionMatch option = QRegularExpression("--[a-z]+").match(line);
        QVERIFY2(option.hasMatch(), qPrintable(line));
        notes << option.captured();
    }
    QCOMPARE(notes, noted);

    QStringList used;
    // The options come in flag and value pairs, hence the step of two; a pair is kept only when
    // its flag was not noted.
    for (qsizetype i = 0; i < options.size(); i += 2) {
        if (!noted.contains(options[i]))
            used << options[i] << options[i + 1];
    }
    const Run usedOnly = velkarin(base + used + QStringList{"/a/b.flv"});
    QCOMPARE(usedOnly.err, QString());
    // Both sides are masked because the two runs may fall in different seconds.
    QCOMPARE(maskClock(usedOnly.out), maskClock(run.out));
}

// Writes a setup.ini of five quoted lines ending in CRLF, then runs once on those values alone and
// once with options that override them.
void tst_DryRun::settingsFromSetupFileThenOptions()
{
    QFile setup(m_home.path() + "/setup.ini");
    QVERIFY(setup.open(QIODevice::WriteOnly));
    // The folder line embeds the home path in the local 8-bit encoding, so the folder restored
    // from the file can be compared with it.
    setup.write("\"9\"\r\n\"5\"\r\n\"0\"\r\n\"" + m_home.path().toLocal8Bit()
                + "/saved\"\r\n\"8\"\r\n");
    setup.close();

    // No --format or --output is given, so the format and folder come from setup.ini.
    Run run = velkarin({"--home", m_home.path(), "--dry-run", "/a/b.flv"});
    QCOMPARE(run.exitCode, 0);
    // Format 8 restores the folder; its preset replaces the restored rate, bitrate and channels.
    QCOMPARE(maskClock(run.out),
             m_home.path() + "/data/coder -i \"/a/b.flv\" -y -vn -ar 48000 -ab 320k -ac 2 \""
                 + m_home.path() + "/saved/b-T.mp3\"\n");

    // Options given on the command line take the place of the stored values in the mpg command.
    run = velkarin({"--home", m_home.path(), "--dry-run", "--format", "mpg", "--abitrate", "96",
                    "--fps", "15", "--size", "original", "/a/b.flv"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("abitrate=96 ") && run.out.contains("-ofps 15 "),
             qPrintable(run.out));
}

// Each row gives the format, the tool in data/ that must start the single command, and the
// extension of the final file.
void tst_DryRun::onePass_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("extension");
    QTest::newRow("rmvb") << "rmvb"
                          << "coder"
                          << ".rmvb";
    QTest::newRow("rm") << "rm"
                        << "coder"
                        << ".rm";
    QTest::newRow("mov") << "mov"
                         << "coder"
                         << ".mov";
    QTest::newRow("mp4phone") << "mp4phone"
                              << "coder2"
                              << ".mp4";
    QTest::newRow("3gp") << "3gp"
                         << "coder2"
                         << ".3gp";
    // For mpg the single command is run by conv, the same tool that runs the first stage in the
    // two-stage run above.
    QTest::newRow("one-stage mpg") << "mpg"
                                   << "conv"
                                   << ".mpg";
}

// --jobs 2 must not change the number of commands; a single input still yields one line.
void tst_DryRun::onePass()
{
    QFETCH(QString, format);
    QFETCH(QString, tool);
    QFETCH(QString, extension);
    const Run run = velkarin({"--home", m_home.path(), "--dry-run", "--one-pass", "--jobs", "2",
                              "--format", format, "--output", "/out", "/a/my clip.flv"});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1); // one command from the source to the final file
    QVERIFY2(lines[0].startsWith(m_home.path() + "/data/" + tool + " "), qPrintable(lines[0]));
    QVERIFY(lines[0].contains("\"/a/my clip.flv\""));
    // No intermediate file appears in the command.
    QVERIFY(!lines[0].contains("tmp.mp4"));
    QVERIFY2(maskClock(lines[0]).endsWith("\"/out/my clip-T" + extension + "\""),
             qPrintable(lines[0]));
}

// Every row must be refused as a usage error with exit code 2.
void tst_DryRun::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown option") << QStringList{"--dry-run", "--speed", "2", "a.flv"};
    QTest::newRow("unknown format") << QStringList{"--dry-run", "--format", "wmv", "a.flv"};
    QTest::newRow("format out of range") << QStringList{"--dry-run", "--format", "9", "a.flv"};
    QTest::newRow("bad size") << QStringList{"--dry-run", "--size", "big", "a.flv"};
    QTest::newRow("bad channels") << QStringList{"--dry-run", "--channels", "5.1", "a.flv"};
    // --output is the last argument, so it has no value.
    QTest::newRow("missing value") << QStringList{"--dry-run", "a.flv", "--output"};
    QTest::newRow("no files") << QStringList{"--dry-run"};
    // Conversion options without --dry-run are refused.
    QTest::newRow("conversion options without mode") << QStringList{"--format", "mpg", "a.flv"};
    // 0 and 17 are refused, while onePass runs with --jobs 2.
    QTest::newRow("no jobs") << QStringList{"--dry-run", "--jobs", "0", "a.flv"};
    QTest::newRow("too many jobs") << QStringList{"--dry-run", "--jobs", "17", "a.flv"};
    QTest::newRow("jobs not a number") << QStringList{"--dry-run", "--jobs", "two", "a.flv"};
}

// A usage error prints nothing on stdout; stderr holds a "velkarin: " message, then a usage line
// on a later line.
void tst_DryRun::usageErrors()
{
    QFETCH(QStringList, arguments);
    const Run run = velkarin(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.startsWith("velkarin: "), qPrintable(run.err));
    QVERIFY2(run.err.contains("\nusage: velkarin "), qPrintable(run.err));
}

// Both --version and -h print to stdout with exit code 0 and leave stderr empty.
void tst_DryRun::helpAndVersion()
{
    Run run = velkarin({"--version"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, "Velkarin 9.8.0\n");
    QCOMPARE(run.err, QString());

    run = velkarin({"-h"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("usage: velkarin ") && run.out.contains("  --dry-run "),
             qPrintable(run.out));
    QCOMPARE(run.err, QString());
}

// Values the encoders cannot take are refused, naming the range; the ends of each range pass.
void tst_DryRun::valueRanges_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("range"); // in the message; empty: accepted

    const QString size = "16 to 4096 pixels each";
    // Each range is tried beyond both ends and at an end; an empty third column means the value
    // must be accepted.
    QTest::newRow("size far too large") << "--size"
                                        << "99999x99999" << size;
    QTest::newRow("size too wide") << "--size"
                                   << "4097x720" << size;
    QTest::newRow("size too low") << "--size"
                                  << "1280x15" << size;
    QTest::newRow("smallest size") << "--size"
                                   << "16x16"
                                   << "";
    QTest::newRow("largest size") << "--size"
                                  << "4096x4096"
                                  << "";
    QTest::newRow("original size") << "--size"
                                   << "original"
                                   << "";

    const QString video = "16 to 16000 kbit/s";
    QTest::newRow("video bitrate 0") << "--vbitrate"
                                     << "0" << video;
    // 15.9 is refused while the audio row with 10.2 is accepted, so fractions are allowed and only
    // the range is checked.
    QTest::newRow("video bitrate too low") << "--vbitrate"
                                           << "15.9" << video;
    QTest::newRow("video bitrate too high") << "--vbitrate"
                                            << "16001" << video;
    QTest::newRow("video bitrate ends") << "--vbitrate"
                                        << "16000"
                                        << "";

    const QString fps = "1 to 60 frames per second";
    QTest::newRow("frame rate 100000") << "--fps"
                                       << "100000" << fps;
    QTest::newRow("frame rate 0") << "--fps"
                                  << "0" << fps;
    // 60.5 is just over the top end and is refused; 29.97 falls inside the range and passes.
    QTest::newRow("frame rate 60.5") << "--fps"
                                     << "60.5" << fps;
    QTest::newRow("frame rate 29.97") << "--fps"
                                      << "29.97"
                                      << "";

    const QString rate = "8000 to 48000 Hz";
    QTest::newRow("sample rate 9999999") << "--rate"
                                         << "9999999" << rate;
    QTest::newRow("sample rate 7999") << "--rate"
                                      << "7999" << rate;
    QTest::newRow("sample rate 96000") << "--rate"
                                       << "96000" << rate;
    QTest::newRow("sample rate 8000") << "--rate"
                                      << "8000"
                                      << "";

    const QString audio = "8 to 320 kbit/s";
    // This value is larger than a 32-bit int can hold and must still be reported as out of range.
    QTest::newRow("audio bitrate 99999999999") << "--abitrate"
                                               << "99999999999" << audio;
    QTest::newRow("audio bitrate 0") << "--abitrate"
                                     << "0" << audio;
    QTest::newRow("audio bitrate 321") << "--abitrate"
                                       << "321" << audio;
    QTest::newRow("audio bitrate 10.2") << "--abitrate"
                                        << "10.2"
                                        << "";
}

// Every row uses mpg. The size rows still expect a range error, even though mpg notes --size as
// unused.
void tst_DryRun::valueRanges()
{
    QFETCH(QString, option);
    QFETCH(QString, value);
    QFETCH(QString, range);

    const Run run = velkarin(
        {"--home", m_home.path(), "--dry-run", "--format", "mpg", option, value, "/a/b.flv"});
    // For accepted values only the exit code is checked; stderr is shown if the check fails.
    if (range.isEmpty()) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        return;
    }
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    // Only the first stderr line is checked. For example, with --fps 0 it must begin "velkarin:
    // --fps 0 is out of range" and end "1 to 60 frames per second".
    const QString firstLine = run.err.section('\n', 0, 0);
    QVERIFY2(firstLine.startsWith("velkarin: " + option + " " + value + " is out of range")
                 && firstLine.endsWith(range),
             qPrintable(firstLine));
}

// What lies at setup.ini as the program starts: a FIFO or a device is no file (the program does
// not wait or read for ever), a folder with quotes comes back whole.
void tst_DryRun::setupFileAtStartUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("folder"); // below the program folder, where the output goes
    QTest::newRow("FIFO") << "fifo"
                          << "output";
    QTest::newRow("link to /dev/zero") << "zero"
                                       << "output";
    // The folder name holds double quotes, which the setup file must store and give back
    // unchanged.
    QTest::newRow("folder with quotes") << "quotes"
                                        << "my \"best\" clips";
}

// Places one kind of entry at setup.ini, runs an mp3 dry run, and checks where the output file
// goes.
void tst_DryRun::setupFileAtStartUp()
{
    QFETCH(QString, kind);
    QFETCH(QString, folder);

    const QString setup = m_home.filePath("setup.ini");
    // Clears any setup.ini written earlier, such as by settingsFromSetupFileThenOptions, so that
    // mkfifo and link do not fail on an existing file.
    QFile::remove(setup);
    const auto cleanup = qScopeGuard([&setup] { QFile::remove(setup); }); // for the other tests
    // A FIFO with mode 0600, a symbolic link to /dev/zero, or a real file written by
    // SetupFile::Save with the quoted folder.
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(setup).constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", setup));
    else
        QVERIFY(SetupFile::Save(setup, {9, 0, 1, m_home.filePath(folder), 8}));

    // For the FIFO and the device, the run must end and put the output in the home's output
    // folder, the same place as with no usable setup file; for the quotes row, in the saved
    // folder.
    const Run run = velkarin({"--home", m_home.path(), "--dry-run", "--format", "mp3", "/a/b.flv"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(maskClock(run.out).endsWith(" \"" + m_home.filePath(folder) + "/b-T.mp3\"\n"),
             qPrintable(run.out));
}

// Makes a main() with a non-GUI application object; the .moc include is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_DryRun)
#include "tst_dryrun.moc"
