#include "platform/workfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_WorkFolder : public QObject {
    Q_OBJECT

private slots:
    void ownFolderMadeAndRemoved();
    void sweepsOnlyFoldersOfDeadOwners();
};

void tst_WorkFolder::ownFolderMadeAndRemoved()
{
    QTemporaryDir base;
    const QString root = base.filePath("cache/velkarin/work");
    QString first;
    {
        WorkFolder a(root);
        WorkFolder b(root);
        QVERIFY(a.isValid() && b.isValid());
        QVERIFY(a.path() != b.path());
        first = a.path();
        QCOMPARE(QFileInfo(a.path()).permissions() & 0x0077, 0); // private to the user
        QCOMPARE(QFileInfo(root).permissions() & 0x0077, 0); // made here, so private too
    }
    QVERIFY(!QFileInfo::exists(first));
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // A folder that cannot be made is an error, not a folder elsewhere.
    QFile blocker(base.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    WorkFolder impossible(base.filePath("file/work"));
    QVERIFY(!impossible.isValid());
    QVERIFY(impossible.path().isEmpty());
    QVERIFY(!impossible.errorString().isEmpty());
}

void tst_WorkFolder::sweepsOnlyFoldersOfDeadOwners()
{
    QTemporaryDir root;
    // A process that has ended: its pid names no running program any more.
    QProcess ended;
    ended.start("true");
    QVERIFY(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    QVERIFY(ended.waitForFinished());

    const QString dead = root.filePath("velkarin-dead00");
    QDir().mkpath(dead);
    QFile lock(dead + "/owner.lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // What QLockFile writes: pid, program, host, machine and boot ids.
    lock.write(QByteArray::number(deadPid) + "\nvelkarin\n" + QSysInfo::machineHostName().toUtf8()
               + "\n" + QSysInfo::machineUniqueId() + "\n" + QSysInfo::bootUniqueId() + "\n");
    lock.close();
    QFile(dead + "/tmp.mp4").open(QIODevice::WriteOnly);
    const QString stranger = root.filePath("someone-else");
    QDir().mkpath(stranger);

    WorkFolder live(root.path());
    QVERIFY(live.isValid());
    QVERIFY(!QFileInfo::exists(dead)); // swept when the new folder was made
    QVERIFY(QFileInfo::exists(stranger));
    QCOMPARE(WorkFolder::SweepStale(root.path()), 0); // a running owner keeps its folder
    QVERIFY(QFileInfo::exists(live.path()));
}

QTEST_GUILESS_MAIN(tst_WorkFolder)
#include "tst_workfolder.moc"
