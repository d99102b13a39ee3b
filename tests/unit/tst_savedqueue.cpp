/*
 * Tests how the file queue is kept between runs. SavedQueue saves and loads JSON of entries (path
 * plus failure text) and run leftovers (claims, partials, output folders), and removes leftovers.
 * QueueKeeper binds a FileList to a queue file: restore() loads it, removes leftovers and appends
 * the existing files. Each later list change is written after a delay, or at once by flush().
 * Files standing in the queue file's place that are links, FIFOs, oversized, writable by others or
 * owned by another user are refused by both load and keeper, and never changed.
 */
#include "filelist/filelist.h"
#include "filelist/queuekeeper.h"
#include "filelist/savedqueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// QVERIFY here only returns from this helper. An open failure leaves the file unwritten and fails
// the test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The queue kept between two starts of the window: its file, the leftovers of a program that
// died, and the keeper that writes every change and gives the queue back.
class tst_SavedQueue : public QObject {
    Q_OBJECT

private slots:
    void roundTrip();
    void unreadableFileIsAnEmptyQueue_data();
    void unreadableFileIsAnEmptyQueue();
    void leftoversOfADeadRunAreRemoved();
    void onlyTheProgramsOwnLeftoversAreRemoved_data();
    void onlyTheProgramsOwnLeftoversAreRemoved();
    void restoreKeepsOrderAndMarksAndDropsMissingFiles();
    void aQueueFileNotOursIsNeitherReadNorReplaced_data();
    void aQueueFileNotOursIsNeitherReadNorReplaced();
    void everyChangeIsWrittenOnceASecondAtMost();
};

void tst_SavedQueue::roundTrip()
{
    QTemporaryDir dir;
    SavedQueue queue;
    // Names that a line-based or comma-based format would break on.
    queue.entries = {{"/in/a \"quoted\", b.flv", {}},
                     {"/in/新しい\nline.avi", "error: cannot read it"},
                     {"/in/a \"quoted\", b.flv", {}}};
    // Leftovers initialize in the order claims, partials, output folders.
    queue.leftovers = {{"/out/a-9530.mpg"}, {"/out/.a-9530.1234.part.mpg"}, {"/out"}};
    const QString path = dir.filePath("state/queue.json");
    QString error;
    QVERIFY2(queue.save(path, &error), qPrintable(error));
    // Duplicate paths, quotes, commas, newlines and a failure text must all come back equal and in
    // order.
    QCOMPARE(SavedQueue::load(path, &error), queue);
    QVERIFY(error.isEmpty());
}

void tst_SavedQueue::unreadableFileIsAnEmptyQueue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("cut short") << QByteArray(R"({"version": 1, "files": [{"path": "/in/a)");
    QTest::newRow("not JSON") << QByteArray("\x00\xff garbage", 10);
    QTest::newRow("another version") << QByteArray(R"({"version": 9, "files": []})");
}

void tst_SavedQueue::unreadableFileIsAnEmptyQueue()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    writeFile(dir.filePath("queue.json"), bytes);
    QString error;
    // An unreadable file gives an empty queue, and the error names the file.
    QCOMPARE(SavedQueue::load(dir.filePath("queue.json"), &error), SavedQueue());
    QVERIFY(error.contains("queue.json"));

    error.clear();
    // A missing file is no error: this is the first start.
    QCOMPARE(SavedQueue::load(dir.filePath("missing.json"), &error), SavedQueue());
    QVERIFY(error.isEmpty());
}

void tst_SavedQueue::leftoversOfADeadRunAreRemoved()
{
    QTemporaryDir dir;
    const QString claim = dir.filePath("a-9530.mpg");
    const QString finished = dir.filePath("b-9531.mpg");
    const QString partial = dir.filePath(".a-9530.77.part.mpg");
    const QString linked = dir.filePath(".c-9532.77.part.mpg");
    writeFile(claim, {});
    writeFile(finished, "the tool's finished file replaced the claim");
    writeFile(partial, "half a file");
    writeFile(dir.filePath("target"), {});
    QVERIFY(QFile::link(dir.filePath("target"), linked));

    // Claims here are the empty file, the finished file and a path that does not exist. Partials
    // are the hidden file and the link, and the folder is the temporary folder.
    SavedQueue::removeLeftovers(
        {{claim, finished, dir.filePath("gone-1.mpg")}, {partial, linked}, {dir.path()}});
    // The empty claim and the plain partial are gone. The non-empty claim stays, since the tool's
    // output replaced it. The link stays and so does its target, so removal never follows a link.
    // The missing path causes no error.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({".c-9532.77.part.mpg", "b-9531.mpg", "target"}));
}

// A queue file is no list of files to delete: a leftover goes only when it has the form of the
// program's own partial or claimed name and lies in an output folder the run recorded.
void tst_SavedQueue::onlyTheProgramsOwnLeftoversAreRemoved_data()
{
    QTest::addColumn<QString>("kind"); // "claims" or "partials"
    QTest::addColumn<QString>("name"); // below the temporary folder
    QTest::addColumn<bool>("removed");
    QTest::newRow("the user's notes named as a partial") << "partials"
                                                         << "out/notes.txt" << false;
    QTest::newRow("the user's empty file named as a claim") << "claims"
                                                            << "out/notes.txt" << false;
    QTest::newRow("a partial's form outside the output folder")
        << "partials"
        << "elsewhere/.a-9530.77.part.mpg" << false;
    QTest::newRow("a claim's form outside the output folder") << "claims"
                                                              << "elsewhere/a-9530.mpg" << false;
    QTest::newRow("a partial's form above the output folder")
        << "partials"
        << "out/../.a-9530.77.part.mpg" << false;
    QTest::newRow("a partial of the run") << "partials"
                                          << "out/.a-9530.77.part.mpg" << true;
    QTest::newRow("a numbered partial of the run") << "partials"
                                                   << "out/.a-9530.77-2.part.mpg" << true;
    QTest::newRow("a claim of the run") << "claims"
                                        << "out/a-9530.mpg" << true;
    // A claim may carry a further "-n" number before its extension, here "-3".
    QTest::newRow("a numbered claim of the run") << "claims"
                                                 << "out/a b-13-3.mp3" << true;
}

void tst_SavedQueue::onlyTheProgramsOwnLeftoversAreRemoved()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    QVERIFY(QDir().mkpath(dir.filePath("elsewhere")));
    const QString path = dir.filePath(name);
    // Every row's file is empty, so a claim is only kept because of its name or folder.
    writeFile(path, {});
    // Written as a hand (or another program) would: the format is plain JSON.
    const QString queue = dir.filePath("out/queue.json");
    // The leftovers sit under "claims" or "partials" with one recorded folder, "out". Paths go in
    // unescaped, so a temporary path with a quote or backslash would break this JSON.
    writeFile(queue,
              QStringLiteral(R"({"version": 1, "files": [], "leftovers": {"%1": ["%2"],
                                       "folders": ["%3"]}})")
                  .arg(kind, path, dir.filePath("out"))
                  .toUtf8());
    FileList list;
    QueueKeeper keeper(list, queue);
    // Leftovers are removed during restore(), before any files are listed.
    keeper.restore();
    QCOMPARE(QFile::exists(path), !removed);
}

// Whatever stands in the queue file's place that is not the user's own plain file is refused at
// once (a FIFO would block the window before it shows) and never written through or replaced.
void tst_SavedQueue::aQueueFileNotOursIsNeitherReadNorReplaced_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("problem");
    QTest::newRow("a link") << "link"
                            << "is a link";
    QTest::newRow("a FIFO") << "fifo"
                            << "is not a plain file";
    QTest::newRow("100 MB") << "huge"
                            << "is larger than 32 MB";
    QTest::newRow("others may change it") << "0666"
                                          << "may be changed by other users (mode 0666)";
    QTest::newRow("another user's") << "nobody"
                                    << "belongs to another user (uid 65534)";
}

void tst_SavedQueue::aQueueFileNotOursIsNeitherReadNorReplaced()
{
    QFETCH(QString, make);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath("queue.json");
    const QString target = dir.filePath("target.txt");
    const QByteArray queueText = R"({"version": 1, "files": [{"path": "/in/a.flv"}]})";
    if (make == "link") {
        writeFile(target, "the user's own file");
        QVERIFY(QFile::link(target, path));
    } else if (make == "fifo") {
        // A reader that opened this FIFO would block waiting for a writer, so load must refuse it
        // before opening.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (make == "huge") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(100 * 1024 * 1024)); // sparse: made at once
    } else {
        writeFile(path, queueText);
        // Giving a file to uid 65534 needs privileges, so the row is skipped where chown fails.
        // This file keeps the default mode.
        if (make == "nobody" && ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            QSKIP("cannot give a file to another user here");
        if (make != "nobody")
            QVERIFY(::chmod(QFile::encodeName(path).constData(), make.toUInt(nullptr, 8)) == 0);
    }
    // Size, link target and modification time snapshot the file before the test, to prove nothing
    // later writes through or replaces it.
    const auto before = [&] {
        const QFileInfo info(path);
        return QStringList{QString::number(info.size()), info.symLinkTarget(),
                           QString::number(info.lastModified().toMSecsSinceEpoch())};
    }();

    QString error;
    bool refused = false;
    QCOMPARE(SavedQueue::load(path, &error, &refused), SavedQueue());
    QVERIFY(refused);
    // The error is the native path, ": ", and the problem text from the row.
    QCOMPARE(error, QDir::toNativeSeparators(path) + ": " + problem);

    FileList list;
    QueueKeeper keeper(list, path);
    QCOMPARE(keeper.restore().restored, 0);
    // The keeper keeps the load error as its problem and restores nothing.
    QCOMPARE(keeper.problem(), error);
    list.AddPath(dir.filePath("new.flv"));
    // flush() must still not write; the snapshot below must equal the one taken before.
    keeper.flush();
    const QFileInfo info(path);
    QCOMPARE((QStringList{QString::number(info.size()), info.symLinkTarget(),
                          QString::number(info.lastModified().toMSecsSinceEpoch())}),
             before);
    if (make == "link")
        QCOMPARE(QFile(target).size(), qint64(19));
    // Saving by itself refuses the same places.
    if (make == "link" || make == "fifo")
        QVERIFY(!SavedQueue().save(path));
}

void tst_SavedQueue::restoreKeepsOrderAndMarksAndDropsMissingFiles()
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.flv");
    const QString b = dir.filePath("b.avi");
    const QString claim = dir.filePath("out-a-1.mpg");
    for (const QString &path : {a, b, claim})
        writeFile(path, path == claim ? QByteArray() : QByteArrayLiteral("clip"));
    SavedQueue saved;
    // The entries are b with a failure, a missing file, a, and b again. The empty claim sits in
    // the recorded folder, so restore removes it.
    saved.entries = {{b, "the tool crashed"}, {dir.filePath("gone.flv"), {}}, {a, {}}, {b, {}}};
    saved.leftovers.claims = {claim};
    saved.leftovers.folders = {dir.path()};
    const QString path = dir.filePath("queue.json");
    QVERIFY(saved.save(path));

    FileList list;
    list.AddPath(dir.filePath("already there.flv")); // the restored files come after it
    QueueKeeper keeper(list, path);
    const QueueKeeper::Restored restored = keeper.restore();
    QCOMPARE(restored.restored, 3);
    QCOMPARE(restored.missing, 1);
    // Restored entries are appended after the existing row. The missing file is dropped, and the
    // duplicate b is kept.
    QCOMPARE(list.Paths(), QStringList({dir.filePath("already there.flv"), b, a, b}));
    // Row 1 is the first b and keeps its failure. Row 3, the second b, has none.
    QCOMPARE(list.data(list.index(1, 0), FileList::FailureRole).toString(), "the tool crashed");
    QCOMPARE(list.data(list.index(3, 0), FileList::FailureRole).toString(), QString());
    QVERIFY(!QFile::exists(claim));
    QVERIFY(!list.hintVisible());

    // The file follows: the missing file and the leftovers are gone from it too.
    keeper.flush();
    // After flush the file holds the four listed rows, including the existing one, and no
    // leftovers, since they were removed on restore.
    const SavedQueue now = SavedQueue::load(path);
    QCOMPARE(now.entries.size(), 4);
    QCOMPARE(now.entries[1], (SavedQueue::Entry{b, "the tool crashed"}));
    QCOMPARE(now.leftovers, RunLeftovers());
}

void tst_SavedQueue::everyChangeIsWrittenOnceASecondAtMost()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("queue.json");
    FileList list;
    QueueKeeper keeper(list, path);
    keeper.restore();
    for (int i = 0; i < 50; ++i)
        list.AddPath(QStringLiteral("/in/%1.flv").arg(i));
    // Together with the 50 adds this leaves 49 entries, as the load below shows.
    list.RemoveSelected(10);
    keeper.setLeftovers({{"/out/0-1.mpg"}, {}});
    // A burst is one write, a moment later.
    QVERIFY(!QFile::exists(path));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 3000);
    const QDateTime written = QFileInfo(path).lastModified();
    QCOMPARE(SavedQueue::load(path).entries.size(), 49);
    QCOMPARE(SavedQueue::load(path).leftovers.claims, QStringList{"/out/0-1.mpg"});

    list.RemoveHead();
    // Half an interval after the last write, the change is not yet on disk. It appears within the
    // timeout, and the modification time moves forward.
    QTest::qWait(QueueKeeper::SaveIntervalMs / 2);
    QCOMPARE(SavedQueue::load(path).entries.size(), 49); // not yet
    QTRY_COMPARE_WITH_TIMEOUT(SavedQueue::load(path).entries.size(), 48, 3000);
    QVERIFY(QFileInfo(path).lastModified() > written);
}

// A QCoreApplication without GUI is created, whose event loop runs the keeper's delayed writes
// during the QTRY waits and qWait.
QTEST_GUILESS_MAIN(tst_SavedQueue)
#include "tst_savedqueue.moc"
