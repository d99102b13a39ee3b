// The window and the command line share one source of settings, whatever the desktop's language:
// the same choices give the same commands and the same setup.ini in Chinese and in English.
#include "app/commandline.h"
#include "app/language.h"
#include "convert/commandbuilder.h"
#include "convert/outputnaming.h"
#include "settings/setupfile.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QTranslator>
#include <QtTest>
#include <functional>

namespace {

// A fixed clock handed to both builders, so the time part of every output name is the same in the
// window's commands and the command line's, and the two lists can be compared as text.
const QTime Clock(9, 30, 15);

void useLanguage(Language language)
{
    // Every translator the application holds is removed and deleted before the new language goes
    // in; a translator of the previous language left in place could still answer for a string the
    // new one does not translate, and the second pass would not be purely that language.
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    // On failure QVERIFY returns from this helper only; the test is already marked failed but
    // carries on with whatever translators remain.
    QVERIFY(InstallTranslations(language));
}

// Each window makes a work folder of its own; the commands are compared in one.
QStringList commandsFor(ConversionSettings settings, Layout layout, const QString &input)
{
    layout.workFolder = QStringLiteral("/work/velkarin-1");
    // Both sides pass their output folder through WithTrailingSeparator with the layout's
    // separator, so the window and the command line reach the builders with the folder spelled one
    // way.
    settings.outputFolder = WithTrailingSeparator(settings.outputFolder, layout.separator);
    // Every path counts as not taken, so files that happen to exist cannot make the two sides'
    // commands differ.
    const PathTaken nothingTaken = [](const QString &) { return false; };
    // Stage one then stage two, as text; comparing two such lists compares both stages in order.
    return {BuildStageOneCommand(settings, input, Clock, layout, nothingTaken).toText(),
            BuildStageTwoCommand(settings, input, Clock, layout, nothingTaken).toText()};
}

} // namespace

class tst_SettingsBinder : public QObject {
    Q_OBJECT

private slots:
    void sameCommandsInEveryLanguage_data();
    void sameCommandsInEveryLanguage();
    void boxesEnabledAsTheCommandsUseThem_data();
    void boxesEnabledAsTheCommandsUseThem();
};

// Nine formats times four size choices, 36 rows: no --size (the format's preset), "original" and
// two typed sizes. The empty size is tagged "preset" in the row name, as in "mp3 preset" or "rmvb
// 640x360".
void tst_SettingsBinder::sameCommandsInEveryLanguage_data()
{
    QTest::addColumn<QString>("format"); // as --format names it
    QTest::addColumn<QString>("size"); // as --size takes it

    const QStringList formats{"rmvb", "rm", "mpg", "avi", "mp4hd", "mov", "mp4phone", "3gp", "mp3"};
    for (const QString &format : formats) {
        for (const char *size : {"", "original", "320x240", "640x360"}) {
            const QString row = format + QLatin1Char(' ') + (*size ? size : "preset");
            QTest::newRow(qPrintable(row)) << format << QString::fromLatin1(size);
        }
    }
}

void tst_SettingsBinder::sameCommandsInEveryLanguage()
{
    QFETCH(QString, format);
    QFETCH(QString, size);

    ProgramFolder folder;
    const QString input = folder.root.path() + QStringLiteral("/in/clip.flv");
    QStringList arguments{"--dry-run", "--home", folder.home, "--format", format};
    if (!size.isEmpty())
        arguments << "--size" << size;
    // The input goes last. The parse must come out as a dry run, or the request compared below is
    // not the one the command line would carry out.
    const CommandLineRequest request = ParseCommandLine(arguments << input);
    QCOMPARE(request.mode, CommandLineRequest::Mode::DryRun);

    QStringList first;
    QByteArray firstSetup;
    // Chinese runs first; its commands and its setup.ini bytes become the reference that the
    // English pass must equal byte for byte.
    for (const Language language : {Language::Chinese, Language::English}) {
        useLanguage(language);
        QByteArray setup;
        QStringList fromWindow;
        {
            // Built inside its own block, so each language gets a fresh window and the previous
            // window is gone before the next one is made.
            frmMain window(folder.home);
            auto *cmbOF = window.findChild<QComboBox *>("cmbOF");
            auto *cmbS = window.findChild<QComboBox *>("cmbS");
            // The parsed format's enum value is used as the index into cmbOF, so the order of that
            // enum and the order of the box's items must agree.
            cmbOF->setCurrentIndex(int(*request.format));
            // "original" is picked as item 0 rather than typed, because that item's text is
            // translated and differs between the passes. Any other size is typed exactly as the
            // command line gives it.
            if (size == QLatin1String("original"))
                cmbS->setCurrentIndex(0); // the item as the user sees it
            else if (!size.isEmpty())
                cmbS->setEditText(size);
            fromWindow = commandsFor(window.currentSettings(), window.layout(), input);

            // The command line's settings start from the same startup values as the window's and
            // then take the parsed request. Their commands and the settings themselves must both
            // equal the window's.
            ConversionSettings fromCommandLine = StartupSettings(window.layout());
            request.applyTo(fromCommandLine);
            QCOMPARE(commandsFor(fromCommandLine, window.layout(), input), fromWindow);
            QCOMPARE(window.currentSettings(), fromCommandLine);

            // setup.ini is removed before the exit so the bytes read are the ones this exit wrote.
            // It is removed again afterwards so the next language's window does not start from
            // them.
            QFile::remove(folder.setupPath());
            window.imgExit_Click();
            setup = folder.read(folder.setupPath());
            QFile::remove(folder.setupPath());
        }
        // An empty read means the exit wrote no setup.ini at all.
        QVERIFY(!setup.isEmpty());
        if (first.isEmpty()) {
            first = fromWindow;
            firstSetup = setup;
        } else {
            QCOMPARE(fromWindow, first);
            QCOMPARE(setup, firstSetup);
        }
    }
    // A sized frame reaches the tool as its size, never as a shown text.
    for (const QString &command : first)
        QVERIFY2(!command.contains(QStringLiteral("原始大小"))
                     && !command.contains(QStringLiteral("Original size")),
                 qPrintable(command));
}

// A box is enabled exactly when another value in it changes a command the format runs; a
// disabled one says in its tooltip what is used in its place.
void tst_SettingsBinder::boxesEnabledAsTheCommandsUseThem_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("size"); // typed into the size box; empty keeps the preset's
    // Box names are given in the order of the changes table below, because the lists are compared
    // element by element.
    QTest::addColumn<QStringList>("enabled");

    const QStringList all{"cmbS", "cmbVB", "cmbF", "cmbR", "cmbBR", "cmbChannel"};
    // For rmvb and rm, a typed size brings in the bitrate, sample rate, audio bitrate and channel
    // boxes; with the source size only cmbS counts.
    QTest::newRow("rmvb, source size") << 0 << "" << QStringList{"cmbS"};
    QTest::newRow("rmvb, 640x360")
        << 0 << "640x360" << QStringList{"cmbS", "cmbVB", "cmbR", "cmbBR", "cmbChannel"};
    QTest::newRow("rm, source size") << 1 << "" << QStringList{"cmbS"};
    QTest::newRow("rm, 640x360") << 1 << "640x360"
                                 << QStringList{"cmbS", "cmbVB", "cmbR", "cmbBR", "cmbChannel"};
    QTest::newRow("mpg") << 2 << "640x360" << QStringList{"cmbVB", "cmbF", "cmbBR"};
    QTest::newRow("avi") << 3 << "" << QStringList{"cmbVB", "cmbF", "cmbBR"};
    QTest::newRow("mp4 hd") << 4 << "640x360" << QStringList{"cmbVB", "cmbBR"};
    // mov, mp4 phone and 3gp take only the size from the boxes, whatever size is set; mp3 takes
    // only the audio boxes.
    QTest::newRow("mov") << 5 << "" << QStringList{"cmbS"};
    QTest::newRow("mov, 640x360") << 5 << "640x360" << QStringList{"cmbS"};
    QTest::newRow("mp4 phone") << 6 << "" << QStringList{"cmbS"};
    QTest::newRow("3gp") << 7 << "640x360" << QStringList{"cmbS"};
    QTest::newRow("mp3") << 8 << "" << QStringList{"cmbR", "cmbBR", "cmbChannel"};
}

void tst_SettingsBinder::boxesEnabledAsTheCommandsUseThem()
{
    QFETCH(int, format);
    QFETCH(QString, size);
    QFETCH(QStringList, enabled);

    ProgramFolder folder;
    const QString input = folder.root.path() + QStringLiteral("/in/clip.flv");
    frmMain window(folder.home);
    window.findChild<QComboBox *>("cmbOF")->setCurrentIndex(format);
    if (!size.isEmpty())
        window.findChild<QComboBox *>("cmbS")->setEditText(size);

    // The settings as the window shows them, and their commands: the baseline that each single
    // change is measured against.
    const ConversionSettings shown = window.currentSettings();
    const QStringList runs = commandsFor(shown, window.layout(), input);
    // Each box given another value, as the user could type or pick it.
    const std::pair<const char *, std::function<void(ConversionSettings &)>> changes[] = {
        {"cmbS",
         [](ConversionSettings &s) {
             // Toggles between a fixed size and the original-size text, so the value always
             // differs from the current one: "656x368" becomes the original-size text, and
             // anything else becomes "656x368". The channel entry below flips index 0 and 1 the
             // same way.
             s.frameSize = s.frameSize == QLatin1String("656x368") ? OriginalSizeText()
                                                                   : QStringLiteral("656x368");
         }},
        {"cmbVB", [](ConversionSettings &s) { s.videoBitrate = QStringLiteral("777"); }},
        {"cmbF", [](ConversionSettings &s) { s.frameRate = QStringLiteral("31"); }},
        {"cmbR", [](ConversionSettings &s) { s.sampleRate = QStringLiteral("22222"); }},
        {"cmbBR", [](ConversionSettings &s) { s.audioBitrate = QStringLiteral("99"); }},
        {"cmbChannel", [](ConversionSettings &s) { s.channelIndex = 1 - s.channelIndex; }},
    };
    QStringList usedByCommands;
    QStringList enabledBoxes;
    // Each change is made on a copy of the baseline, so only one box differs at a time.
    for (const auto &[name, change] : changes) {
        ConversionSettings changed = shown;
        change(changed);
        // A box counts as used when its new value alters either stage's command.
        if (commandsFor(changed, window.layout(), input) != runs)
            usedByCommands << QString::fromLatin1(name);
        const auto *box = window.findChild<QComboBox *>(QString::fromLatin1(name));
        if (box->isEnabled())
            enabledBoxes << QString::fromLatin1(name);
        // An enabled box must have an empty tooltip and a disabled one a non-empty one; the
        // failure message names the box.
        QVERIFY2(box->isEnabled() == box->toolTip().isEmpty(), name);
    }
    // The expected list must equal both what the commands use and what the window enables, which
    // ties the window's enabling to the command builders.
    QCOMPARE(usedByCommands, enabled);
    QCOMPARE(enabledBoxes, enabled);
    // The format box itself stays enabled in every row.
    QVERIFY(window.findChild<QComboBox *>("cmbOF")->isEnabled());
}

QTEST_MAIN(tst_SettingsBinder)
#include "tst_settingsbinder.moc"
