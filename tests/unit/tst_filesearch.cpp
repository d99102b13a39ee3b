#include "filelist/filesearch.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The folder that holds a found file, relative to the searched root.
QString folderOf(const QString &root, const QString &path)
{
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
};

// a.FLV, b.flv, c.avi, sub/d.Flv, sub/deep/e.flv, x.flv/ (a folder), y/f.flv, and links: a loop
// back to the root and a link to a file.
void tst_FileSearch::findsFlvDepthFirst()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char *name : {"a.FLV", "b.flv", "c.avi", "sub/d.Flv", "sub/deep/e.flv",
                             "x.flv/inner.flv", "y/f.flv", "y/g.flvx", "sub/.hidden.flv"})
        touch(root + '/' + name);
    QVERIFY(QFile::link(root, root + "/sub/loop"));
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
        const QString top = folderOf(root, path).section('/', 1, 1);
        if (runs.isEmpty() || runs.last() != top) {
            QVERIFY2(!runs.contains(top), qPrintable("tree split: " + top));
            runs << top;
        }
    }
    const qsizetype d = found.indexOf(root + "/sub/d.Flv");
    const qsizetype e = found.indexOf(root + "/sub/deep/e.flv");
    QVERIFY(d < e);
}

void tst_FileSearch::searchesEveryOneOfManySubfolders()
{
    QTemporaryDir dir;
    for (int i = 0; i < 250; ++i)
        touch(dir.path() + QStringLiteral("/f%1/clip.flv").arg(i));
    QCOMPARE(FindFlvFiles(dir.path(), '/').size(), 250);
}

void tst_FileSearch::workerReportsTheSameResult()
{
    QTemporaryDir dir;
    for (const char *name : {"one.flv", "a/two.FLV", "a/b/three.flv", "skip.mp4"})
        touch(dir.path() + '/' + name);
    const QString windowsStyle = dir.path();

    FileSearch search(windowsStyle, '\\');
    QSignalSpy spy(&search, &FileSearch::finished);
    search.start();
    QVERIFY(search.isRunning());
    QVERIFY(spy.wait());
    QVERIFY(!search.isRunning());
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

QTEST_GUILESS_MAIN(tst_FileSearch)
#include "tst_filesearch.moc"
