/*
 * Checks BatchStatus's progress and summary text against a clock the test controls. Each status
 * gets a function returning a local millisecond counter. The test calls start, advances the
 * counter, and feeds update with converted, failed, total and fraction done. The expected strings
 * show that the remaining time is worked out from active elapsed time and fraction, that pause
 * takes time out of it, and that start begins a new batch.
 */
#include "convert/batchstatus.h"

#include <QTest>

class tst_BatchStatus : public QObject {
    Q_OBJECT

private slots:
    void timeLeft_data();
    void timeLeft();
    void pauseStopsTheClock();
    void summary_data();
    void summary();
};

// An estimate needs enough time and a real fraction: 4 s gives none, and a zero or NaN fraction
// gives none. Otherwise remaining = elapsed / fraction − elapsed. For example, 10 s at 0.25 gives
// 40 − 10 = 30 s, and 600 s at 0.1 gives 5400 s, shown as 1 hour 30 minutes.
void tst_BatchStatus::timeLeft_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("text");

    QTest::newRow("too early to tell") << qint64(4000) << 0.5 << 1 << 0 << "已完成 1/4 个文件";
    QTest::newRow("no progress yet") << qint64(60000) << 0.0 << 0 << 0 << "已完成 0/4 个文件";
    QTest::newRow("a quarter in 10 s")
        << qint64(10000) << 0.25 << 1 << 0 << "已完成 1/4 个文件，剩余约 30 秒";
    QTest::newRow("minutes") << qint64(60000) << 0.2 << 0 << 0
                             << "已完成 0/4 个文件，剩余约 4 分 0 秒";
    QTest::newRow("hours") << qint64(600000) << 0.1 << 0 << 0
                           << "已完成 0/4 个文件，剩余约 1 小时 30 分";
    QTest::newRow("done") << qint64(90000) << 1.0 << 4 << 0 << "已完成 4/4 个文件，剩余约 0 秒";
    QTest::newRow("nonsense fraction") << qint64(90000) << qQNaN() << 0 << 0 << "已完成 0/4 个文件";
    QTest::newRow("a failed file is not done")
        << qint64(4000) << 0.75 << 2 << 1 << "已完成 2/4 个文件，失败 1 个";
}

void tst_BatchStatus::timeLeft()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(double, fraction);
    QFETCH(int, converted);
    QFETCH(int, failed);
    QFETCH(QString, text);

    // The counter does not start at zero, so these values hold only if elapsed time is counted
    // from start.
    qint64 now = 1000;
    BatchStatus status([&now] { return now; });
    status.start();
    now += elapsedMs;
    status.update(converted, failed, 4, fraction);
    QCOMPARE(status.statusText(), text);
}

void tst_BatchStatus::pauseStopsTheClock()
{
    qint64 now = 1000;
    BatchStatus status([&now] { return now; });
    status.start();
    now += 10000;
    status.update(1, 0, 4, 0.25);
    QCOMPARE(status.secondsLeft(), 30);

    // The ten paused minutes below must not count: the estimate stays 30 s and the text drops it.
    status.pause();
    now += 600000; // ten minutes away
    QCOMPARE(status.statusText(), "已暂停。已完成 1/4 个文件");
    QCOMPARE(status.secondsLeft(), 30);
    status.resume();
    QCOMPARE(status.secondsLeft(), 30);
    // Active time is now 20 s at half done, so 40 s in all and 20 s left.
    now += 10000;
    status.update(2, 0, 4, 0.5);
    QCOMPARE(status.statusText(), "已完成 2/4 个文件，剩余约 20 秒");
    status.setFinishing(true);
    QCOMPARE(status.statusText(), "当前文件完成后停止。已完成 2/4 个文件，剩余约 20 秒");
    status.pause();
    QCOMPARE(status.statusText(), "已暂停。当前文件完成后停止。已完成 2/4 个文件");
    status.resume();

    status.start(); // a new batch forgets the old pauses and the stop after
    // 10 s at half of a new batch of 2 gives 10 s left, so no earlier pause or finishing prefix
    // survives start.
    now += 10000;
    status.update(0, 0, 2, 0.5);
    QCOMPARE(status.secondsLeft(), 10);
    QCOMPARE(status.statusText(), "已完成 0/2 个文件，剩余约 10 秒");
}

void tst_BatchStatus::summary_data()
{
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("failed");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QString>("text");
    QTest::newRow("all converted") << 9 << 0 << false << "已转换 9 个";
    QTest::newRow("one failed") << 9 << 1 << false << "已转换 9 个，失败 1 个";
    QTest::newRow("stopped") << 2 << 0 << true << "已停止。已转换 2 个";
}

// summaryText is static and needs no clock. The failed count appears only when nonzero.
void tst_BatchStatus::summary()
{
    QFETCH(int, converted);
    QFETCH(int, failed);
    QFETCH(bool, stopped);
    QFETCH(QString, text);
    QCOMPARE(BatchStatus::summaryText(converted, failed, stopped), text);
}

QTEST_GUILESS_MAIN(tst_BatchStatus)
#include "tst_batchstatus.moc"
