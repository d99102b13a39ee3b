#include "convert/filelog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_FileLog : public QObject {
    Q_OBJECT

private slots:
    void capKeepsWholeCharacters();
    void pruneRemovesTheOldest();
    void pruneTouchesOnlyItsOwnLogs();
};

// The cut between the head and the tail never splits a character, in either part.
void tst_FileLog::capKeepsWholeCharacters()
{
    QTemporaryDir folder;
    FileLog log;
    log.setLimits(7, 5);
    QVERIFY(log.open(folder.path(), "/in/a.flv", QDateTime::currentDateTime()));
    log.beginStage(1, "conv a.flv");
    for (int i = 0; i < 100; ++i)
        log.append(QStringLiteral("中文"));
    log.endStage("done");
    log.close();

    QFile file(log.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // 600 bytes: two characters (6 bytes) fit the head of 7, one (3 bytes) the tail of 5.
    QCOMPARE(text,
             QStringLiteral("== stage 1 ==\nconv a.flv\n中文\n[... 591 bytes of output left "
                            "out ...]\n文\n== done ==\n"));
}

void tst_FileLog::pruneRemovesTheOldest()
{
    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTime();
    // name, size, age in minutes
    const struct {
        const char *name;
        int size;
        int age;
    } logs[] = {{"new.flv_20261213-140000.log", 400, 1},
                {"middle.flv_20261213-140000-2.log", 400, 5},
                {"old.avi_20261213-130000.log", 400, 9},
                {"older.flv_20261213-120000.log", 100, 20},
                {"notes.txt", 5000, 30}};
    for (const auto &entry : logs) {
        QFile file(folder.filePath(entry.name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(entry.size, 'x'));
        QVERIFY(file.flush()); // written before it is dated, or the write would date it now
        QVERIFY(file.setFileTime(now.addSecs(-60 * entry.age), QFileDevice::FileModificationTime));
    }

    PruneLogs(folder.path(), 1000);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
             QStringList(
                 {"middle.flv_20261213-140000-2.log", "new.flv_20261213-140000.log", "notes.txt"}));
    PruneLogs(folder.path() + "/missing", 1000); // nothing there, nothing happens
}

// Pruning removes only logs of its own name form in its own folder: not another program's .log
// there, not a link's target, not the logs of a folder a link in its place leads to.
void tst_FileLog::pruneTouchesOnlyItsOwnLogs()
{
    QTemporaryDir root;
    const QString own
        = QFileInfo(FileLog::fileName("/in/a.flv", QDateTime::currentDateTime())).fileName();
    QVERIFY(QDir().mkpath(root.filePath("logs")));
    QVERIFY(QDir().mkpath(root.filePath("other")));
    const auto write = [](const QString &path) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'x'));
    };
    write(root.filePath("logs/" + own));
    write(root.filePath("logs/server.log"));
    write(root.filePath("other/" + own));
    write(root.filePath("other/big.log"));
    QVERIFY(QFile::link(root.filePath("other/big.log"),
                        root.filePath("logs/b.flv_20261213-140000.log")));
    QVERIFY(QFile::link(root.filePath("other"), root.filePath("linked")));

    PruneLogs(root.filePath("linked"), 0);
    QCOMPARE(QDir(root.filePath("other")).entryList(QDir::Files, QDir::Name),
             QStringList({own, "big.log"}));
    PruneLogs(root.filePath("logs"), 0);
    QCOMPARE(QDir(root.filePath("logs")).entryList(QDir::Files | QDir::System, QDir::Name),
             QStringList({"b.flv_20261213-140000.log", "server.log"}));
    QCOMPARE(QDir(root.filePath("other")).entryList(QDir::Files, QDir::Name),
             QStringList({own, "big.log"}));
}

QTEST_GUILESS_MAIN(tst_FileLog)
#include "tst_filelog.moc"
