/*
 * Replays a script of engine events against JsonProgress and compares every JSON line it yields,
 * in order, with the expected list. One row is built per file, with ids 1, 2 and so on, so that
 * events address a file by its place. Each event word calls one JsonProgress method, and an empty
 * byte array from any of them means the event prints nothing. Expected lines are compact JSON with
 * keys in alphabetical order, where keys such as percent, secondsLeft, output or reason appear
 * only when they apply.
 */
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
    // One event a row: "queued", "stage ROW N [LEFT]", "progress ROW PERCENT [LEFT]",
    // "converted ROW OUTPUT", "failed ROW REASON...", "stopped"; ROW is the file's place from 1,
    // which the test gives the row as its id.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("lines");

    // Quotes inside a path are escaped, Chinese characters stay as raw UTF-8, and total is the
    // number of rows.
    QTest::newRow("queued in order, names escaped, UTF-8")
        << QStringList{"/v/a.flv", "/v/\"b\" 视频.flv"} << QStringList{"queued"}
        << QStringList{R"({"file":"/v/a.flv","index":1,"state":"queued","total":2})",
                       R"({"file":"/v/\"b\" 视频.flv","index":2,"state":"queued","total":2})"};
    // Percent is cut down to a whole number: 0.6 prints 0, 3.7 prints 3, and 3.9 prints nothing
    // since 3 was already shown. A new stage starts again at 0.
    QTest::newRow("two stages, a line per whole percent")
        << QStringList{"/a"}
        << QStringList{"stage 1 1",        "progress 1 0.6",          "progress 1 3.7",
                       "progress 1 3.9",   "progress 1 100",          "stage 1 2",
                       "progress 1 50 12", "converted 1 /out/a-1.mp4"}
        << QStringList{
               R"({"file":"/a","index":1,"percent":0,"stage":1,"state":"converting","total":1})",
               R"({"file":"/a","index":1,"percent":3,"stage":1,"state":"converting","total":1})",
               R"({"file":"/a","index":1,"percent":100,"stage":1,"state":"converting","total":1})",
               R"({"file":"/a","index":1,"percent":0,"stage":2,"state":"converting","total":1})",
               R"({"file":"/a","index":1,"percent":50,"secondsLeft":12,"stage":2,"state":"converting","total":1})",
               R"({"file":"/a","index":1,"output":"/out/a-1.mp4","state":"converted","total":1})"};
    // A fourth word on stage sets secondsLeft, and a failure's reason keeps its spaces because the
    // test joins every word after the row.
    QTest::newRow("failed with its reason")
        << QStringList{"/a", "/b"} << QStringList{"stage 2 1 40", "failed 2 conv: /b: Invalid data"}
        << QStringList{
               R"({"file":"/b","index":2,"percent":0,"secondsLeft":40,"stage":1,"state":"converting","total":2})",
               R"({"file":"/b","index":2,"reason":"conv: /b: Invalid data","state":"failed","total":2})"};
    // The same path named twice gives two rows, told apart by index.
    QTest::newRow("a file named twice is two files")
        << QStringList{"/a", "/a"}
        << QStringList{"stage 1 1", "failed 1 no", "stage 2 1", "converted 2 /o"}
        << QStringList{
               R"({"file":"/a","index":1,"percent":0,"stage":1,"state":"converting","total":2})",
               R"({"file":"/a","index":1,"reason":"no","state":"failed","total":2})",
               R"({"file":"/a","index":2,"percent":0,"stage":1,"state":"converting","total":2})",
               R"({"file":"/a","index":2,"output":"/o","state":"converted","total":2})"};
    // Each file under way keeps its own last percent, so 7 for /b does not silence 7 for /a.
    QTest::newRow("several under way, each its own percent")
        << QStringList{"/a", "/b"}
        << QStringList{"stage 1 1", "stage 2 1", "progress 2 7", "progress 1 7"}
        << QStringList{
               R"({"file":"/a","index":1,"percent":0,"stage":1,"state":"converting","total":2})",
               R"({"file":"/b","index":2,"percent":0,"stage":1,"state":"converting","total":2})",
               R"({"file":"/b","index":2,"percent":7,"stage":1,"state":"converting","total":2})",
               R"({"file":"/a","index":1,"percent":7,"stage":1,"state":"converting","total":2})"};
    // Nothing prints for a progress or a finish before the file is under way, for a stage 2 before
    // stage 1, for the unknown row 9, for a NaN or for -3. A value of 250 is shown as 100.
    QTest::newRow("nonsense and events of no file under way say nothing")
        << QStringList{"/a"}
        << QStringList{"progress 1 5", "converted 1 /o", "stage 1 2",     "stage 9 1",
                       "stage 1 1",    "progress 1 nan", "progress 1 -3", "progress 1 250"}
        << QStringList{
               R"({"file":"/a","index":1,"percent":0,"stage":1,"state":"converting","total":1})",
               R"({"file":"/a","index":1,"percent":100,"stage":1,"state":"converting","total":1})"};
    // A stop reports the file under way and every queued file but skips the converted one, and a
    // second stop adds nothing.
    QTest::newRow("stopped: the files under way and queued, once")
        << QStringList{"/a", "/b", "/c"}
        << QStringList{"stage 1 1", "converted 1 /o", "stage 2 1", "stopped", "stopped"}
        << QStringList{
               R"({"file":"/a","index":1,"percent":0,"stage":1,"state":"converting","total":3})",
               R"({"file":"/a","index":1,"output":"/o","state":"converted","total":3})",
               R"({"file":"/b","index":2,"percent":0,"stage":1,"state":"converting","total":3})",
               R"({"file":"/b","index":2,"state":"stopped","total":3})",
               R"({"file":"/c","index":3,"state":"stopped","total":3})"};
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
    // Drops the empty lines that mean nothing was printed, so the expected lists hold only real
    // output.
    const auto add = [&made](const QByteArray &line) {
        if (!line.isEmpty())
            made << QString::fromUtf8(line);
    };
    for (const QString &event : events) {
        const QStringList word = event.split(' ');
        // The optional fourth word is the seconds left, passed to stageStarted and progress;
        // without it they get nullopt.
        const auto left = [&word]() -> std::optional<qint64> {
            return word.size() > 3 ? std::optional<qint64>(word[3].toLongLong()) : std::nullopt;
        };
        // queued and stopped return several lines at once. finished takes a success flag with
        // either an output path or a reason.
        if (word[0] == "queued")
            for (const QByteArray &line : progress.queued())
                add(line);
        else if (word[0] == "stage")
            add(progress.stageStarted(word[1].toULongLong(), word[2].toInt(), left()));
        else if (word[0] == "progress")
            add(progress.progress(word[1].toULongLong(), word[2].toDouble(), left()));
        else if (word[0] == "converted")
            add(progress.finished(word[1].toULongLong(), true, word[2], {}));
        else if (word[0] == "failed")
            add(progress.finished(word[1].toULongLong(), false, {}, word.mid(2).join(' ')));
        else if (word[0] == "stopped")
            for (const QByteArray &line : progress.stopped())
                add(line);
        else
            QFAIL(qPrintable("unknown event " + event));
    }
    // Comparing whole lists checks the order and the count of the lines, not only their content.
    QCOMPARE(made, lines);
}

QTEST_GUILESS_MAIN(tst_JsonProgress)
#include "tst_jsonprogress.moc"
