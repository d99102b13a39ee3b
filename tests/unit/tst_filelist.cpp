/*
 * Tests the FileList model behind the queue: the format column text taken from a path, adding and
 * removing rows, the hint flag and its change signal, and failure reasons attached to rows. The
 * hint changes only through UpdateHint, RemoveAll, RemoveSelected and setHintVisible, while
 * AddPath and RemoveHead leave it alone. A failure mark stays with its row as other rows are
 * removed.
 */
#include "filelist/filelist.h"

#include <QSignalSpy>
#include <QTest>

class tst_FileList : public QObject
{
    Q_OBJECT

private slots:
    void formatText_data();
    void formatText();
    void queueAndHint();
    void removeSelected_data();
    void removeSelected();
    void failedRowsAreMarked();
};

// FormatText gives the last three characters in upper case after trailing spaces are trimmed, or
// the whole text if it is shorter. For example, "C:\v\clip.rmvb" gives "MVB", "movie.mpeg" gives
// "PEG", and "/v/clips" gives "IPS" even without an extension.
void tst_FileList::formatText_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::newRow("rmvb") << "C:\\v\\clip.rmvb" << "MVB";
    QTest::newRow("mpeg") << "movie.mpeg" << "PEG";
    QTest::newRow("mp3") << "song.mp3" << "MP3";
    QTest::newRow("3gp") << "a.3gp" << "3GP";
    QTest::newRow("trailing spaces") << "/v/b.flv  " << "FLV";
    QTest::newRow("short") << "ab" << "AB";
    QTest::newRow("folder") << "/v/clips" << "IPS";
}

void tst_FileList::formatText()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QCOMPARE(FileList::FormatText(path), text);
}

// The hint starts visible. The spy counts exactly two changes: UpdateHint hides the hint once rows
// exist, and RemoveAll shows it again.
void tst_FileList::queueAndHint()
{
    FileList list;
    QSignalSpy hint(&list, &FileList::hintVisibleChanged);
    QVERIFY(list.hintVisible());
    list.AddPath("C:\\v\\a.avi");
    list.AddPath("C:\\v\\b.flv");
    list.AddPath("C:\\v\\a.avi"); // duplicates are kept
    QVERIFY(list.hintVisible()); // AddPath leaves the hint to UpdateHint
    list.UpdateHint();
    QVERIFY(!list.hintVisible());
    QCOMPARE(list.Count(), 3);
    QCOMPARE(list.HeadPath(), "C:\\v\\a.avi");
    QCOMPARE(list.data(list.index(1, 0)).toString(), "C:\\v\\b.flv");
    QCOMPARE(list.data(list.index(1, 1)).toString(), "FLV");
    // The header texts are compared exactly as the model returns them.
    QCOMPARE(list.headerData(0, Qt::Horizontal).toString(), "文件名");
    QCOMPARE(list.headerData(1, Qt::Horizontal).toString(), "格式");

    list.RemoveHead();
    list.RemoveHead();
    list.RemoveHead();
    list.RemoveHead(); // on an empty list: nothing
    QCOMPARE(list.Count(), 0);
    QVERIFY(!list.hintVisible()); // RemoveHead leaves the hint alone

    list.AddPaths({"x", "y"});
    list.RemoveAll();
    QCOMPARE(list.Count(), 0);
    QCOMPARE(list.rowCount(), 0);
    QVERIFY(list.hintVisible());
    QCOMPARE(hint.size(), 2);
}

void tst_FileList::removeSelected_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("hint");
    // Row -1 means that nothing is selected. The hint turns on only when removal leaves the list
    // empty, including a list that was already empty.
    QTest::newRow("middle of three") << QStringList{"1", "2", "3"} << 1 << QStringList{"1", "3"} << false;
    QTest::newRow("no selection") << QStringList{"1"} << -1 << QStringList{"1"} << false;
    QTest::newRow("the last row") << QStringList{"1"} << 0 << QStringList{} << true;
    QTest::newRow("empty list") << QStringList{} << -1 << QStringList{} << true;
}

void tst_FileList::removeSelected()
{
    QFETCH(QStringList, paths);
    QFETCH(int, row);
    QFETCH(QStringList, left);
    QFETCH(bool, hint);
    FileList list;
    list.AddPaths(paths);
    // The hint is forced off first, so the check sees only what RemoveSelected sets.
    list.setHintVisible(false);
    list.RemoveSelected(row);
    QCOMPARE(list.Paths(), left);
    QCOMPARE(list.hintVisible(), hint);
}

// The second list given to AddPaths pairs a reason with each path by position; rows added without
// reasons have an empty FailureRole.
void tst_FileList::failedRowsAreMarked()
{
    FileList list;
    list.AddPaths({"/in/a.flv", "/in/b.flv"});
    list.AddPaths({"/in/bad.flv", "/in/worse.flv"},
                  {"coder: Invalid data found", "coder: the input ended at 16 s of 40 s"});
    const auto reason = [&](int row) {
        return list.data(list.index(row, 0), FileList::FailureRole).toString();
    };
    QCOMPARE(reason(0), QString());
    QCOMPARE(reason(2), "coder: Invalid data found");
    // The tooltip is the path alone, or the path, a newline and the reason.
    QCOMPARE(list.data(list.index(0, 0), Qt::ToolTipRole).toString(), "/in/a.flv");
    QCOMPARE(list.data(list.index(2, 0), Qt::ToolTipRole).toString(),
             "/in/bad.flv\ncoder: Invalid data found");
    QCOMPARE(list.data(list.index(2, 1), Qt::DisplayRole).toString(), "FLV"); // column unchanged

    // The mark goes with its row: removing rows before it moves it, removing it ends it.
    list.RemoveHead();
    // After RemoveHead the rows are b, bad, worse; removing row 0 moves both marks up by one.
    list.RemoveSelected(0);
    QCOMPARE(reason(0), "coder: Invalid data found");
    QCOMPARE(reason(1), "coder: the input ended at 16 s of 40 s");
    list.RemoveSelected(0);
    list.AddPath("/in/bad.flv"); // queued again by hand: a fresh row, not marked
    QCOMPARE(reason(1), QString());
    list.RemoveAll();
    QCOMPARE(list.rowCount(), 0);
}

// Runs without any application object, so FileList must work without one.
QTEST_APPLESS_MAIN(tst_FileList)
#include "tst_filelist.moc"
