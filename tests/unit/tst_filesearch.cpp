/*
 * Tests the folder searches: FindFlvFiles and FindMediaFiles as plain calls, IsMediaFileName on
 * its own, and FileSearch, which runs a search on another thread and reports the list through its
 * finished signal. The cases cover letter case, hidden files, folders whose names look like media
 * files, symbolic links, a link loop, many subfolders, a missing root, and the separator the
 * caller chooses. The worker's result must equal the plain call's result for the same root.
 */
#include "filelist/filesearch.h"
#include "filelist/mediafiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Creates the parent folders, then an empty file. A failed QVERIFY here returns only from this
// helper.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The folder that holds a found file, relative to the searched root.
QString folderOf(const QString &root, const QString &path)
{
    // Cuts off the root prefix. With root "/t" and "/t/sub/deep/e.flv" this gives "/sub/deep";
    // files directly in the root give an empty string.
    return QFileInfo(path).path().mid(root.size());
}

} // namespace

class tst_FileSearch : public QObject
{
    Q_OBJECT

private slots:
    void findsFlvDepthFirst();
    void searchesEveryOneOfManySubfolders();
    void workerReportsTheSameResult();
    void missingFolderFindsNothing();
    void mediaNames_data();
    void mediaNames();
    void findsMediaOfToday();
};

// a.FLV, b.flv, c.avi, sub/d.Flv, sub/deep/e.flv, x.flv/ (a folder), y/f.flv, and links: a loop
// back to the root and a link to a file.
void tst_FileSearch::findsFlvDepthFirst()
{
    // Matches ignore letter case and include hidden files; "x.flv" is searched as a folder and not
    // listed itself, while "g.flvx" does not match.
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char *name : {"a.FLV", "b.flv", "c.avi", "sub/d.Flv", "sub/deep/e.flv",
                             "x.flv/inner.flv", "y/f.flv", "y/g.flvx", "sub/.hidden.flv"})
        touch(root + '/' + name);
    // The expected list has no entries under sub/loop, so the search must not descend through this
    // link back to the root.
    QVERIFY(QFile::link(root, root + "/sub/loop"));
    // A link to a file is listed under its own path, y/link.flv.
    QVERIFY(QFile::link(root + "/a.FLV", root + "/y/link.flv"));

    const QStringList found = FindFlvFiles(root, '/');

    QStringList expected;
    for (const char *name : {"a.FLV", "b.flv", "sub/d.Flv", "sub/.hidden.flv", "sub/deep/e.flv",
                             "x.flv/inner.flv", "y/f.flv", "y/link.flv"})
        expected << root + '/' + name;
    QStringList sortedFound = found;
    sortedFound.sort();
    expected.sort();
    QCOMPARE(sortedFound, expected);

    // Depth first: the root's own files come first, and every folder's tree is one run.
    QCOMPARE(folderOf(root, found[0]), QString());
    QCOMPARE(folderOf(root, found[1]), QString());
    QStringList runs;
    for (const QString &path : found) {
        // Takes the first folder below the root: "/sub/deep" gives "sub", and root files give "".
        // Each such name may start only one run of results.
        const QString top = folderOf(root, path).section('/', 1, 1);
        if (runs.isEmpty() || runs.last() != top) {
            QVERIFY2(!runs.contains(top), qPrintable("tree split: " + top));
            runs << top;
        }
    }
    // d.Flv must come before deep/e.flv: a folder's own files are listed before its subfolders.
    const qsizetype d = found.indexOf(root + "/sub/d.Flv");
    const qsizetype e = found.indexOf(root + "/sub/deep/e.flv");
    QVERIFY(d < e);
}

void tst_FileSearch::searchesEveryOneOfManySubfolders()
{
    QTemporaryDir dir;
    // 250 subfolders with one file each; every one of them must be searched.
    for (int i = 0; i < 250; ++i)
        touch(dir.path() + QStringLiteral("/f%1/clip.flv").arg(i));
    QCOMPARE(FindFlvFiles(dir.path(), '/').size(), 250);
}

void tst_FileSearch::workerReportsTheSameResult()
{
    QTemporaryDir dir;
    for (const char *name : {"one.flv", "a/two.FLV", "a/b/three.flv", "skip.mp4"})
        touch(dir.path() + '/' + name);
    // A plain path searched with '\\' as the separator, so the results join their parts with
    // backslashes.
    const QString windowsStyle = dir.path();

    FileSearch search(windowsStyle, '\\');
    QSignalSpy spy(&search, &FileSearch::finished);
    search.start();
    // The search is already running right after start() returns, and has stopped once finished has
    // been received.
    QVERIFY(search.isRunning());
    QVERIFY(spy.wait());
    QVERIFY(!search.isRunning());
    // The first argument of the first finished signal is the list of found paths.
    const QStringList found = spy.at(0).at(0).toStringList();
    QCOMPARE(found, FindFlvFiles(windowsStyle, '\\'));
    QCOMPARE(found.size(), 3);
    QVERIFY(found.contains(windowsStyle + "\\a\\b\\three.flv")); // the caller's separator
}

void tst_FileSearch::missingFolderFindsNothing()
{
    QTemporaryDir dir;
    QVERIFY(FindFlvFiles(dir.path() + "/missing", '/').isEmpty());
}

void tst_FileSearch::mediaNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("media");
    // Matching looks only at the last extension, in any letter case, so "a.b.mp3" counts. A bare
    // "mp4" or a name ending in a dot does not.
    for (const char *name : {"clip.mp4", "IMG_0001.MOV", "show.mkv", "talk.webm", "song.flac",
                             "old.flv", "tape.avi", "disc.VOB", "cam.m2ts", "voice.opus",
                             "a.b.mp3", "track.wma", "x.3gp"})
        QTest::newRow(name) << QString(name) << true;
    for (const char *name : {"notes.txt", "mp4", "clip.mp4.part", "clip.", "photo.jpg",
                             "subs.srt", "clip.mp4x", "archive.tar.gz"})
        QTest::newRow(name) << QString(name) << false;
}

void tst_FileSearch::mediaNames()
{
    QFETCH(QString, name);
    QFETCH(bool, media);
    QCOMPARE(IsMediaFileName(name), media);
}

// A phone's and a download folder: every audio and video file in any letter case, through the
// worker as through the plain call; the rest stays out.
void tst_FileSearch::findsMediaOfToday()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char *name : {"clip.mp4", "DCIM/IMG_1.MOV", "DCIM/deep/show.MKV", "dl/talk.webm",
                             "music/song.flac", "old.flv", "notes.txt", "DCIM/thumb.jpg",
                             "folder.mp4/inner.m4a"})
        touch(root + '/' + name);
    QStringList expected;
    for (const char *name : {"clip.mp4", "DCIM/IMG_1.MOV", "DCIM/deep/show.MKV", "dl/talk.webm",
                             "music/song.flac", "old.flv", "folder.mp4/inner.m4a"})
        expected << root + '/' + name;
    expected.sort();

    // "folder.mp4" is a folder, so only the m4a inside it is listed.
    QStringList found = FindMediaFiles(root, '/');
    found.sort();
    QCOMPARE(found, expected);

    // SearchFor::Media makes the worker run the media search instead of the FLV search.
    FileSearch search(root, '/', SearchFor::Media);
    QSignalSpy spy(&search, &FileSearch::finished);
    search.start();
    QVERIFY(spy.wait());
    QStringList fromWorker = spy.at(0).at(0).toStringList();
    fromWorker.sort();
    QCOMPARE(fromWorker, expected);
    // The FLV search beside it stays as it was.
    QCOMPARE(FindFlvFiles(root, '/'), QStringList{root + "/old.flv"});
}

// Makes a main() with a non-GUI application object, which the worker's signal and QSignalSpy::wait
// need.
QTEST_GUILESS_MAIN(tst_FileSearch)
#include "tst_filesearch.moc"
