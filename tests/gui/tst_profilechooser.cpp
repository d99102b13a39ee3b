// The profiles in the window: chosen, adjusted in the boxes, kept as one's own over a restart,
// exported and imported, deleted, and run as a batch, with setup.ini as it always was.
#include "../footage.h"
#include "convert/batchengine.h"
#include "convert/commandbuilder.h"
#include "convert/outputnaming.h"
#include "dialoganswer.h"
#include "filelist/filelist.h"
#include "settings/batchendactions.h"
#include "windowfixture.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Profiles are read from the source tree, so every test sees the same shipped files. The encoder
// adapters are read from the build tree's data folder, which only the batch test needs.
const QString ShippedProfiles = QStringLiteral(VELKARIN_SOURCE_DIR "/resources/profiles");
const QString DataDir = QStringLiteral(VELKARIN_BUILD_DIR "/data");

// A portable program folder with the shipped profiles, as the build tree has them.
void addShippedProfiles(const ProgramFolder &folder)
{
    // The program folder starts without a profiles folder, so it is made first. Only *.json files
    // are copied; other files in the resources folder are left behind.
    QDir().mkpath(folder.home + "/profiles");
    for (const QString &name : QDir(ShippedProfiles).entryList({"*.json"}, QDir::Files))
        QFile::copy(ShippedProfiles + '/' + name, folder.home + "/profiles/" + name);
}

// findChild searches all descendants by object name and gives null when none matches. The callers
// dereference the result at once.
QComboBox *box(const QWidget &window, const char *name)
{
    return window.findChild<QComboBox *>(QLatin1String(name));
}

QAction *action(const QWidget &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

// Looks up an output-format entry by its item data. The index check requires a profile: the plain
// formats fill the first OutputFormatCount entries, and an unknown id gives -1, which fails too. A
// failed QVERIFY2 returns only from this helper, not from the calling test.
void choose(const QWidget &window, const QString &id)
{
    QComboBox *formats = box(window, "cmbOF");
    const int index = formats->findData(id);
    QVERIFY2(index >= OutputFormatCount, qPrintable(id));
    formats->setCurrentIndex(index);
}

QString chosenId(const QWidget &window)
{
    return box(window, "cmbOF")->currentData().toString();
}

// An unknown step makes findData give -1, and setCurrentIndex(-1) clears the box. The comparison
// then fails on empty data instead of quietly keeping the previous step.
void chooseQuality(const QWidget &window, const QString &step)
{
    QComboBox *quality = box(window, "cmbQ");
    quality->setCurrentIndex(quality->findData(step));
    QCOMPARE(quality->currentData().toString(), step);
}

// The one command a profile runs for a file, with the clock part of the output name masked and
// the program folder named HOME.
QString commandOf(ConversionSettings settings, const Layout &layout)
{
    // The output folder is fixed, ended with the layout's own separator, so windows with different
    // program folders build comparable commands.
    settings.outputFolder = WithTrailingSeparator(QStringLiteral("/out"), layout.separator);
    // Answers false for every path, so the built name never depends on what already exists on
    // disk.
    const PathTaken nothingTaken = [](const QString &) { return false; };
    // The source path and clock time are fixed, so two calls with equal settings give equal text.
    return BuildStageOneCommand(settings, QStringLiteral("/in/a b.mov"), QTime(9, 30, 15), layout,
                                nothingTaken)
        .toText();
}

// Example: "HOME/x-093015.mp4" becomes "HOME/x-T.mp4", and "x-1234-2.mp4" becomes "x-T-2.mp4",
// keeping the dash-number group. trimmed() drops a trailing newline, so printed output compares
// with toText().
QString masked(QString text, const QString &home)
{
    return text.replace(home, QStringLiteral("HOME"))
        .replace(QRegularExpression("-[0-9]{3,6}(-[0-9]+)?\\."), "-T\\1.")
        .trimmed();
}

// Gives names only, and an empty list when the folder does not exist, as before anything is saved
// or imported.
QStringList jsonFiles(const QString &folder)
{
    return QDir(folder).entryList({"*.json"}, QDir::Files);
}

} // namespace

// Every slot builds its own ProgramFolder and windows, so no slot depends on files another one
// left.
class tst_ProfileChooser : public QObject {
    Q_OBJECT

private slots:
    void chosenSavedAsOwnKeptOverARestart_data();
    void chosenSavedAsOwnKeptOverARestart();
    void backToTheNineAsIfNeverLeft();
    void importOfAnExportRunsAsTheCommandLine();
    void invalidImportRefusedWithItsPath_data();
    void invalidImportRefusedWithItsPath();
    void deleteOnlyOnesOwn();
    void profileBatchConverts();
};

void tst_ProfileChooser::chosenSavedAsOwnKeptOverARestart_data()
{
    // setup.ini before and after, as the window wrote it before there were profiles (HOME stands
    // for the program folder).
    QTest::addColumn<QByteArray>("setupBefore");
    QTest::addColumn<QByteArray>("setupAfter");
    // Rows differ in what setup.ini held before the window ran. The after bytes show which fields
    // the window rewrites and which it carries over.
    QTest::newRow("no setup.ini")
        << QByteArray() << QByteArray("\"13\"\r\n\"1\"\r\n\"1\"\r\n\"HOME/output\"\r\n\"0\"\r\n");
    // The saved folder and the last field come back unchanged, while the first two fields are
    // rewritten.
    QTest::newRow("restored")
        << QByteArray("\"9\"\r\n\"5\"\r\n\"0\"\r\n\"HOME/saved\"\r\n\"8\"\r\n")
        << QByteArray("\"13\"\r\n\"0\"\r\n\"1\"\r\n\"HOME/saved\"\r\n\"8\"\r\n");
    // A first field that is no number, and a folder path whose quotes are doubled inside the
    // quoted field, which must be written back byte for byte.
    QTest::newRow("odd values")
        << QByteArray("\"x\"\r\n\"2\"\r\n\"1\"\r\n\"HOME/my \"\"best\"\" clips\"\r\n\"3\"\r\n")
        << QByteArray("\"5\"\r\n\"-1\"\r\n\"1\"\r\n\"HOME/my \"\"best\"\" clips\"\r\n\"3\"\r\n");
}

void tst_ProfileChooser::chosenSavedAsOwnKeptOverARestart()
{
    QFETCH(QByteArray, setupBefore);
    QFETCH(QByteArray, setupAfter);
    ProgramFolder folder;
    addShippedProfiles(folder);
    // Without a setup.ini the window starts from its own defaults, as in the first row.
    if (!setupBefore.isEmpty())
        folder.write(folder.setupPath(), setupBefore.replace("HOME", folder.home.toUtf8()));
    setupAfter.replace("HOME", folder.home.toUtf8());

    // Declared outside the block so the settings can be compared with the restarted window.
    ConversionSettings chosen;
    {
        // The window lives only in this block, so it is gone before setup.ini is read below.
        frmMain window(folder.home);
        window.show();
        choose(window, "mp4");
        // The boxes show what the profile uses and grey the rest.
        QCOMPARE(box(window, "cmbQ")->currentData().toString(), "good");
        // The mp4 profile offers four quality steps in the box.
        QCOMPARE(box(window, "cmbQ")->count(), 4);
        QCOMPARE(box(window, "cmbBR")->currentText(), "160");
        QCOMPARE(box(window, "cmbChannel")->currentIndex(), 1);
        QCOMPARE(box(window, "cmbS")->currentText(), ShownFrameSize(OriginalSizeText()));
        for (const char *name : {"cmbS", "cmbBR", "cmbChannel", "cmbQ"})
            QVERIFY2(box(window, name)->isEnabled(), name);
        // Boxes the profile does not use are greyed, and each carries a tooltip saying why.
        for (const char *name : {"cmbVB", "cmbF", "cmbR"}) {
            QVERIFY2(!box(window, name)->isEnabled(), name);
            QVERIFY2(!box(window, name)->toolTip().isEmpty(), name);
        }
        QVERIFY(!action(window, "actDeleteProfile")->isEnabled()); // a shipped one

        // Quality, audio bitrate and size are changed before saving, so the kept profile must hold
        // all three.
        chooseQuality(window, "high");
        box(window, "cmbBR")->setEditText("128");
        box(window, "cmbS")->setEditText("1280x720");
        action(window, "actSaveProfile")->trigger();
        auto *name = shownDialog<QInputDialog>(window);
        QVERIFY(name);
        // A non-ASCII name shows that the display name is kept as typed. The id and the file name
        // come from the profile's id instead ("my-mp4").
        name->setTextValue(QStringLiteral("客厅电视"));
        name->accept();

        QCOMPARE(chosenId(window), "my-mp4");
        QCOMPARE(box(window, "cmbOF")->currentText(), QStringLiteral("客厅电视"));
        QCOMPARE(jsonFiles(folder.home + "/user-profiles"), QStringList{"my-mp4.json"});
        QVERIFY(action(window, "actDeleteProfile")->isEnabled());
        chosen = window.currentSettings();
        QCOMPARE(chosen.profile->audio.bitrate, 128);
        // "1280x720" in the size box becomes a maximum width of 1280.
        QCOMPARE(chosen.profile->video->maxWidth, 1280);
        QCOMPARE(chosen.quality, "high");
        // Exit is where setup.ini gets written; it is compared only after this.
        window.imgExit_Click();
    }
    QCOMPARE(folder.read(folder.setupPath()), setupAfter);

    frmMain again(folder.home);
    QComboBox *formats = box(again, "cmbOF");
    QCOMPARE(chosenId(again), "my-mp4");
    // One's own profiles are listed after the shipped ones.
    QCOMPARE(formats->itemData(formats->count() - 1).toString(), "my-mp4"); // one's own last
    QCOMPARE(again.currentSettings(), chosen);
    QCOMPARE(box(again, "cmbQ")->currentData().toString(), "high");
    again.imgExit_Click();
    // A second exit writes the same bytes, so keeping a profile does not drift setup.ini over
    // restarts.
    QCOMPARE(folder.read(folder.setupPath()), setupAfter);
}

void tst_ProfileChooser::backToTheNineAsIfNeverLeft()
{
    ProgramFolder folder;
    addShippedProfiles(folder);
    // This window never touches a profile, and serves as the reference for the one below.
    frmMain direct(folder.home);
    box(direct, "cmbOF")->setCurrentIndex(3);
    box(direct, "cmbS")->setEditText("400x300");
    box(direct, "cmbOF")->setCurrentIndex(5);

    frmMain window(folder.home);
    box(window, "cmbOF")->setCurrentIndex(3);
    box(window, "cmbS")->setEditText("400x300");
    choose(window, "webm");
    // flac is sound only, so size, quality and bitrate grey out while channels stay usable.
    choose(window, "flac"); // sound only: no size, no quality
    QVERIFY(!box(window, "cmbS")->isEnabled() && !box(window, "cmbQ")->isEnabled());
    QVERIFY(!box(window, "cmbBR")->isEnabled() && box(window, "cmbChannel")->isEnabled());
    box(window, "cmbOF")->setCurrentIndex(5);

    // Leaving the profiles for a plain format must give the same settings as never having chosen a
    // profile.
    QCOMPARE(window.currentSettings(), direct.currentSettings());
    QVERIFY(!window.currentSettings().profile);
    // The boxes are as the format alone greys them (MOV: its size only, each other one with
    // what the format uses instead).
    for (const char *name : {"cmbS", "cmbVB", "cmbF", "cmbR", "cmbBR", "cmbChannel", "cmbQ"}) {
        QCOMPARE(box(window, name)->isEnabled(), box(direct, name)->isEnabled());
        QCOMPARE(box(window, name)->toolTip(), box(direct, name)->toolTip());
    }
    QVERIFY(box(window, "cmbS")->isEnabled() && !box(window, "cmbVB")->isEnabled());
    QVERIFY(!box(window, "cmbQ")->isEnabled());
    // profile.ini keeps empty values once a plain format is chosen, so a restart starts with no
    // profile.
    QCOMPARE(folder.read(folder.home + "/profile.ini"), QByteArray("profile=\r\nquality=\r\n"));
}

void tst_ProfileChooser::importOfAnExportRunsAsTheCommandLine()
{
    ProgramFolder here;
    addShippedProfiles(here);
    ProgramFolder clean;
    // The export goes outside both program folders, with spaces in its name.
    const QString file = here.root.path() + "/for the other machine.json";

    frmMain window(here.home);
    window.show();
    choose(window, "tv");
    chooseQuality(window, "small");
    box(window, "cmbS")->setEditText("1280x720");
    // Index 0 of the channel box, which the check below expects as "-ac 1".
    box(window, "cmbChannel")->setCurrentIndex(0);
    // The command is taken before exporting, from the settings as the window holds them.
    const QString exported
        = masked(commandOf(window.currentSettings(), window.layout()), here.home);
    action(window, "actExportProfile")->trigger();
    auto *save = shownDialog<QFileDialog>(window);
    QVERIFY(save);
    choose(*save, file);
    QVERIFY(QFile::exists(file));

    frmMain other(clean.home);
    other.show();
    // The clean folder has no shipped profiles, so only the plain formats are listed before the
    // import.
    QCOMPARE(box(other, "cmbOF")->count(), OutputFormatCount);
    action(other, "actImportProfile")->trigger();
    auto *open = shownDialog<QFileDialog>(other);
    QVERIFY(open);
    choose(*open, file);
    // The import keeps the profile's id and stores it in user-profiles as "tv.json".
    QCOMPARE(chosenId(other), "tv");
    QCOMPARE(jsonFiles(clean.home + "/user-profiles"), QStringList{"tv.json"});
    const QString imported = masked(commandOf(other.currentSettings(), other.layout()), clean.home);
    QCOMPARE(imported, exported);
    // The window changes reached the command: a CRF rate from the quality, one audio channel, and
    // a width capped at 1280.
    QVERIFY2(imported.contains("-crf ") && imported.contains("-ac 1")
                 && imported.contains("min(iw,1280)"),
             qPrintable(imported));

    // A dry run fails a file that is not there, as the batch would: it gets one.
    QTemporaryDir sources;
    const QString source = sources.filePath("a b.mov");
    QFile sourceFile(source);
    QVERIFY(sourceFile.open(QIODevice::WriteOnly));
    sourceFile.close();
    QProcess dryRun;
    // The command-line program is pointed at the clean folder, where "tv" now exists only as the
    // imported profile.
    dryRun.start(VELKARIN_BUILD_DIR "/velkarin",
                 {"--home", clean.home, "--dry-run", "--format", "tv", "--output", "/out", source});
    QVERIFY(dryRun.waitForFinished(60000));
    QCOMPARE(dryRun.exitCode(), 0);
    // The real source path is turned back into the fixed one commandOf uses, so the two texts can
    // be compared.
    const QString printed
        = QString::fromUtf8(dryRun.readAllStandardOutput()).replace(source, "/in/a b.mov");
    QCOMPARE(masked(printed, clean.home), imported);
}

void tst_ProfileChooser::invalidImportRefusedWithItsPath_data()
{
    // The rows are built from the shipped mp4 profile, so each one breaks exactly one thing.
    QFile shipped(ShippedProfiles + "/mp4.json");
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray mp4 = shipped.readAll();
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("not JSON") << QByteArray("{\"id\": \"half\", ");
    // The replace matches exact bytes, so the shipped file must write the id with one space after
    // the colon. Otherwise this row would import a valid profile.
    QTest::newRow("a word of the nine")
        << QByteArray(mp4).replace("\"id\": \"mp4\"", "\"id\": \"mp3\"");
    QTest::newRow("unknown codec") << QByteArray(mp4).replace("\"h264\"", "\"h266\"");
}

void tst_ProfileChooser::invalidImportRefusedWithItsPath()
{
    QFETCH(QByteArray, bytes);
    ProgramFolder folder;
    addShippedProfiles(folder);
    const QString file = folder.root.path() + "/not a profile.json";
    folder.write(file, bytes);

    frmMain window(folder.home);
    window.show();
    const int count = box(window, "cmbOF")->count();
    // Taken before the import, to prove a refused file changes nothing.
    const ConversionSettings before = window.currentSettings();
    action(window, "actImportProfile")->trigger();
    auto *open = shownDialog<QFileDialog>(window);
    QVERIFY(open);
    choose(*open, file);

    auto *message = shownDialog<QMessageBox>(window);
    QVERIFY(message);
    // The message names the file in native separators, followed by ": " and the reason.
    QVERIFY2(message->text().contains(QDir::toNativeSeparators(file) + ": "),
             qPrintable(message->text()));
    QCOMPARE(box(window, "cmbOF")->count(), count);
    QCOMPARE(window.currentSettings(), before);
    // Nothing is copied into user-profiles when a file is refused.
    QVERIFY(jsonFiles(folder.home + "/user-profiles").isEmpty());
}

void tst_ProfileChooser::deleteOnlyOnesOwn()
{
    ProgramFolder folder;
    addShippedProfiles(folder);
    QFile flac(ShippedProfiles + "/flac.json");
    QVERIFY(flac.open(QIODevice::ReadOnly));
    const QString own = folder.home + "/user-profiles/kept.json";
    // The file name differs from the id, so the delete question must name the file actually
    // loaded, not one derived from "my-flac".
    folder.write(own, flac.readAll().replace("\"id\": \"flac\"", "\"id\": \"my-flac\""));

    frmMain window(folder.home);
    window.show();
    // A plain format is chosen first, and is expected back after the deletion below.
    box(window, "cmbOF")->setCurrentIndex(2);
    choose(window, "flac");
    QVERIFY(!action(window, "actDeleteProfile")->isEnabled());
    choose(window, "my-flac");
    QVERIFY(action(window, "actDeleteProfile")->isEnabled());

    // "No" is answered first and must keep the file; "Yes" then removes it.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        action(window, "actDeleteProfile")->trigger();
        auto *question = shownDialog<QMessageBox>(window);
        QVERIFY(question);
        QVERIFY(question->text().contains(QDir::toNativeSeparators(own)));
        question->button(answer)->click();
        QCOMPARE(QFile::exists(own), answer == QMessageBox::No);
    }
    QCOMPARE(box(window, "cmbOF")->findData("my-flac"), -1);
    QVERIFY(box(window, "cmbOF")->findData("flac") >= 0);
    // With its profile deleted, the window goes back to the plain format chosen before the
    // profiles.
    QCOMPARE(box(window, "cmbOF")->currentIndex(), 2); // the last of the nine again
    QVERIFY(!window.currentSettings().profile);
    QCOMPARE(folder.read(folder.home + "/profile.ini"), QByteArray("profile=\r\nquality=\r\n"));
}

void tst_ProfileChooser::profileBatchConverts()
{
    // The test is skipped rather than failed when any adapter is missing from the build tree.
    for (const char *tool : {"conv", "coder", "coder2"}) {
        if (!QFile::exists(DataDir + '/' + QLatin1String(tool)))
            QSKIP("the encoder adapters are not built");
    }
    ProgramFolder folder;
    addShippedProfiles(folder);
    QDir().mkpath(folder.home + "/data");
    for (const char *tool : {"conv", "coder", "coder2"})
        QFile::link(DataDir + '/' + QLatin1String(tool), folder.home + "/data/" + tool);
    const QString clip = folder.root.path() + "/in/clip.flv";
    QDir().mkpath(folder.root.path() + "/in");
    QVERIFY(MakeFootageClip(clip, 1));
    const QString out = folder.root.path() + "/out";

    frmMain window(folder.home);
    window.show();
    // No-op end actions stop a finished batch from playing a sound or opening a folder.
    window.endActions().setPlaySound([] {});
    window.endActions().setOpenFolder([](const QString &) {});
    choose(window, "mp4");
    chooseQuality(window, "small");
    window.findChild<QLineEdit *>("txtPath")->setText(out);
    window.fileList().AddPath(clip);
    // The spy is attached before the click, so a quick finish is not missed.
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);
    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    // While the batch runs, quality and format are locked.
    QVERIFY(!box(window, "cmbQ")->isEnabled() && !box(window, "cmbOF")->isEnabled());
    QVERIFY(finished.wait(120000));
    // The first argument of finished is the list of failed files, which must be empty.
    QCOMPARE(finished.at(0).at(0).value<QList<FailedFile>>().size(), 0);
    // Unlocked, the boxes the profile does not use stay grey.
    QVERIFY(box(window, "cmbQ")->isEnabled() && !box(window, "cmbVB")->isEnabled());

    const QFileInfoList made = QDir(out).entryInfoList(QDir::Files);
    QCOMPARE(made.size(), 1);
    QVERIFY2(made[0].fileName().endsWith(".mp4"), qPrintable(made[0].fileName()));
    QProcess probe;
    // ffprobe must be on PATH. It prints one codec name per stream; here the order expected is the
    // h264 video stream, then the aac audio stream.
    probe.start("ffprobe",
                {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                 made[0].filePath()});
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             QStringList({"h264", "aac"}));
}

// QTEST_MAIN makes the application object and runs every private slot. Because the class has
// Q_OBJECT in a .cpp file, the generated .moc file must be included here.
QTEST_MAIN(tst_ProfileChooser)
#include "tst_profilechooser.moc"
