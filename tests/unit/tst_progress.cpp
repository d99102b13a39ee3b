#include "convert/progress.h"

#include <QTest>

Q_DECLARE_METATYPE(ProgressDisplay)

namespace {

ProgressDisplay display(double bar, double pb, const QString &label)
{
    return {bar, pb, label};
}

} // namespace

class tst_Progress : public QObject
{
    Q_OBJECT

private slots:
    void spinnerTurnsAcrossChunksAndFiles();
    void stageOne_data();
    void stageOne();
    void stageTwo_data();
    void stageTwo();
    void durationSearchedUntilRead();
};

void tst_Progress::spinnerTurnsAcrossChunksAndFiles()
{
    ProgressState state; // "-" at start-up
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        state = ParseStageOneChunk(u"no percentage here", state).state;
        seen << state.spinner;
    }
    state.durationSeconds = 0; // the next file; the spinner carries on
    for (int i = 0; i < 3; ++i) {
        state = ParseStageTwoChunk(u"frame=1", state).state;
        seen << state.spinner;
    }
    QCOMPARE(seen, QStringList({"\\", "|", "/", "-", "\\", "|"}));
    QCOMPARE(NextSpinner(""), "-");
    QCOMPARE(NextSpinner("x"), "-");
}

void tst_Progress::stageOne_data()
{
    QTest::addColumn<QString>("spinner");
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<ProgressDisplay>("expected");

    QTest::newRow("5 %") << "|" << "Pos:  10.0s    250f ( 5%)  30fps" << true
                         << display(270.75, 5, "转换中/ 5%");
    QTest::newRow("45 %") << "\\" << "Pos: 90.0s 2250f (45%) 30fps" << true
                          << display(2436.75, 45, "转换中| 45%");
    QTest::newRow("100 %") << "-" << "Pos: 200.0s 5000f (100%) 30fps" << true
                           << display(5415, 100, "结束 100%");
    QTest::newRow("first of two") << "-" << "(12%) (13%)" << true << display(649.8, 12, "转换中\\ 12%");
    QTest::newRow("parentheses in a name read as 0") << "-" << "opening (abc) file" << true
                                                     << display(0, 0, "转换中\\ 0%");
    QTest::newRow("4-character inside") << "-" << "(99.5)" << true << display(5415 * 100 / 100.0, 100, "转换中\\ 100%");
    QTest::newRow("half to even") << "-" << "(2.5%)" << true << display(108.3, 2, "转换中\\ 2%");
    QTest::newRow("cut at the end") << "-" << "Pos: 1.0s 25f ( 1" << false << ProgressDisplay{};
    QTest::newRow("nothing") << "-" << "" << false << ProgressDisplay{};
}

void tst_Progress::stageOne()
{
    QFETCH(QString, spinner);
    QFETCH(QString, chunk);
    QFETCH(bool, shown);
    QFETCH(ProgressDisplay, expected);

    const ProgressUpdate update = ParseStageOneChunk(chunk, {spinner, 7});
    QCOMPARE(update.state.durationSeconds, 7);
    QCOMPARE(update.display.has_value(), shown);
    if (shown) {
        QCOMPARE(update.display->label, expected.label);
        QCOMPARE(update.display->pbValue, expected.pbValue);
        QCOMPARE(update.display->barTwips, expected.barTwips);
    }
}

void tst_Progress::stageTwo_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<int>("durationAfter");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<ProgressDisplay>("expected");

    QTest::newRow("length read") << 0 << "  Duration: 00:01:40.00, start: 0.000000" << 100 << false
                                 << ProgressDisplay{};
    QTest::newRow("quarter") << 100 << "frame= 10 time=25.00 bitrate=1.0" << 100 << true
                             << display(5415 * 0.25, 25, "创建中\\ 25%");
    QTest::newRow("example 49.7") << 205 << "time=102.4 bitrate" << 205 << true
                                  << display(5415 * 102.0 / 205, 49.7, "创建中\\ 49.7%");
    QTest::newRow("both fields in one chunk")
        << 0 << "Duration: 00:03:25.30, start: 0.0\nsize= 1kB time=00:00:10.00 bitrate" << 205
        << true << display(5415 * 10.0 / 205, 4.87, "创建中\\ 4.87%");
    QTest::newRow("first of several times") << 100 << "time=7 x time=50" << 100 << true
                                            << display(5415 * 0.07, 7, "创建中\\ 7%");
    QTest::newRow("clock form time") << 3600 << "time=00:30:00.00 bitrate" << 3600 << true
                                     << display(5415 * 0.5, 50, "创建中\\ 50%");
    QTest::newRow("at the length") << 100 << "time=100.00" << 100 << true
                                   << display(5415, 100, "完成 100%");
    QTest::newRow("beyond the length") << 100 << "time=130" << 100 << true
                                       << display(5415, 100, "完成 100%");
    QTest::newRow("time cut at the end") << 100 << "time=3" << 100 << true
                                         << display(5415 * 0.03, 3, "创建中\\ 3%");
    QTest::newRow("elapsed halves to even") << 100 << "time=4.5" << 100 << true
                                            << display(5415 * 0.04, 4, "创建中\\ 4%");
    QTest::newRow("no length yet") << 0 << "time=5.00" << 0 << false << ProgressDisplay{};
    QTest::newRow("N/A length") << 0 << "Duration: N/A, start" << 0 << false << ProgressDisplay{};
    QTest::newRow("length only read once") << 50 << "Duration: 00:01:40.00, time=25" << 50
                                           << true << display(5415 * 0.5, 50, "创建中\\ 50%");
}

void tst_Progress::stageTwo()
{
    QFETCH(int, duration);
    QFETCH(QString, chunk);
    QFETCH(int, durationAfter);
    QFETCH(bool, shown);
    QFETCH(ProgressDisplay, expected);

    const ProgressUpdate update = ParseStageTwoChunk(chunk, {"-", duration});
    QCOMPARE(update.state.durationSeconds, durationAfter);
    QCOMPARE(update.state.spinner, "\\");
    QCOMPARE(update.display.has_value(), shown);
    if (shown) {
        QCOMPARE(update.display->label, expected.label);
        QCOMPARE(update.display->pbValue, expected.pbValue);
        QCOMPARE(update.display->barTwips, expected.barTwips);
    }
}

// An unreadable length is looked for again in later chunks.
void tst_Progress::durationSearchedUntilRead()
{
    ProgressState state;
    state = ParseStageTwoChunk(u"Duration: N/A, start: 0", state).state;
    QCOMPARE(state.durationSeconds, 0);
    state = ParseStageTwoChunk(u"Durat", state).state; // a field cut between two chunks
    QCOMPARE(state.durationSeconds, 0);
    state = ParseStageTwoChunk(u"Duration: 01:00:00.50, start", state).state;
    QCOMPARE(state.durationSeconds, 3600); // 3600.5 halves to even
    state = ParseStageTwoChunk(u"Duration: 00:00:09.00, start", state).state;
    QCOMPARE(state.durationSeconds, 3600);
}

QTEST_APPLESS_MAIN(tst_Progress)
#include "tst_progress.moc"
