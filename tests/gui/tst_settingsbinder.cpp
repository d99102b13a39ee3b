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

namespace {

const QTime Clock(9, 30, 15);

void useLanguage(Language language)
{
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QVERIFY(InstallTranslations(language));
}

// Each window makes a work folder of its own; the commands are compared in one.
QStringList commandsFor(ConversionSettings settings, Layout layout, const QString &input)
{
    layout.workFolder = QStringLiteral("/work/velkarin-1");
    settings.outputFolder = WithTrailingSeparator(settings.outputFolder, layout.separator);
    const PathTaken nothingTaken = [](const QString &) { return false; };
    return {BuildStageOneCommand(settings, input, Clock, layout, nothingTaken).toText(),
            BuildStageTwoCommand(settings, input, Clock, layout, nothingTaken).toText()};
}

} // namespace

class tst_SettingsBinder : public QObject {
    Q_OBJECT

private slots:
    void sameCommandsInEveryLanguage_data();
    void sameCommandsInEveryLanguage();
};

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
    const CommandLineRequest request = ParseCommandLine(arguments << input);
    QCOMPARE(request.mode, CommandLineRequest::Mode::DryRun);

    QStringList first;
    QByteArray firstSetup;
    for (const Language language : {Language::Chinese, Language::English}) {
        useLanguage(language);
        QByteArray setup;
        QStringList fromWindow;
        {
            frmMain window(folder.home);
            auto *cmbOF = window.findChild<QComboBox *>("cmbOF");
            auto *cmbS = window.findChild<QComboBox *>("cmbS");
            cmbOF->setCurrentIndex(int(*request.format));
            if (size == QLatin1String("original"))
                cmbS->setCurrentIndex(0); // the item as the user sees it
            else if (!size.isEmpty())
                cmbS->setEditText(size);
            fromWindow = commandsFor(window.currentSettings(), window.layout(), input);

            ConversionSettings fromCommandLine = StartupSettings(window.layout());
            request.applyTo(fromCommandLine);
            QCOMPARE(commandsFor(fromCommandLine, window.layout(), input), fromWindow);
            QCOMPARE(window.currentSettings(), fromCommandLine);

            QFile::remove(folder.setupPath());
            window.imgExit_Click();
            setup = folder.read(folder.setupPath());
            QFile::remove(folder.setupPath());
        }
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

QTEST_MAIN(tst_SettingsBinder)
#include "tst_settingsbinder.moc"
