#include "app/jsonprogress.h"

#include <QTest>

// The JSON lines of --progress json, from a script of engine events per row.
class tst_JsonProgress : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
};

void tst_JsonProgress::lines_data()
{
    QTest::addColumn<QStringList>("files");
    // One event a row: "queued", "batch FRACTION [LEFT]", "stage ROW N", "progress ROW PERCENT",
    // "converted ROW OUTPUT", "failed ROW LOG REASON...", "stopped", "summary ELAPSED_MS"; ROW is
    // the file's place from 1, which the test gives the row as its id.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("queued in order, names escaped, UTF-8")
        << QStringList{"/v/a.flv", "/v/\"b\" 视频.flv"} << QStringList{"queued"}
        << QStringList{
               R"({"batchFraction":0,"file":"/v/a.flv","index":1,"state":"queued","total":2})",
               R"({"batchFraction":0,"file":"/v/\"b\" 视频.flv","index":2,"state":"queued","total":2})"};
    QTest::newRow("two stages, a line per whole percent")
        << QStringList{"/a"}
        << QStringList{"stage 1 1",      "progress 1 0.6", "progress 1 3.7",
                       "progress 1 3.9", "progress 1 100", "stage 1 2",
                       "batch 0.75 12",  "progress 1 50",  "converted 1 /out/a-1.mp4"}
        << QStringList{
               R"({"batchFraction":0,"file":"/a","index":1,"percent":0,"stage":1,"state":"converting","total":1})",
               R"({"batchFraction":0,"file":"/a","index":1,"percent":3,"stage":1,"state":"converting","total":1})",
               R"({"batchFraction":0,"file":"/a","index":1,"percent":100,"stage":1,"state":"converting","total":1})",
               R"({"batchFraction":0,"file":"/a","index":1,"percent":0,"stage":2,"state":"converting","total":1})",
               R"({"batchFraction":0.75,"file":"/a","index":1,"percent":50,"secondsLeft":12,"stage":2,"state":"converting","total":1})",
               R"({"batchFraction":0.75,"file":"/a","index":1,"output":"/out/a-1.mp4","secondsLeft":12,"state":"converted","total":1})"};
    // An adapter that starts its FFmpeg run again reports from nothing: neither the stage's
    // percent nor the batch's fraction goes back, and the time left follows the batch.
    QTest::newRow("a run started again")
        << QStringList{"/a", "/b"}
        << QStringList{"stage 1 1",     "batch 0.3 20",  "progress 1 60",
                       "batch 0.05 30", "progress 1 0",  "progress 1 59",
                       "batch 0.31 19", "progress 1 61", "batch 0.123456"}
        << QStringList{
               R"({"batchFraction":0,"file":"/a","index":1,"percent":0,"stage":1,"state":"converting","total":2})",
               R"({"batchFraction":0.3,"file":"/a","index":1,"percent":60,"secondsLeft":20,"stage":1,"state":"converting","total":2})",
               R"({"batchFraction":0.31,"file":"/a","index":1,"percent":61,"secondsLeft":19,"stage":1,"state":"converting","total":2})"};
    QTest::newRow("failed with its reason and log")
        << QStringList{"/a", "/b"}
        << QStringList{"batch 0.5 40", "stage 2 1", "failed 2 /logs/b.log conv: /b: Invalid data"}
        << QStringList{
               R"({"batchFraction":0.5,"file":"/b","index":2,"percent":0,"secondsLeft":40,"stage":1,"state":"converting","total":2})",
               R"({"batchFraction":0.5,"file":"/b","index":2,"log":"/logs/b.log","reason":"conv: /b: Invalid data","secondsLeft":40,"state":"failed","total":2})"};
    QTest::newRow("a file named twice is two files")
        << QStringList{"/a", "/a"}
        << QStringList{"stage 1 1", "failed 1 - no", "stage 2 1", "converted 2 /o"}
        << QStringList{
               R"({"batchFraction":0,"file":"/a","index":1,"percent":0,"stage":1,"state":"converting","total":2})",
               R"({"batchFraction":0,"file":"/a","index":1,"reason":"no","state":"failed","total":2})",
               R"({"batchFraction":0,"file":"/a","index":2,"percent":0,"stage":1,"state":"converting","total":2})",
               R"({"batchFraction":0,"file":"/a","index":2,"output":"/o","state":"converted","total":2})"};
    QTest::newRow("several under way, each its own percent")
        << QStringList{"/a", "/b"}
        << QStringList{"stage 1 1", "stage 2 1", "progress 2 7", "progress 1 7"}
        << QStringList{
               R"({"batchFraction":0,"file":"/a","index":1,"percent":0,"stage":1,"state":"converting","total":2})",
               R"({"batchFraction":0,"file":"/b","index":2,"percent":0,"stage":1,"state":"converting","total":2})",
               R"({"batchFraction":0,"file":"/b","index":2,"percent":7,"stage":1,"state":"converting","total":2})",
               R"({"batchFraction":0,"file":"/a","index":1,"percent":7,"stage":1,"state":"converting","total":2})"};
    QTest::newRow("nonsense and events of no file under way say nothing")
        << QStringList{"/a"} << QStringList{"progress 1 5",   "converted 1 /o", "stage 1 2",
                                            "stage 9 1",      "batch nan",      "stage 1 1",
                                            "progress 1 nan", "progress 1 -3",  "progress 1 250"}
        << QStringList{
               R"({"batchFraction":0,"file":"/a","index":1,"percent":0,"stage":1,"state":"converting","total":1})",
               R"({"batchFraction":0,"file":"/a","index":1,"percent":100,"stage":1,"state":"converting","total":1})"};
    QTest::newRow("stopped: the files under way and queued, once; then the summary")
        << QStringList{"/a", "/b", "/c"}
        << QStringList{"stage 1 1", "converted 1 /o", "batch 0.4",   "stage 2 1",
                       "stopped",   "stopped",        "summary 2549"}
        << QStringList{
               R"({"batchFraction":0,"file":"/a","index":1,"percent":0,"stage":1,"state":"converting","total":3})",
               R"({"batchFraction":0,"file":"/a","index":1,"output":"/o","state":"converted","total":3})",
               R"({"batchFraction":0.4,"file":"/b","index":2,"percent":0,"stage":1,"state":"converting","total":3})",
               R"({"batchFraction":0.4,"file":"/b","index":2,"state":"stopped","total":3})",
               R"({"batchFraction":0.4,"file":"/c","index":3,"state":"stopped","total":3})",
               R"({"batchFraction":0.4,"converted":1,"elapsedSeconds":2.5,"failed":[],"state":"summary","stopped":2,"total":3})"};
    QTest::newRow("the summary: converted, failed with their logs, elapsed")
        << QStringList{"/a", "/b", "/c"}
        << QStringList{"stage 1 1", "failed 1 /l/a.log bad", "stage 2 1", "converted 2 /o",
                       "stage 3 1", "failed 3 - worse",      "batch 1 0", "summary 61000"}
        << QStringList{
               R"({"batchFraction":0,"file":"/a","index":1,"percent":0,"stage":1,"state":"converting","total":3})",
               R"({"batchFraction":0,"file":"/a","index":1,"log":"/l/a.log","reason":"bad","state":"failed","total":3})",
               R"({"batchFraction":0,"file":"/b","index":2,"percent":0,"stage":1,"state":"converting","total":3})",
               R"({"batchFraction":0,"file":"/b","index":2,"output":"/o","state":"converted","total":3})",
               R"({"batchFraction":0,"file":"/c","index":3,"percent":0,"stage":1,"state":"converting","total":3})",
               R"({"batchFraction":0,"file":"/c","index":3,"reason":"worse","state":"failed","total":3})",
               R"({"batchFraction":1,"converted":1,"elapsedSeconds":61,"failed":[{"file":"/a","index":1,"log":"/l/a.log","reason":"bad"},{"file":"/c","index":3,"reason":"worse"}],"state":"summary","total":3})"};
}

void tst_JsonProgress::lines()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, events);
    QFETCH(QStringList, lines);

    QList<QueueRow> rows;
    for (const QString &file : files)
        rows << QueueRow{quint64(rows.size() + 1), file, {}, {}, {}};
    JsonProgress progress(rows);
    QStringList made;
    const auto add = [&made](const QByteArray &line) {
        if (!line.isEmpty())
            made << QString::fromUtf8(line);
    };
    for (const QString &event : events) {
        const QStringList word = event.split(' ');
        if (word[0] == "queued") {
            for (const QByteArray &line : progress.queued())
                add(line);
        } else if (word[0] == "batch") {
            progress.setBatch(word[1].toDouble(),
                              word.size() > 2 ? std::optional<qint64>(word[2].toLongLong())
                                              : std::nullopt);
        } else if (word[0] == "stage") {
            add(progress.stageStarted(word[1].toULongLong(), word[2].toInt()));
        } else if (word[0] == "progress") {
            add(progress.progress(word[1].toULongLong(), word[2].toDouble()));
        } else if (word[0] == "converted") {
            add(progress.finished(word[1].toULongLong(), true, word[2], {}));
        } else if (word[0] == "failed") {
            const QString log = word[2] == "-" ? QString() : word[2];
            add(progress.finished(word[1].toULongLong(), false, {}, word.mid(3).join(' '), log));
        } else if (word[0] == "stopped") {
            for (const QByteArray &line : progress.stopped())
                add(line);
        } else if (word[0] == "summary") {
            add(progress.summary(word[1].toLongLong()));
        } else {
            QFAIL(qPrintable("unknown event " + event));
        }
    }
    QCOMPARE(made, lines);
}

QTEST_GUILESS_MAIN(tst_JsonProgress)
#include "tst_jsonprogress.moc"
