#include "../footage.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <utility>

// The build installed into a temporary DESTDIR and run from there as a user would run it: the
// installed tree is read-only, and everything the program writes goes to the user's folders.
class tst_Install : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void installedFiles_data();
    void installedFiles();
    void versionFromInstalledTree();
    void dryRunReadsTheUserSettings();
    void dryRunWritesNothing_data();
    void dryRunWritesNothing();
    void batchFromInstalledTree();
    void windowExitSavesIntoConfigurationFolder();
    void debianPackage();

private:
    QProcessEnvironment userEnvironment() const;
    QString makeClip(const QString &name);

    QTemporaryDir m_dir;
    QString m_prefix; // DESTDIR + /usr
    QString m_program; // the installed bin/velkarin
    QString m_home; // the user's HOME
    // A source that is there (a dry run fails one that is not, as the batch would), outside
    // every folder a test compares.
    QString drySource();
};

namespace {

// Everything below the folder read-only (or writable again), as an installed package is.
void setTreeWritable(const QString &root, bool writable)
{
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QStringList paths{root};
    while (it.hasNext())
        paths << it.next();
    for (const QString &path : paths) {
        QFileDevice::Permissions permissions = QFile::permissions(path);
        if (writable)
            permissions |= QFileDevice::WriteOwner;
        else
            permissions &= ~(QFileDevice::WriteOwner | QFileDevice::WriteGroup
                             | QFileDevice::WriteOther | QFileDevice::WriteUser);
        QFile::setPermissions(path, permissions);
    }
}

// Every file and folder below root, with its size and time: what a run may not change.
QStringList treeBelow(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries << QStringLiteral("%1 %2 %3")
                       .arg(info.filePath().mid(root.size()))
                       .arg(info.isDir() ? -1 : info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(root.size() + 1);
    files.sort();
    return files;
}

} // namespace

void tst_Install::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString destdir = m_dir.filePath("dest");
    QProcess install;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DESTDIR", destdir);
    install.setProcessEnvironment(env);
    install.start(VELKARIN_CMAKE, {"--install", VELKARIN_BUILD_DIR, "--prefix", "/usr"});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

    m_prefix = destdir + "/usr";
    m_program = m_prefix + "/bin/velkarin";
    m_home = m_dir.filePath("home");
    QVERIFY(QDir().mkpath(m_home));
    QVERIFY(QDir().mkpath(m_dir.filePath("runtime")));
    QFile::setPermissions(m_dir.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setTreeWritable(destdir, false);
}

void tst_Install::cleanupTestCase()
{
    setTreeWritable(m_dir.filePath("dest"), true); // so the temporary folder can go
}

QProcessEnvironment tst_Install::userEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                             "VELKARIN_WORK_DIR", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(name);
    env.insert("HOME", m_home);
    env.insert("XDG_RUNTIME_DIR", m_dir.filePath("runtime"));
    return env;
}

QString tst_Install::makeClip(const QString &name)
{
    // Detail and motion, as camera footage has; a flat pattern would hide encoder limits.
    const QString path = m_dir.filePath(name);
    return MakeClip(path,
                    {"testsrc2=size=640x360:rate=25:duration=1,noise=alls=40:allf=t",
                     "sine=frequency=440:duration=1"})
        ? path
        : QString();
}

void tst_Install::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << "bin/velkarin" << true;
    for (const char *tool : {"conv", "coder", "coder2"})
        QTest::newRow(tool) << QStringLiteral("libexec/velkarin/data/%1").arg(tool) << true;
    QTest::newRow("sound") << "share/velkarin/sound.wav" << false;
    QTest::newRow("help page") << "share/velkarin/help/index.html" << false;
    QTest::newRow("English help page") << "share/velkarin/help/index.en.html" << false;
    QTest::newRow("manual page") << "share/man/man1/velkarin.1.gz" << false;
    QTest::newRow("bash completion") << "share/bash-completion/completions/velkarin" << false;
    const QString id = QStringLiteral("io.github.velkarin.Velkarin");
    QTest::newRow("desktop entry") << "share/applications/" + id + ".desktop" << false;
    QTest::newRow("metainfo") << "share/metainfo/" + id + ".metainfo.xml" << false;
    QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/" + id + ".svg" << false;
    QTest::newRow("bitmap icon") << "share/icons/hicolor/256x256/apps/" + id + ".png" << false;
}

void tst_Install::installedFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(m_prefix + "/" + path);
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    QCOMPARE(info.isExecutable(), executable);
    if (path.endsWith(".png")) {
        // Width and height stand in the PNG header's first chunk.
        QFile png(info.filePath());
        QVERIFY(png.open(QIODevice::ReadOnly));
        const QByteArray head = png.read(24);
        QCOMPARE(head.mid(12, 4), "IHDR");
        QCOMPARE(qFromBigEndian<quint32>(head.constData() + 16), 256u);
        QCOMPARE(qFromBigEndian<quint32>(head.constData() + 20), 256u);
    }
    // Nothing of the build tree's program folder comes along.
    QVERIFY(!QFileInfo::exists(m_prefix + "/bin/data"));
    QVERIFY(!QFileInfo::exists(m_prefix + "/bin/setup.ini"));
}

void tst_Install::versionFromInstalledTree()
{
    QProcess velkarin;
    velkarin.setProcessEnvironment(userEnvironment());
    velkarin.start(m_program, {"--version"});
    QVERIFY(velkarin.waitForFinished(30000));
    QCOMPARE(velkarin.exitCode(), 0);
    QCOMPARE(velkarin.readAllStandardOutput(), "Velkarin 9.8.0\n");
}

// setup.ini and batch.ini come from the user's configuration folder: format 0 (RMVB, two
// stages) run in one pass prints one command, with the installed adapter and the default output
// in the videos folder.
QString tst_Install::drySource()
{
    const QString path = m_dir.filePath("clips/a.flv");
    QDir().mkpath(m_dir.filePath("clips"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

void tst_Install::dryRunReadsTheUserSettings()
{
    const QString config = m_home + "/.config/velkarin";
    QVERIFY(QDir().mkpath(config));
    for (const auto &[name, bytes] :
         {std::pair{"setup.ini", "\"7\"\r\n\"1\"\r\n\"1\"\r\n\"\"\r\n\"0\"\r\n"},
          std::pair{"batch.ini", "onepass=1\r\n"}}) {
        QFile file(config + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QProcess velkarin;
    velkarin.setProcessEnvironment(userEnvironment());
    velkarin.start(m_program, {"--dry-run", drySource()});
    QVERIFY(velkarin.waitForFinished(30000));
    QCOMPARE(velkarin.exitCode(), 0);
    const QStringList lines
        = QString::fromLocal8Bit(velkarin.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].startsWith(m_prefix + "/libexec/velkarin/data/"), qPrintable(lines[0]));
    QVERIFY2(lines[0].contains("\"" + m_home + "/Videos/Velkarin/a-")
                 && lines[0].endsWith(".rmvb\""),
             qPrintable(lines[0]));
    QVERIFY(QFile::remove(config + "/batch.ini"));
}

// A dry run prints and writes nothing: not the settings folder, not the work folder, nothing in
// a fresh user's home. Relative XDG folders are ignored as the XDG rules say, not taken relative
// to the folder the program runs in (where a stray setup.ini would otherwise be read).
void tst_Install::dryRunWritesNothing_data()
{
    QTest::addColumn<bool>("relative");
    QTest::newRow("fresh user") << false;
    QTest::newRow("relative XDG folders") << true;
}

void tst_Install::dryRunWritesNothing()
{
    QFETCH(bool, relative);
    QTemporaryDir user;
    const QString home = user.filePath("home");
    const QString cwd = user.filePath("cwd");
    QVERIFY(QDir().mkpath(home));
    QVERIFY(QDir().mkpath(cwd + "/config/velkarin"));
    QFile stray(cwd + "/config/velkarin/setup.ini");
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.write("\"7\"\r\n\"1\"\r\n\"1\"\r\n\"/stray\"\r\n\"8\"\r\n");
    stray.close();
    QProcessEnvironment env = userEnvironment();
    env.insert("HOME", home);
    if (relative) {
        env.insert("XDG_CONFIG_HOME", "config");
        env.insert("XDG_CACHE_HOME", "cache");
    } else {
        env.insert("XDG_CONFIG_HOME", user.filePath("xdg/config"));
        env.insert("XDG_CACHE_HOME", user.filePath("xdg/cache"));
    }
    const QStringList before = treeBelow(user.path());

    QProcess velkarin;
    velkarin.setProcessEnvironment(env);
    velkarin.setWorkingDirectory(cwd);
    velkarin.start(m_program, {"--dry-run", "--format", "rmvb", drySource()});
    QVERIFY(velkarin.waitForFinished(30000));
    QVERIFY2(velkarin.exitCode() == 0, velkarin.readAllStandardError().constData());
    const QString out = QString::fromLocal8Bit(velkarin.readAllStandardOutput());
    QCOMPARE(treeBelow(user.path()), before);

    // Two stages: the intermediate in the work folder, the output in the default folder.
    const QString cache = relative ? home + "/.cache" : user.filePath("xdg/cache");
    QVERIFY2(out.contains(" " + cache + "/velkarin/work/velkarin-XXXXXX/tmp.mp4"), qPrintable(out));
    QVERIFY2(out.contains("\"" + home + "/Videos/Velkarin/a-"), qPrintable(out));
    QVERIFY2(!out.contains("/stray"), qPrintable(out));
}

void tst_Install::batchFromInstalledTree()
{
    const QString clip = makeClip("street clip.flv");
    QVERIFY(!clip.isEmpty());
    // setup.ini in the user's configuration folder picks MPG and leaves the folder to the
    // default.
    const QString config = m_home + "/.config/velkarin";
    QVERIFY(QDir().mkpath(config));
    QFile setup(config + "/setup.ini");
    QVERIFY(setup.open(QIODevice::WriteOnly));
    setup.write("\"7\"\r\n\"1\"\r\n\"1\"\r\n\"\"\r\n\"2\"\r\n");
    setup.close();
    const QStringList installed = filesBelow(m_prefix);

    QProcess velkarin;
    velkarin.setProcessEnvironment(userEnvironment());
    velkarin.start(m_program, {"--batch", clip});
    QVERIFY(velkarin.waitForFinished(120000));
    const QByteArray err = velkarin.readAllStandardError();
    QVERIFY2(velkarin.exitCode() == 0, err.constData());

    const QString out = m_home + "/Videos/Velkarin";
    QVERIFY2(err.contains(out.toLocal8Bit()), err.constData());
    const QStringList made = QDir(out).entryList(QDir::Files);
    QCOMPARE(made.size(), 1);
    QVERIFY2(made.first().startsWith("street clip-") && made.first().endsWith(".mpg"),
             qPrintable(made.first()));
    QProcess ffprobe;
    ffprobe.start("ffprobe",
                  {"-v", "error", "-of", "json", "-show_format", out + "/" + made.first()});
    QVERIFY(ffprobe.waitForFinished(30000));
    const QJsonObject format
        = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object()["format"].toObject();
    QCOMPARE(format["format_name"].toString(), "mpeg");
    QVERIFY(qAbs(format["duration"].toString().toDouble() - 1.0) < 0.5);
    QCOMPARE(filesBelow(m_prefix), installed);
}

// The real installed window under a private X server: a click on its close image is the exit
// command, which saves setup.ini into the user's configuration folder.
void tst_Install::windowExitSavesIntoConfigurationFolder()
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty())
        QSKIP("needs Xvfb and xdotool");
    const QString setupPath = m_home + "/.config/velkarin/setup.ini";
    QFile::remove(setupPath);

    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    QVERIFY(server.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 20000);
    const QString display = ":" + QString::fromLatin1(server.readLine()).trimmed();

    QProcessEnvironment env = userEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(m_program, {});
    QVERIFY(window.waitForStarted());

    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert("DISPLAY", display);
    QProcess search;
    search.setProcessEnvironment(xEnv);
    search.start(xdotool, {"search", "--sync", "--onlyvisible", "--name", "^VelkarinV9\\.8$"});
    QVERIFY(search.waitForFinished(30000));
    const QString id = QString::fromLatin1(search.readAllStandardOutput()).section('\n', 0, 0);
    QVERIFY2(!id.isEmpty(), window.readAllStandardError().constData());
    QVERIFY(!QFile::exists(setupPath));

    QProcess click;
    click.setProcessEnvironment(xEnv);
    click.start(xdotool, {"mousemove", "--sync", "--window", id, "683", "15", "click", "1"});
    QVERIFY(click.waitForFinished(10000));
    QVERIFY(window.waitForFinished(20000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    server.terminate();
    server.waitForFinished();

    QFile setup(setupPath);
    QVERIFY(setup.open(QIODevice::ReadOnly));
    const QList<QByteArray> records = setup.readAll().split('\n');
    QCOMPARE(records.size(), 6); // five records, each ending in CR LF
    QCOMPARE(records[3], "\"" + (m_home + "/Videos/Velkarin").toLocal8Bit() + "\"\r");
}

// scripts/package.sh: dpkg-buildpackage over debian/, lintian without an error or a warning. The
// package holds the install layout and the package's documents, and its program runs.
void tst_Install::debianPackage()
{
    // The sanitizer pass builds the same package from the same sources: once is enough.
    if (qEnvironmentVariableIsSet("VELKARIN_SKIP_PACKAGE_BUILD"))
        QSKIP("VELKARIN_SKIP_PACKAGE_BUILD is set");
    for (const char *tool : {"dpkg-buildpackage", "dh", "lintian", "rsync"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(QStringLiteral("needs %1").arg(tool)));
    const QString out = m_dir.filePath("package");
    QProcess package;
    package.setProcessChannelMode(QProcess::MergedChannels);
    package.start("bash", {VELKARIN_SOURCE_DIR "/scripts/package.sh", out});
    QVERIFY(package.waitForFinished(1200000));
    const QByteArray log = package.readAll();
    QVERIFY2(package.exitCode() == 0, log.right(4000).constData());
    const QStringList debs = QDir(out).entryList({"velkarin_9.8.0_*.deb"});
    QCOMPARE(debs.size(), 1);

    const QString unpacked = m_dir.filePath("unpacked");
    QProcess extract;
    extract.start("dpkg-deb", {"-x", out + "/" + debs.first(), unpacked});
    QVERIFY(extract.waitForFinished(60000));
    QCOMPARE(extract.exitCode(), 0);
    QStringList expected = filesBelow(m_prefix);
    expected << "share/doc/velkarin/changelog.gz"
             << "share/doc/velkarin/copyright";
    expected.sort();
    QCOMPARE(filesBelow(unpacked + "/usr"), expected);

    QProcess velkarin;
    velkarin.setProcessEnvironment(userEnvironment());
    velkarin.start(unpacked + "/usr/bin/velkarin", {"--version"});
    QVERIFY(velkarin.waitForFinished(30000));
    QCOMPARE(velkarin.readAllStandardOutput(), "Velkarin 9.8.0\n");
}

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
