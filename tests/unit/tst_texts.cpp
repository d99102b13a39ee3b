/*
 * Checks that the program's counting texts read right in Chinese and in English. Chinese is the
 * untranslated source text, and English comes from a translator loaded once from the resources.
 * Each data row names a language, the text to build, the counts fed in and the exact text
 * expected. For each row, texts() installs or removes the translator, then builds the text through
 * the shown static or instance call.
 */
#include "convert/batchengine.h"
#include "convert/batchstatus.h"
#include "filelist/queuekeeper.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

// The program's own counting texts in both languages: Chinese as written, English from the
// translation, each count in its plural form.
class tst_Texts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void texts_data();
    void texts();

private:
    // Loaded once and then installed or removed for each row, so the rows share this one object.
    QTranslator m_english;
};

void tst_Texts::initTestCase()
{
    // If this fails, the whole test case fails, since every English row needs it.
    QVERIFY(m_english.load(QStringLiteral("velkarin_en"), QStringLiteral(":/i18n")));
}

void tst_Texts::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("text");

    // restored: files restored, files gone
    QTest::newRow("zh restored one") << "zh"
                                     << "restored" << QList{1, 0} << "已恢复 1 个文件";
    QTest::newRow("en restored one") << "en"
                                     << "restored" << QList{1, 0} << "1 file restored";
    // The second count takes its own plural form: 1 gives "exists" here, and 2 gives "exist" in
    // the next row.
    QTest::newRow("en restored three, one gone")
        << "en"
        << "restored" << QList{3, 1} << "3 files restored, 1 no longer exists";
    QTest::newRow("en restored one, two gone")
        << "en"
        << "restored" << QList{1, 2} << "1 file restored, 2 no longer exist";
    // status: converted, failed, all files
    QTest::newRow("zh status with a failure")
        << "zh"
        << "status" << QList{5, 1, 6} << "已完成 5/6 个文件，失败 1 个";
    QTest::newRow("en status with a failure")
        << "en"
        << "status" << QList{5, 1, 6} << "5/6 files done, 1 failed";
    // The plural follows the total, not the done count: 0 of 1 still reads "file".
    QTest::newRow("en status of one file") << "en"
                                           << "status" << QList{0, 0, 1} << "0/1 file done";
    // summary: converted, failed
    QTest::newRow("zh summary") << "zh"
                                << "summary" << QList{1, 2} << "已转换 1 个，失败 2 个";
    QTest::newRow("en summary") << "en"
                                << "summary" << QList{1, 2} << "1 converted, 2 failed";
    // report: one failed file with its log
    QTest::newRow("zh report") << "zh"
                               << "report" << QList<int>{}
                               << "以下文件未能转换：\n\n/v/a.flv（日志：/l/a.log）\nwhy";
    QTest::newRow("en report")
        << "en"
        << "report" << QList<int>{}
        << "These files could not be converted:\n\n/v/a.flv (log: /l/a.log)\nwhy";
}

void tst_Texts::texts()
{
    QFETCH(QString, language);
    QFETCH(QString, what);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, text);

    // Removing it matters because rows run in one application, so a Chinese row after an English
    // one would otherwise come out in English.
    if (language == "en")
        QVERIFY(QCoreApplication::installTranslator(&m_english));
    else
        QCoreApplication::removeTranslator(&m_english);

    QString shown;
    if (what == "restored") {
        shown = QueueKeeper::restoredText({numbers[0], numbers[1]});
    } else if (what == "status") {
        BatchStatus status([] { return qint64(0); });
        status.start();
        status.update(numbers[0], numbers[1], numbers[2], 0);
        shown = status.statusText();
    } else if (what == "summary") {
        shown = BatchStatus::summaryText(numbers[0], numbers[1], false);
    } else {
        // The expected report puts the path, then the log path in brackets, then the reason on its
        // own line.
        FailedFile failure;
        failure.path = "/v/a.flv";
        failure.logPath = "/l/a.log";
        failure.reason = "why";
        shown = FailureReport({failure});
    }
    QCOMPARE(shown, text);
}

// installTranslator needs a QCoreApplication, which this main creates without a GUI.
QTEST_GUILESS_MAIN(tst_Texts)
#include "tst_texts.moc"
