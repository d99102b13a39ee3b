/*
 * Runs the built program's profile options as separate processes and checks their stdout, stderr
 * and exit codes. source() creates empty files in m_sources so that dry runs see paths that exist.
 * velkarin() passes only the given arguments, so each test supplies its own --home. Most cases use
 * --dry-run, which prints commands on stdout instead of converting; usage errors must exit with 2
 * and print nothing there.
 */
#include "../childrun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The command line of the profiles, run as the built program: --formats, --format ID,
// --profile FILE, --quality, --export-profile and the refusal of a profile file.
class tst_ProfileCli : public QObject {
    Q_OBJECT

private slots:
    void formatsListsTheNineThenTheProfiles();
    void exportedProfileRunsTheSameOnACleanProgramFolder();
    void invalidProfileFileNamedOthersServe();
    void usageErrors_data();
    void usageErrors();
    void cardAndMeasureOnThisMachine_data();
    void cardAndMeasureOnThisMachine();

private:
    // Sources that are there: a dry run fails one that is not, as the batch would.
    QTemporaryDir m_sources;
    QString source(const QString &name);
    ::Run velkarin(const QStringList &arguments);
};

QString tst_ProfileCli::source(const QString &name)
{
    const QString path = m_sources.filePath(name);
    QFile file(path);
    // Opening for writing creates an empty file, enough for a dry run to find the source.
    file.open(QIODevice::WriteOnly);
    return path;
}

::Run tst_ProfileCli::velkarin(const QStringList &arguments)
{
    // No --home is added here; each test passes its own.
    return run(VELKARIN_BUILD_DIR "/velkarin", arguments);
}

void tst_ProfileCli::formatsListsTheNineThenTheProfiles()
{
    const ::Run r = velkarin({"--home", VELKARIN_BUILD_DIR, "--lang", "en", "--formats"});
    QCOMPARE(r.exitCode, 0);
    const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    QStringList ids;
    for (const QString &line : lines)
        ids << line.section('\t', 0, 0);
    // The first nine ids are the built-in formats in this fixed order. The 13 after them come from
    // the profiles in the build folder.
    QCOMPARE(ids.mid(0, 9),
             QStringList({"rmvb", "rm", "mpg", "avi", "mp4hd", "mov", "mp4phone", "3gp", "mp3"}));
    QCOMPARE(ids.size(), 9 + 13);
    // Each line holds an id, a name and, where the format has them, its quality steps, separated
    // by tabs. A copy format has only the first two fields.
    QVERIFY(lines.contains("mp4\tMP4 (H.264 + AAC, plays everywhere)\tgood small high best"));
    QVERIFY(lines.contains("copy-mkv\tMKV (no re-encoding, new container only)"));
}

void tst_ProfileCli::exportedProfileRunsTheSameOnACleanProgramFolder()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("my tv.json");
    // Exports the tv profile to a path containing a space. A dry run by id is then compared with
    // one driven by the exported file on an empty home.
    QCOMPARE(velkarin({"--home", VELKARIN_BUILD_DIR, "--export-profile", "tv", file}).exitCode, 0);

    const QStringList rest{"--quality", "high", "--output", "/out", source("a.mov")};
    const ::Run here
        = velkarin(QStringList{"--home", VELKARIN_BUILD_DIR, "--dry-run", "--format", "tv"} + rest);
    QCOMPARE(here.exitCode, 0);
    const QString clean = dir.filePath("clean");
    QVERIFY(QDir().mkpath(clean));
    const ::Run there
        = velkarin(QStringList{"--home", clean, "--dry-run", "--profile", file} + rest);
    QCOMPARE(there.exitCode, 0);
    // The output names carry the clock, which may have ticked between the two runs.
    const auto timeless = [](QString out) {
        // Example: /out/a-123.mp4 becomes /out/a-TIME.mp4.
        return out.replace(QRegularExpression(QStringLiteral("/out/a-\\d+\\.")),
                           QStringLiteral("/out/a-TIME."));
    };
    // The clean home's path in the second output is replaced by the build folder, so only real
    // differences between the commands remain.
    QCOMPARE(timeless(QString::fromUtf8(there.out).replace(clean, VELKARIN_BUILD_DIR)),
             timeless(QString::fromUtf8(here.out)));
    // The command must carry these two settings from the tv profile at high quality.
    QVERIFY(here.out.contains("-level:v 4.1") && here.out.contains("-crf 18"));
    QCOMPARE(here.out.count('\n'), 1); // one run per file
}

void tst_ProfileCli::invalidProfileFileNamedOthersServe()
{
    QTemporaryDir home;
    QVERIFY(QDir().mkpath(home.filePath("profiles")));
    QVERIFY(QFile::copy(VELKARIN_SOURCE_DIR "/resources/profiles/flac.json",
                        home.filePath("profiles/flac.json")));
    QFile broken(home.filePath("profiles/broken.json"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Truncated JSON, so this profile fails to parse while flac.json still loads.
    broken.write("{\"id\": \"broken\", ");
    broken.close();

    const ::Run r = velkarin({"--home", home.path(), "--lang", "en", "--dry-run", "--format",
                              "flac", "--output", "/out", source("a.wav")});
    QCOMPARE(r.exitCode, 0);
    // The error names the broken file's path followed by a colon, yet the run still exits with 0.
    QVERIFY2(r.err.contains(home.filePath("profiles/broken.json").toUtf8() + ": "),
             r.err.constData());
    // The flac command still appears, so one bad profile file does not stop the others.
    QVERIFY(r.out.contains("-vn -c:a flac"));
}

void tst_ProfileCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Each row's message is a piece of stderr that names the offending option or value.
    QTest::newRow("unknown format") << QStringList{"--format", "mp5", "/a.mov"} << "mp5";
    QTest::newRow("quality of a format of the nine")
        << QStringList{"--format", "mp3", "--quality", "best", "/a.mov"} << "--quality";
    QTest::newRow("quality of a copy")
        << QStringList{"--format", "copy-mkv", "--quality", "best", "/a.mov"} << "--quality";
    QTest::newRow("unknown quality")
        << QStringList{"--format", "mp4", "--quality", "superb", "/a.mov"} << "superb";
    QTest::newRow("format and profile")
        << QStringList{"--format", "mp4", "--profile", "/x.json", "/a.mov"} << "--profile";
    QTest::newRow("missing profile file")
        << QStringList{"--profile", "/no/such.json", "/a.mov"} << "/no/such.json";
    QTest::newRow("unknown card") << QStringList{"--hw", "cuda", "/a.mov"} << "--hw";
}

void tst_ProfileCli::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const ::Run r = velkarin(QStringList{"--home", VELKARIN_BUILD_DIR, "--lang", "en", "--dry-run"}
                             + arguments);
    // 2 is the usage-error code, and nothing may be printed on stdout.
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
    QVERIFY(r.out.isEmpty());
}

// This machine has no graphics card: auto converts in software, a card named outright refuses
// the batch with the probe's reason; --measure reaches the adapter of encoded video only.
void tst_ProfileCli::cardAndMeasureOnThisMachine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a piece of the command printed; empty: nothing printed
    QTest::addColumn<QString>("absent"); // not in the command
    QTest::addColumn<QString>("err"); // a piece of the refusal
    QTest::newRow("auto: software")
        << QStringList{"--hw", "auto", "--format", "mp4"} << 0 << "-c:v libx264"
        << "-hw"
        << "";
    QTest::newRow("vaapi: refused with the reason")
        << QStringList{"--hw", "vaapi", "--format", "mp4-hevc"} << 1 << ""
        << ""
        << "--hw vaapi";
    QTest::newRow("a card for a copy is no card at all")
        << QStringList{"--hw", "nvenc", "--format", "copy-mp4"} << 0 << "-c:v copy"
        << "-hw"
        << "";
    QTest::newRow("measure") << QStringList{"--measure", "--format", "webm"} << 0 << " -measure "
                             << ""
                             << "";
    QTest::newRow("nothing to measure in sound")
        << QStringList{"--measure", "--format", "opus"} << 0 << "-vn"
        << "-measure"
        << "";
}

void tst_ProfileCli::cardAndMeasureOnThisMachine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, absent);
    QFETCH(QString, err);
    const ::Run r = velkarin(
        QStringList{"--home", VELKARIN_BUILD_DIR, "--lang", "en", "--dry-run", "--output", "/out"}
        + arguments + QStringList{source("a.mov")});
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.out.contains(out.toUtf8()), r.out.constData());
    // The absent piece is searched with a space on each side, so -hw matches only as a whole
    // option and not as the start of a longer one.
    if (!absent.isEmpty())
        QVERIFY2(!r.out.contains(' ' + absent.toUtf8() + ' '), r.out.constData());
    // Rows with an empty out or err always pass that check, since every byte array contains the
    // empty one.
    QVERIFY2(r.err.contains(err.toUtf8()), r.err.constData());
    if (exitCode != 0)
        QVERIFY2(r.err.contains("/dev/dri") || r.err.contains("test encode"), r.err.constData());
}

QTEST_GUILESS_MAIN(tst_ProfileCli)
#include "tst_profilecli.moc"
