#include "settings/appoptions.h"
#include "settings/batchoptions.h"
#include "settings/recordfields.h"
#include "settings/setupfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

Q_DECLARE_METATYPE(AppOptions)

// options.ini and setup.ini: reading by the settings files' field rules, writing byte for byte.
class tst_SettingsFiles : public QObject {
    Q_OBJECT

private slots:
    void loadOptions_data();
    void loadOptions();
    void optionsRoundTripByteExact();
    void setupFields_data();
    void setupFields();
    void setupRecordsWritten();
    void plausibleFolder_data();
    void plausibleFolder();
    void randomBytesGiveDefaults();
    void failedSaveSaysWhy_data();
    void failedSaveSaysWhy();
    void saveMakesItsFolder();
    void outputFolderRoundTrip_data();
    void outputFolderRoundTrip();
    void onlySmallRegularFilesAreRead_data();
    void onlySmallRegularFilesAreRead();

private:
    QTemporaryDir m_dir;
};

void tst_SettingsFiles::loadOptions_data()
{
    QTest::addColumn<QByteArray>("file"); // "none" for no file
    QTest::addColumn<AppOptions>("expected");

    // The record starts with values a missing file must reset (sound, cutter) or keep (cut range).
    QTest::newRow("no file") << QByteArray("none") << AppOptions{0, 0, 7, 9};
    QTest::newRow("four lines") << QByteArray("1\r\n1\r\n125\r\n322\r\n")
                                << AppOptions{1, 1, 125, 322};
    QTest::newRow("1a") << QByteArray("1a\r\n0\r\n0\r\n0\r\n") << AppOptions{1, 0, 0, 0};
    QTest::newRow("two lines repeat the last")
        << QByteArray("1\r\n0\r\n") << AppOptions{1, 0, 0, 0};
    QTest::newRow("short file, last value repeated")
        << QByteArray("0\r\n5\r\n") << AppOptions{0, 5, 5, 5};
    QTest::newRow("halves to even")
        << QByteArray("0.5\r\n1.5\r\n2.5\r\n-3.5\r\n") << AppOptions{0, 2, 2, -4};
    QTest::newRow("out of range keeps the field")
        << QByteArray("40000\r\n1\r\n3000000000\r\n1e3\r\n") << AppOptions{5, 1, 7, 1000};
    QTest::newRow("garbage reads 0") << QByteArray("abc\r\n\r\n") << AppOptions{0, 0, 0, 0};
    QTest::newRow("commas separate too") << QByteArray("1,1,10,20\r\n") << AppOptions{1, 1, 10, 20};
}

void tst_SettingsFiles::loadOptions()
{
    QFETCH(QByteArray, file);
    QFETCH(AppOptions, expected);

    const QString path = m_dir.filePath("options.ini");
    QFile::remove(path);
    if (file != "none") {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    AppOptions options{5, 6, 7, 9};
    LoadOptions(options, path);
    QCOMPARE(options, expected);
}

void tst_SettingsFiles::optionsRoundTripByteExact()
{
    const QString path = Layout::posix(m_dir.path(), {}).location(Location::Options);
    QVERIFY(SaveOptions(AppOptions{1, 0, -20, 2147483647}, path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("1\r\n0\r\n-20\r\n2147483647\r\n"));
    AppOptions back;
    LoadOptions(back, path);
    QCOMPARE(back, (AppOptions{1, 0, -20, 2147483647}));
}

void tst_SettingsFiles::setupFields_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("audioBitrate");
    QTest::addColumn<QString>("sampleRate");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("format");

    // Format 8's preset replaces the restored rate, bitrate and channels.
    QTest::newRow("format 8, rate index 5")
        << QByteArray("\"9\"\r\n\"5\"\r\n\"0\"\r\n\"/d/out\"\r\n\"8\"\r\n") << "320"
        << "48000" << 1 << "/d/out" << 8;
    // Format 2 would load its preset as well; the restored indexes count only where no preset
    // overrides them, so a bad format keeps the restored boxes.
    QTest::newRow("format out of range keeps restored boxes")
        << QByteArray("\"9\"\r\n\"5\"\r\n\"0\"\r\n\"/x\"\r\n\"12\"\r\n") << "128"
        << "16000" << 0 << "/x" << 0;
    QTest::newRow("-1 clears the box")
        << QByteArray("\"-1\"\r\n\"99\"\r\n\"-1\"\r\n\"/x\"\r\n\"x\"\r\n") << ""
        << "48000" << -1 << "/x" << 0;
    QTest::newRow("empty fourth record")
        << QByteArray("\"9\"\r\n\"0\"\r\n\"1\"\r\n\"\"\r\n\"5\"\r\n") << "64"
        << "48000" << 1 << "/prog/output" << 5;
    // The third index repeated into the folder record is no folder.
    QTest::newRow("three lines repeat the third")
        << QByteArray("\"9\"\r\n\"0\"\r\n\"1\"\r\n") << "320"
        << "44100" << 1 << "/prog/output" << 1;
    // A quote of the folder's own, written undoubled by an earlier version: never a cut folder.
    QTest::newRow("folder cut at its own quote falls back")
        << QByteArray("\"9\"\r\n\"0\"\r\n\"1\"\r\n\"/a \"b\" c\"\r\n\"5\"\r\n") << "64"
        << "48000" << 1 << "/prog/output" << 5;
    QTest::newRow("folder without its closing quote falls back")
        << QByteArray("\"9\"\r\n\"0\"\r\n\"1\"\r\n\"/a/b") << "128"
        << "48000" << 1 << "/prog/output" << 0;
    QTest::newRow("blanks after a closing quote")
        << QByteArray("\"9\"  \r\n\"0\"\r\n\"1\"\r\n\"/x\"  \r\n\"5\"\r\n") << "64"
        << "48000" << 1 << "/x" << 5;
    QTest::newRow("unquoted fields and spaces")
        << QByteArray("  3 ,  2\r\n0\r\n  /my folder  \r\n 6\r\n") << "12.2"
        << "8000" << 0 << "/my folder" << 6;
    // A damaged folder record falls back alone; the records around it still count.
    QTest::newRow("folder of bytes that are no UTF-8")
        << QByteArray("\"9\"\r\n\"0\"\r\n\"1\"\r\n\"/out/\xff\xfe\xc3\"\r\n\"5\"\r\n") << "64"
        << "48000" << 1 << "/prog/output" << 5;
    QTest::newRow("folder with control characters")
        << QByteArray("\"9\"\r\n\"0\"\r\n\"1\"\r\n\"/out\x1b[2J\x07\"\r\n\"5\"\r\n") << "64"
        << "48000" << 1 << "/prog/output" << 5;
    QTest::newRow("relative folder")
        << QByteArray("\"9\"\r\n\"0\"\r\n\"1\"\r\n\"junk\"\r\n\"5\"\r\n") << "64"
        << "48000" << 1 << "/prog/output" << 5;
    QTest::newRow("blank folder") << QByteArray("\"9\"\r\n\"0\"\r\n\"1\"\r\n\"   \"\r\n\"5\"\r\n")
                                  << "64"
                                  << "48000" << 1 << "/prog/output" << 5;
}

void tst_SettingsFiles::setupFields()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, audioBitrate);
    QFETCH(QString, sampleRate);
    QFETCH(int, channel);
    QFETCH(QString, folder);
    QFETCH(int, format);

    const Layout layout = Layout::posix("/prog", "/w");
    ConversionSettings settings = DefaultSettings(layout);
    settings.selectFormat(OutputFormat::Mp3); // leaves the restored indexes visible
    settings.format = OutputFormat::Rmvb;
    ApplySetupFields(settings, SetupFile::ReadFields(file), layout);
    QCOMPARE(settings.audioBitrate, audioBitrate);
    QCOMPARE(settings.sampleRate, sampleRate);
    QCOMPARE(settings.channelIndex, channel);
    QCOMPARE(settings.outputFolder, folder);
    QCOMPARE(int(settings.format), format);
}

void tst_SettingsFiles::setupRecordsWritten()
{
    const QString path = m_dir.filePath("setup.ini");
    QVERIFY(SetupFile::Save(path, {9, 0, 1, "D:\\out", 5}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\"9\"\r\n\"0\"\r\n\"1\"\r\n\"D:\\out\"\r\n\"5\"\r\n"));
    QCOMPARE(SetupFile::Format({-1, 0, 1, "", 0}).left(7), QByteArray("\"-1\"\r\n\""));
}

void tst_SettingsFiles::plausibleFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("plausible");

    QTest::newRow("linux folder") << "/home/li/out" << QChar('/') << true;
    QTest::newRow("root") << "/" << QChar('/') << true;
    QTest::newRow("blanks at the end") << "/a b  " << QChar('/') << true;
    QTest::newRow("chinese") << "/home/李/视频" << QChar('/') << true;
    QTest::newRow("empty") << "" << QChar('/') << false;
    QTest::newRow("blanks") << "  " << QChar('/') << false;
    QTest::newRow("relative") << "out/clips" << QChar('/') << false;
    QTest::newRow("blank before the root") << " /out" << QChar('/') << false;
    QTest::newRow("windows folder on linux") << "D:\\out" << QChar('/') << false;
    QTest::newRow("tab") << "/a\tb" << QChar('/') << false;
    QTest::newRow("newline") << "/a\nb" << QChar('/') << false;
    QTest::newRow("C1 control") << "/a\u0085b" << QChar('/') << false;
    QTest::newRow("undecodable byte") << "/a\uFFFDb" << QChar('/') << false;
    QTest::newRow("longer than a path") << "/" + QString(4096, 'a') << QChar('/') << false;
    QTest::newRow("drive") << "D:\\out" << QChar('\\') << true;
    QTest::newRow("drive, forward slash") << "d:/out" << QChar('\\') << true;
    QTest::newRow("share") << "\\\\server\\clips" << QChar('\\') << true;
    QTest::newRow("drive-relative") << "D:out" << QChar('\\') << false;
    QTest::newRow("rooted, no drive") << "\\out" << QChar('\\') << false;
    QTest::newRow("linux folder on windows") << "/out" << QChar('\\') << false;
}

void tst_SettingsFiles::plausibleFolder()
{
    QFETCH(QString, folder);
    QFETCH(QChar, separator);
    QFETCH(bool, plausible);
    QCOMPARE(SetupFile::IsPlausibleFolder(folder, separator), plausible);
}

// Random bytes in place of setup.ini (a damaged disk, a stray file): defaults wherever a record
// makes no sense, never a junk folder, whatever the bytes.
void tst_SettingsFiles::randomBytesGiveDefaults()
{
    QRandomGenerator random(20240611);
    const Layout layout = Layout::posix("/prog", "/w");
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes(int(random.bounded(1, 400)), Qt::Uninitialized);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        ConversionSettings settings = DefaultSettings(layout);
        ApplySetupFields(settings, SetupFile::ReadFields(bytes), layout);
        QVERIFY2(settings.outputFolder == layout.location(Location::DefaultOutput),
                 bytes.toHex().constData());
    }
    // The same junk as the folder record between good ones: the others still apply.
    QByteArray junk(64, Qt::Uninitialized);
    for (char &byte : junk)
        byte = char(random.bounded(128, 256));
    ConversionSettings settings = DefaultSettings(layout);
    ApplySetupFields(
        settings, SetupFile::ReadFields("\"3\"\r\n\"0\"\r\n\"0\"\r\n\"" + junk + "\"\r\n\"8\"\r\n"),
        layout);
    QCOMPARE(settings.outputFolder, layout.location(Location::DefaultOutput));
    QCOMPARE(settings.format, OutputFormat::Mp3);
    QCOMPARE(settings.channelIndex, 1); // Mp3's preset, over the restored mono
}

// A settings file that cannot be written says why, and the files beside it are written all the
// same. Root may write anywhere, so the files are kept from being written by what no mode bit
// governs: a folder in the file's place, or a folder made immutable.
void tst_SettingsFiles::failedSaveSaysWhy_data()
{
    QTest::addColumn<QString>("blocked"); // the file that cannot be written, or "all"
    QTest::newRow("setup.ini is a folder") << "setup.ini";
    QTest::newRow("options.ini is a folder") << "options.ini";
    QTest::newRow("batch.ini is a folder") << "batch.ini";
    QTest::newRow("settings folder immutable") << "all";
}

void tst_SettingsFiles::failedSaveSaysWhy()
{
    QFETCH(QString, blocked);
    QTemporaryDir home;
    const QString setup = home.filePath("setup.ini");
    const QString options = Layout::posix(home.path(), {}).location(Location::Options);
    const QString batch = Layout::posix(home.path(), {}).location(Location::Batch);
    if (blocked == "all") {
        if (QProcess::execute("chattr", {"+i", home.path()}) != 0)
            QSKIP("chattr +i is not available here");
    } else {
        QVERIFY(QDir(home.path()).mkdir(blocked));
    }
    const auto unblock = qScopeGuard([&] { QProcess::execute("chattr", {"-i", home.path()}); });

    const QMap<QString, SaveResult> results{
        {"setup.ini", SetupFile::Save(setup, {9, 0, 1, "/out", 5})},
        {"options.ini", SaveOptions(AppOptions{1, 0, 0, 0}, options)},
        {"batch.ini", SaveBatchOptions({2, true}, batch)}};
    for (auto it = results.cbegin(); it != results.cend(); ++it) {
        const bool fails = blocked == "all" || blocked == it.key();
        QVERIFY2(bool(it.value()) != fails, qPrintable(it.key()));
        QCOMPARE(it.value().error.isEmpty(), !fails);
        if (!fails)
            QVERIFY(QFileInfo(home.filePath(it.key())).isFile());
    }
    // Nothing half-written is left behind.
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).size(),
             blocked == "all" ? 0 : 2);
}

// A settings folder that does not exist yet (an installed program's first save) is made.
void tst_SettingsFiles::saveMakesItsFolder()
{
    QTemporaryDir root;
    const QString options = root.filePath("config/velkarin/options.ini");
    QVERIFY(SaveOptions(AppOptions{1, 0, 0, 0}, options));
    QVERIFY(QFileInfo(options).isFile());
}

// Written on exit, read at the next start: the folder comes back whole, quotes and all.
void tst_SettingsFiles::outputFolderRoundTrip_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("record"); // the fourth line as written
    QTest::addColumn<bool>("restored"); // start-up takes it (else: no folder, the default)

    QTest::newRow("plain, as ever") << "/home/li/out" << QByteArray("\"/home/li/out\"") << true;
    QTest::newRow("quotes inside")
        << "/home/li/my \"best\" clips" << QByteArray("\"/home/li/my \"\"best\"\" clips\"") << true;
    QTest::newRow("quote at the end") << "/x/\"" << QByteArray("\"/x/\"\"\"") << true;
    QTest::newRow("only a quote") << "\"" << QByteArray("\"\"\"\"") << false;
    QTest::newRow("two quotes") << "a\"\"b" << QByteArray("\"a\"\"\"\"b\"") << false;
    QTest::newRow("comma") << "/a,b" << QByteArray("\"/a,b\"") << true;
    QTest::newRow("blanks around") << "  /a b  " << QByteArray("\"  /a b  \"") << false;
    QTest::newRow("blanks after") << "/a b  " << QByteArray("\"/a b  \"") << true;
    QTest::newRow("windows folder") << "D:\\视频\\\"x\"" << QByteArray() << false;
}

void tst_SettingsFiles::outputFolderRoundTrip()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, record);
    QFETCH(bool, restored);

    const QString path = m_dir.filePath("setup.ini");
    QVERIFY(SetupFile::Save(path, {9, 0, 1, folder, 5}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    if (!record.isEmpty())
        QCOMPARE(written.split('\n').value(3), record + '\r');

    const std::optional<std::array<QString, 5>> fields = SetupFile::Load(path);
    QVERIFY(fields);
    QCOMPARE(fields->at(3), folder);
    QCOMPARE(fields->at(4), QString("5")); // nothing after the folder shifted
    const Layout layout = Layout::posix(m_dir.path(), "/w");
    QCOMPARE(StartupSettings(layout).outputFolder,
             restored ? folder : layout.location(Location::DefaultOutput));
}

// Anything but a small regular file in place of a settings file counts as no file, at once.
void tst_SettingsFiles::onlySmallRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");

    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("link to /dev/zero") << "zero" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("one byte over 64 KiB") << "over" << false;
    QTest::newRow("exactly 64 KiB") << "limit" << true;
    QTest::newRow("link to a small file") << "link" << true;
}

void tst_SettingsFiles::onlySmallRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);

    QTemporaryDir home;
    const auto place = [&](const QString &name, const QByteArray &content) {
        const QString path = home.filePath(name);
        const QByteArray padded = content + QByteArray(MaxSettingsFileBytes - content.size(), ' ');
        bool made = true;
        if (kind == "fifo")
            made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        else if (kind == "zero")
            made = QFile::link("/dev/zero", path);
        else if (kind == "folder")
            made = QDir(home.path()).mkdir(name);
        else if (kind == "link")
            made = WriteSettingsFile(path + ".real", content) && QFile::link(path + ".real", path);
        else
            made = bool(WriteSettingsFile(path, kind == "over" ? padded + ' ' : padded));
        return made;
    };
    QVERIFY(place("setup.ini", "\"9\"\r\n\"0\"\r\n\"0\"\r\n\"/saved\"\r\n\"8\"\r\n"));
    QVERIFY(place("options.ini", "1\r\n1\r\n10\r\n20\r\n"));

    // A FIFO opened as a file would wait for a writer, /dev/zero read as one would never end.
    const Layout layout = Layout::posix(home.path(), "/w");
    const ConversionSettings settings = StartupSettings(layout);
    AppOptions options{5, 6, 7, 9};
    LoadOptions(options, layout.location(Location::Options));

    if (read) {
        QCOMPARE(settings.outputFolder, QString("/saved"));
        QCOMPARE(settings.format, OutputFormat::Mp3);
        QCOMPARE(options, (AppOptions{1, 1, 10, 20}));
    } else {
        QCOMPARE(settings, DefaultSettings(layout));
        QCOMPARE(options, (AppOptions{0, 0, 7, 9})); // as without a file
    }
}

QTEST_APPLESS_MAIN(tst_SettingsFiles)
#include "tst_settingsfiles.moc"
