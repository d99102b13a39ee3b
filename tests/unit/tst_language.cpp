/*
 * Tests how LanguageFor picks between Chinese and English from a --lang value, four locale
 * variables and the system locale, then what InstallTranslations changes for each language. The
 * English slot installs first and then collects format, frame size, channel and progress texts,
 * none of which may contain Han characters. The Chinese slot clears the application's translators
 * first, because Qt Test runs the slots in declared order and the English install comes before it.
 */
#include "app/language.h"
#include "convert/outputformat.h"
#include "convert/progress.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

namespace {

// True when any character belongs to the Han script, which the tests take as the sign that a text
// is still Chinese.
bool hasHan(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.script() == QChar::Script_Han; });
}

} // namespace

// Which language a start picks, and what installing it changes: the core's own texts in English,
// Qt's texts in Chinese.
class tst_Language : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void englishTranslatesTheCoreTexts();
    void chineseLoadsQtsOwnTranslation();
};

void tst_Language::choice_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("variables"); // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("chinese");

    // The system locale here is English, yet LANG's zh_CN wins over it.
    QTest::newRow("Chinese desktop")
        << "" << QStringList{"", "", "", "zh_CN.UTF-8"} << "en_US" << true;
    // zh_TW counts as Chinese just as zh_CN does.
    QTest::newRow("Taiwanese desktop")
        << "" << QStringList{"", "", "", "zh_TW.UTF-8"} << "C" << true;
    QTest::newRow("English desktop")
        << "" << QStringList{"", "", "", "en_US.UTF-8"} << "zh_CN" << false;
    // Any language other than Chinese falls to English.
    QTest::newRow("German desktop gets English")
        << "" << QStringList{"", "", "", "de_DE.UTF-8"} << "de_DE" << false;
    // Only LANGUAGE's first entry counts, and it outranks LANG.
    QTest::newRow("LANGUAGE's first entry wins")
        << "" << QStringList{"zh_CN:en", "", "", "en_US.UTF-8"} << "en_US" << true;
    QTest::newRow("LC_ALL over LANG")
        << "" << QStringList{"", "en_GB.UTF-8", "", "zh_CN.UTF-8"} << "zh_CN" << false;
    QTest::newRow("nothing set: the system locale")
        << "" << QStringList{"", "", "", ""} << "zh_CN" << true;
    // The C locale means English even on a Chinese system.
    QTest::newRow("C locale") << "" << QStringList{"", "", "", "C.UTF-8"} << "zh_CN" << false;
    // The option outranks every variable and the system locale.
    QTest::newRow("--lang en over a Chinese desktop")
        << "en" << QStringList{"zh_CN", "", "", "zh_CN.UTF-8"} << "zh_CN" << false;
    QTest::newRow("--lang zh over an English desktop")
        << "zh" << QStringList{"", "", "", "en_US.UTF-8"} << "en_US" << true;
}

void tst_Language::choice()
{
    QFETCH(QString, option);
    QFETCH(QStringList, variables);
    QFETCH(QString, system);
    QFETCH(bool, chinese);
    QCOMPARE(LanguageFor(option, variables, system) == Language::Chinese, chinese);
}

void tst_Language::englishTranslatesTheCoreTexts()
{
    QCOMPARE(FormatItemText(OutputFormat::Mp3), QStringLiteral("MP3(纯音频格式)"));
    QVERIFY(InstallTranslations(Language::English));

    QStringList texts = FormatItems() + ShownFrameSizeItems() + ChannelItems();
    // The progress labels of both stages, under way and at the end.
    ProgressState state;
    // Stage one labels come from the percent in a Pos: chunk, and the same state carries over from
    // chunk to chunk.
    for (const char16_t *line : {u"Pos: 1.0s 25f ( 5%)\r", u"Pos: 9.0s 225f (100%)\r"}) {
        const ProgressUpdate update = ParseStageOneChunk(line, state);
        QVERIFY(update.display);
        texts << update.display->label;
    }
    // Stage two chunks give only a time, so the state needs a length: with 10 seconds, time=10.00
    // reaches the 100 % that "Finished 100%" checks.
    state.durationSeconds = 10;
    for (const char16_t *line : {u"size=1kB time=5.00 bitrate=1\r", u"size=2kB time=10.00 x\r"}) {
        const ProgressUpdate update = ParseStageTwoChunk(line, state);
        QVERIFY(update.display);
        texts << update.display->label;
    }
    for (const QString &text : texts)
        QVERIFY2(!hasHan(text), qPrintable(text));
    const QString labels = texts.join(" | ");
    QVERIFY2(labels.contains(" 5%") && labels.contains("Converting") && labels.contains("Creating")
                 && labels.contains("Done 100%") && labels.contains("Finished 100%"),
             qPrintable(labels));
    // The value stays the same in every language; only the box shows it translated.
    QCOMPARE(OriginalSizeText(), QStringLiteral("原始大小"));
    // Only the original-size entry is translated for display; other sizes such as 320x240 pass
    // through unchanged.
    QCOMPARE(ShownFrameSize(OriginalSizeText()), "Original size");
    QCOMPARE(FrameSizeFromShown("Original size"), OriginalSizeText());
    QCOMPARE(FrameSizeFromShown("320x240"), "320x240");
    QCOMPARE(ChannelItems(), QStringList({"Mono", "Stereo"}));
}

void tst_Language::chineseLoadsQtsOwnTranslation()
{
    // Removes the translators that the earlier English install left on the application, so this
    // check sees only what the Chinese install adds.
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>())
        QCoreApplication::removeTranslator(translator);
    QVERIFY2(InstallTranslations(Language::Chinese), "qt_zh_CN.qm is missing");
    QVERIFY(hasHan(QCoreApplication::translate("QPlatformTheme", "Cancel")));
    // Core texts are written in Chinese, so the Chinese install leaves them as they are.
    QCOMPARE(FormatItemText(OutputFormat::Mp3), QStringLiteral("MP3(纯音频格式)"));
    // Installing Chinese also sets the default QLocale.
    QCOMPARE(QLocale().language(), QLocale::Chinese);
}

QTEST_GUILESS_MAIN(tst_Language)
#include "tst_language.moc"
