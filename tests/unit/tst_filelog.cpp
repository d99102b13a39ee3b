#include "convert/filelog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_FileLog : public QObject {
    Q_OBJECT

private slots:
    void capKeepsWholeCharacters();
    void pruneRemovesTheOldest();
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
    } logs[] = {{"new.log", 400, 1},
                {"middle.log", 400, 5},
                {"old.log", 400, 9},
                {"older.log", 100, 20},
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
             QStringList({"middle.log", "new.log", "notes.txt"}));
    PruneLogs(folder.path() + "/missing", 1000); // nothing there, nothing happens
}

QTEST_GUILESS_MAIN(tst_FileLog)
#include "tst_filelog.moc"
