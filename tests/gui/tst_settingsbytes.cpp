#include "ui/frmmain.h"

#include "windowfixture.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

// The bytes the program writes and prints for given settings files: --dry-run's command lines,
// and setup.ini, options.ini and batch.ini after the window has stored them (the options dialog
// confirmed, the after-batch choice changed, the window left). Recorded from the program as it
// was before the settings and the batch were gathered into one owner and one set-up; any change
// here changes what users' files hold.
class tst_SettingsBytes : public QObject {
    Q_OBJECT

private slots:
    void sameBytes_data();
    void sameBytes();
};

namespace {

// The clock part of an output name changes from run to run, the program folder from test to test.
QByteArray masked(QByteArray text, const QString &home)
{
    text.replace(home.toUtf8(), "HOME");
    return QString::fromUtf8(text)
        .replace(QRegularExpression("-[0-9]{3,6}(-[0-9]+)?\\."), "-T\\1.")
        .replace(QRegularExpression("velkarin-[A-Za-z0-9]{6}"), "velkarin-XXXXXX")
        .toUtf8();
}

} // namespace

void tst_SettingsBytes::sameBytes_data()
{
    // Files before (an empty value: no file; HOME stands for the program folder), the dry-run's
    // arguments after --home, the after-batch choice set in the window; the bytes after.
    QTest::addColumn<QByteArray>("setupBefore");
    QTest::addColumn<QByteArray>("optionsBefore");
    QTest::addColumn<QByteArray>("batchBefore");
    QTest::addColumn<QStringList>("dryRunArguments");
    QTest::addColumn<int>("afterBatch");
    QTest::addColumn<QByteArray>("dryRun");
    QTest::addColumn<QByteArray>("setupAfter");
    QTest::addColumn<QByteArray>("optionsAfter");
    QTest::addColumn<QByteArray>("batchAfter");

    QTest::newRow("no files")
        << QByteArray() << QByteArray() << QByteArray()
        << QStringList{"--format", "rmvb", "/a/b c.flv", "/a/b c.flv"} << 0
        << QByteArray(
               "HOME/data/conv \"/a/b c.flv\" -oac mp3lame -lameopts preset=320 -ovc lavc "
               "-lavcopts vcodec=mpeg4:vbitrate=1200 -of avi -o WORK/velkarin-XXXXXX/tmp.mp4\n"
               "HOME/data/coder -i WORK/velkarin-XXXXXX/tmp.mp4 -y -vcodec rv10 -b 1200k -f rm -ab "
               "128k -ac 2 \"/o/u t/b c-T.rmvb\"\n"
               "HOME/data/conv \"/a/b c.flv\" -oac mp3lame -lameopts preset=320 -ovc lavc "
               "-lavcopts vcodec=mpeg4:vbitrate=1200 -of avi -o WORK/velkarin-XXXXXX/tmp.mp4\n"
               "HOME/data/coder -i WORK/velkarin-XXXXXX/tmp.mp4 -y -vcodec rv10 -b 1200k -f rm -ab "
               "128k -ac 2 \"/o/u t/b c-T-2.rmvb\"\n")
        << QByteArray("\"13\"\r\n"
                      "\"1\"\r\n"
                      "\"1\"\r\n"
                      "\"HOME/output\"\r\n"
                      "\"0\"\r\n")
        << QByteArray("0\r\n"
                      "0\r\n"
                      "0\r\n"
                      "0\r\n")
        << QByteArray("jobs=1\r\n"
                      "onepass=0\r\n"
                      "afterbatch=0\r\n"
                      "keepdate=1\r\n");
    QTest::newRow("restored, one pass")
        << QByteArray("\"9\"\r\n\"5\"\r\n\"0\"\r\n\"HOME/saved\"\r\n\"8\"\r\n")
        << QByteArray("1\r\n0\r\n0\r\n0\r\n")
        << QByteArray("jobs=3\r\nonepass=1\r\nafterbatch=0\r\nkeepdate=0\r\n")
        << QStringList{"/a/b.flv"} << 1
        << QByteArray("HOME/data/coder -i \"/a/b.flv\" -y -vn -ar 48000 -ab 320k -ac 2 \"/o/u "
                      "t/b-T.mp3\"\n")
        << QByteArray("\"13\"\r\n"
                      "\"0\"\r\n"
                      "\"1\"\r\n"
                      "\"HOME/saved\"\r\n"
                      "\"8\"\r\n")
        << QByteArray("1\r\n"
                      "0\r\n"
                      "0\r\n"
                      "0\r\n")
        << QByteArray("jobs=3\r\n"
                      "onepass=1\r\n"
                      "afterbatch=1\r\n"
                      "keepdate=0\r\n");
    QTest::newRow("odd values kept or mended")
        << QByteArray("\"x\"\r\n\"2\"\r\n\"1\"\r\n\"HOME/my \"\"best\"\" clips\"\r\n\"3\"\r\n")
        << QByteArray("0\r\n1\r\n5\r\n9\r\n") << QByteArray("jobs=99\nfoo=1\nkeepdate=0\n")
        << QStringList{"--one-pass", "--abitrate", "96", "/a/b.flv"} << 1
        << QByteArray("HOME/data/conv \"/a/b.flv\" -oac lavc -lavcopts acodec=mp2:abitrate=96 -ovc "
                      "lavc -lavcopts vcodec=mpeg1video:vbitrate=600:vpass=1 -ofps 24 -of lavf "
                      "-lavfopts format=yuv4mpeg -o \"/o/u t/b-T.avi\"\n")
        << QByteArray("\"5\"\r\n"
                      "\"-1\"\r\n"
                      "\"1\"\r\n"
                      "\"HOME/my \"\"best\"\" clips\"\r\n"
                      "\"3\"\r\n")
        << QByteArray("0\r\n"
                      "1\r\n"
                      "5\r\n"
                      "9\r\n")
        << QByteArray("jobs=1\r\n"
                      "onepass=0\r\n"
                      "afterbatch=1\r\n"
                      "keepdate=0\r\n");
}

void tst_SettingsBytes::sameBytes()
{
    QFETCH(QByteArray, setupBefore);
    QFETCH(QByteArray, optionsBefore);
    QFETCH(QByteArray, batchBefore);
    QFETCH(QStringList, dryRunArguments);
    QFETCH(int, afterBatch);
    QFETCH(QByteArray, dryRun);
    QFETCH(QByteArray, setupAfter);
    QFETCH(QByteArray, optionsAfter);
    QFETCH(QByteArray, batchAfter);

    ProgramFolder folder;
    const QByteArray home = folder.home.toUtf8();
    const auto write = [&](const QString &name, QByteArray bytes) {
        if (!bytes.isEmpty())
            folder.write(folder.home + "/" + name, bytes.replace("HOME", home));
    };
    write("setup.ini", setupBefore);
    write("options.ini", optionsBefore);
    write("batch.ini", batchBefore);

    // A dry run fails a source that is not there, as the batch would: the sources are made
    // below the program folder and their folder taken out of the printed lines.
    const QString sources = folder.home + "/sources";
    QStringList arguments;
    for (QString argument : dryRunArguments) {
        if (argument.startsWith("/a/")) {
            argument.prepend(sources);
            QVERIFY(QDir().mkpath(QFileInfo(argument).path()));
            QFile source(argument);
            QVERIFY(source.open(QIODevice::WriteOnly));
        }
        arguments << argument;
    }
    QProcess dry;
    dry.start(VELKARIN_BUILD_DIR "/velkarin",
              QStringList{"--home", folder.home, "--dry-run", "--output", "/o/u t"} + arguments);
    QVERIFY(dry.waitForFinished(30000));
    QCOMPARE(dry.exitCode(), 0);
    QByteArray printed = dry.readAllStandardOutput().replace(sources.toUtf8(), "");
    printed = masked(printed, folder.home);
    printed.replace(folder.work.toUtf8(), "WORK");

    {
        frmMain window(folder.home);
        window.show();
        window.ToolCommand(2);
        auto *options = window.findChild<QDialog *>("frmOptions");
        QVERIFY(options);
        QTest::mouseClick(options->findChild<QPushButton *>("Command1"), Qt::LeftButton);
        window.findChild<QComboBox *>("cmbAfterBatch")->setCurrentIndex(afterBatch);
        window.imgExit_Click();
    }
    const auto read = [&](const QString &name) {
        return folder.read(folder.home + "/" + name).replace(home, "HOME");
    };
    // Where the bytes of a program that is known to be right were recorded from.
    if (const QString record = qEnvironmentVariable("VELKARIN_RECORD_BYTES"); !record.isEmpty()) {
        const QString row = QString::fromUtf8(QTest::currentDataTag());
        folder.write(record + "/" + row + ".dry", printed);
        for (const char *name : {"setup.ini", "options.ini", "batch.ini"})
            folder.write(record + "/" + row + "." + name, read(name));
    }
    QCOMPARE(printed, dryRun);
    QCOMPARE(read("setup.ini"), setupAfter);
    QCOMPARE(read("options.ini"), optionsAfter);
    QCOMPARE(read("batch.ini"), batchAfter);
}

QTEST_MAIN(tst_SettingsBytes)
#include "tst_settingsbytes.moc"
