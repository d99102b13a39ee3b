/*
 * Checks what velkarin prints with --dry-run, along with its usage errors, help, version and notes
 * on unused options, by running the built program in a temporary home folder. init creates two
 * empty input clips before each test. velkarin runs the program and collects the exit status and
 * both streams. maskClock hides the clock part of output names so that runs made at different
 * moments compare equal. The tests cover both stages of a two-stage format, settings restored from
 * setup.ini and then overridden by options, one-pass commands, and setup.ini as a FIFO, a link to
 * /dev/zero or a saved folder with quotes.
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

// The result of one run: exit status and both streams decoded in the local encoding.
struct Run {
    int exitCode;
    QString out;
    QString err;
};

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
    // Three to six digits before the dot, plus an optional "-n" counter that is kept: "party
    // 1-123456-2.rmvb" becomes "party 1-T-2.rmvb".
    return text.replace(QRegularExpression("-[0-9]{3,6}(-[0-9]+)?\\."), "-T\\1.");
}

} // namespace

class tst_DryRun : public QObject {
    Q_OBJECT

private slots:
    void init();
    void commandLinesOfEveryStage();
    void settingsFromSetupFileThenOptions();
    void onePass_data();
    void onePass();
    void usageErrors_data();
    void usageErrors();
    void setupFileAtStartUp_data();
    void setupFileAtStartUp();
    void helpAndVersion();
    void unusedOptionsAreNoted_data();
    void unusedOptionsAreNoted();

private:
    QTemporaryDir m_home;
    // An existing input; m_clip is one whose name has a space, for quoting.
    QString m_b; // inputs that are there, as a batch needs them
    QString m_clip;
};

void tst_DryRun::init()
{
    QVERIFY(m_home.isValid());
    // Runs before each test; opening with WriteOnly leaves both clips present and empty.
    QDir().mkpath(m_home.filePath("a"));
    m_b = m_home.filePath("a/b.flv");
    m_clip = m_home.filePath("a/my clip.flv");
    for (const QString &path : {m_b, m_clip}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

void tst_DryRun::commandLinesOfEveryStage()
{
    // A folder and a file name with spaces, so the commands must quote the paths.
    const QString input = m_home.path() + "/my clips/party 1.flv";
    QDir().mkpath(m_home.filePath("my clips"));
    QFile made(input);
    QVERIFY(made.open(QIODevice::WriteOnly));
    const QString out = m_home.path() + "/out";
    // The same input given twice, and rmvb takes two stages per file, so four command lines come
    // out.
    const Run run = velkarin(
        {"--home", m_home.path(), "--dry-run", "--format", "rmvb", "--output", out, input, input});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    const QString conv = m_home.path() + "/data/conv";
    // The first stage runs conv on the quoted source and writes the intermediate tmp.mp4.
    QVERIFY2(lines[0].startsWith(conv + " \"" + input + "\" -oac mp3lame"), qPrintable(lines[0]));
    QVERIFY(lines[0].endsWith("/tmp.mp4"));
    // section(' ', 1) drops the program's path; the second stage must read, with -i, whatever the
    // first stage wrote after " -o ".
    QCOMPARE(maskClock(lines[1]).section(' ', 1),
             "-i " + lines[0].section(" -o ", 1)
                 + " -y -vcodec rv10 -b 1200k -f rm -ab 128k "
                   "-ac 2 \""
                 + out + "/party 1-T.rmvb\"");
    // The second file of the same name in the same second gets a name of its own.
    QVERIFY2(maskClock(lines[3]).endsWith("\"" + out + "/party 1-T-2.rmvb\"")
                 || maskClock(lines[3]).endsWith("\"" + out + "/party 1-T.rmvb\""),
             qPrintable(lines[3]));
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

    // For the source-size row all three sound options are noted together with the video ones.
    const QStringList audio{"--rate", "--abitrate", "--channels"};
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

void tst_DryRun::unusedOptionsAreNoted()
{
    QFETCH(QString, format);
    QFETCH(QString, size);
    QFETCH(QStringList, noted);

    // Pairs of an option and its value, so an option always sits at an even index.
    const QStringList options{"--size", size,    "--vbitrate", "800",  "--abitrate", "96",
                              "--rate", "44100", "--channels", "mono", "--fps",      "30"};
    const QStringList base{"--home", m_home.path(), "--dry-run", "--format", format};
    const Run run = velkarin(base + options + QStringList{m_b});
    QCOMPARE(run.exitCode, 0);
    QStringList notes;
    // Every stderr line must be a note, and the first option it names is collected; the list is
    // compared with noted in order.
    for (const QString &line : run.err.split('\n', Qt::SkipEmptyParts)) {
        QVERIFY2(line.startsWith("velkarin: "), qPrintable(line));
        const QRegularExpressionMatch option = QRegularExpression("--[a-z]+").match(line);
        QVERIFY2(option.hasMatch(), qPrintable(line));
        notes << option.captured();
    }
    QCOMPARE(notes, noted);

    QStringList used;
    // Keeps the pairs that are not noted: for "rmvb" only "--fps 30" is left out.
    for (qsizetype i = 0; i < options.size(); i += 2) {
        if (!noted.contains(options[i]))
            used << options[i] << options[i + 1];
    }
    const Run usedOnly = velkarin(base + used + QStringList{m_b});
    // Without the unused options there are no notes, and after masking the commands are the same
    // as those of the full run.
    QCOMPARE(usedOnly.err, QString());
    QCOMPARE(maskClock(usedOnly.out), maskClock(run.out));
}

void tst_DryRun::settingsFromSetupFileThenOptions()
{
    QFile setup(m_home.path() + "/setup.ini");
    QVERIFY(setup.open(QIODevice::WriteOnly));
    // Five quoted values in CRLF lines; the fourth is the folder, so the expected output lands in
    // saved/.
    setup.write("\"9\"\r\n\"5\"\r\n\"0\"\r\n\"" + m_home.path().toLocal8Bit()
                + "/saved\"\r\n\"8\"\r\n");
    setup.close();

    // No --format is given, so the format and folder come from setup.ini alone.
    Run run = velkarin({"--home", m_home.path(), "--dry-run", m_b});
    QCOMPARE(run.exitCode, 0);
    // Format 8 restores the folder; its preset replaces the restored rate, bitrate and channels.
    QCOMPARE(maskClock(run.out),
             m_home.path() + "/data/coder -i \"" + m_b + "\" -y -vn -ar 48000 -ab 320k -ac 2 \""
                 + m_home.path() + "/saved/b-T.mp3\"\n");

    // Options given on the command line override what setup.ini restored.
    run = velkarin({"--home", m_home.path(), "--dry-run", "--format", "mpg", "--abitrate", "96",
                    "--fps", "15", "--size", "original", m_b});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains("abitrate=96 ") && run.out.contains("-ofps 15 "),
             qPrintable(run.out));
}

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
    // mpg in one stage runs conv straight from the source to the final file.
    QTest::newRow("one-stage mpg") << "mpg"
                                   << "conv"
                                   << ".mpg";
}

void tst_DryRun::onePass()
{
    QFETCH(QString, format);
    QFETCH(QString, tool);
    QFETCH(QString, extension);
    // Only a dry run, so nothing is written to /out.
    const Run run = velkarin({"--home", m_home.path(), "--dry-run", "--one-pass", "--jobs", "2",
                              "--format", format, "--output", "/out", m_clip});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1); // one command from the source to the final file
    QVERIFY2(lines[0].startsWith(m_home.path() + "/data/" + tool + " "), qPrintable(lines[0]));
    QVERIFY(lines[0].contains("\"" + m_clip + "\""));
    // No intermediate file appears between source and output.
    QVERIFY(!lines[0].contains("tmp.mp4"));
    QVERIFY2(maskClock(lines[0]).endsWith("\"/out/my clip-T" + extension + "\""),
             qPrintable(lines[0]));
}

// A usage error as the program reports it: exit status 2, nothing on stdout, the error and the
// synopsis on stderr. The parser's answers for every bad argument are tested in-process.
void tst_DryRun::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // stderr's first line
    QTest::newRow("unknown option")
        << QStringList{"--dry-run", "--speed", "2", "a.flv"} << "velkarin: unknown option --speed";
    QTest::newRow("value out of range")
        << QStringList{"--dry-run", "--fps", "90", "a.flv"}
        << "velkarin: --fps 90 is out of range: the frame rate must be 1 to 60 frames per second";
}

void tst_DryRun::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const Run run = velkarin(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    // The first stderr line must equal the error exactly, and the synopsis must follow it.
    QCOMPARE(run.err.section('\n', 0, 0), error);
    QVERIFY2(run.err.contains("\nusage: velkarin "), qPrintable(run.err));
}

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
    QTest::newRow("folder with quotes") << "quotes"
                                        << "my \"best\" clips";
}

void tst_DryRun::setupFileAtStartUp()
{
    QFETCH(QString, kind);
    QFETCH(QString, folder);

    const QString setup = m_home.filePath("setup.ini");
    // Cleared first, since mkfifo fails where the file already exists.
    QFile::remove(setup);
    const auto cleanup = qScopeGuard([&setup] { QFile::remove(setup); }); // for the other tests
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(setup).constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", setup));
    else
        QVERIFY(SetupFile::Save(setup, {9, 0, 1, m_home.filePath(folder), 8}));

    const Run run = velkarin({"--home", m_home.path(), "--dry-run", "--format", "mp3", m_b});
    // Status 0 within the 30-second wait shows the program neither blocked on the FIFO nor read
    // /dev/zero without end.
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(maskClock(run.out).endsWith(" \"" + m_home.filePath(folder) + "/b-T.mp3\"\n"),
             qPrintable(run.out));
}

QTEST_GUILESS_MAIN(tst_DryRun)
#include "tst_dryrun.moc"
