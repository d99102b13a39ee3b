/*
 * Tests how Layout picks a program mode from the folders around the executable, and where every
 * Location then resolves. init gives each data row a fresh temporary root whose user folder is
 * HOME, and clears the XDG variables, so every user path below can be spelled from m_user. Each
 * data function describes a folder tree, environment values or a folder state. Each test function
 * builds that, makes a Layout through forProgram or posix, and compares the paths. ownFolders also
 * checks that stateProblem, OwnFolderProblem and MakeOwnFolder give the same refusal text for the
 * same folder.
 */
#include "platform/layout.h"
#include "settings/setupfile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Which mode a start runs in, told by the folders around the executable, and where each file
// then lives; which folders count as the user's own.
class tst_Layout : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this before every data row, so no row sees folders or environment left by
    // another.
    void init();
    void modeByLayout_data();
    void modeByLayout();
    void xdgFolders_data();
    void xdgFolders();
    void eachProgramFolderHasItsOwnQueue();
    void ownFolders_data();
    void ownFolders();

private:
    // Replaced in each init; the QTemporaryDir it held is deleted, and by default it removes its
    // folder and contents.
    std::unique_ptr<QTemporaryDir> m_root;
    // The user folder inside m_root, also exported as HOME.
    QString m_user;
};

void tst_Layout::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_user = m_root->filePath("user");
    QDir().mkpath(m_user);
    // HOME must be set before any Layout is built, because the user folders are derived from it.
    qputenv("HOME", m_user.toLocal8Bit());
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
}

void tst_Layout::modeByLayout_data()
{
    // Folders made below the temporary root; the executable runs from prefix/bin.
    QTest::addColumn<QStringList>("folders");
    // When true, a portable folder under the root is passed as the first argument of modeFor and
    // forProgram.
    QTest::addColumn<bool>("giveHome");
    QTest::addColumn<bool>("installed");

    // prefix/bin plus prefix/libexec/velkarin/data is the tree that alone makes the start
    // Installed.
    const QStringList installTree{"prefix/bin", "prefix/libexec/velkarin/data"};
    QTest::newRow("install layout") << installTree << false << true;
    QTest::newRow("data/ beside the executable, as in the build tree")
        << QStringList{"prefix/bin/data"} << false << false;
    // Both trees exist, and the data folder next to bin takes precedence, so the start is not
    // installed.
    QTest::newRow("data/ beside wins over an install layout around it")
        << installTree + QStringList{"prefix/bin/data"} << false << false;
    QTest::newRow("--home wins over the install layout") << installTree << true << false;
    QTest::newRow("neither: portable, the missing adapters show at the first batch")
        << QStringList{"prefix/bin"} << false << false;
}

void tst_Layout::modeByLayout()
{
    QFETCH(QStringList, folders);
    QFETCH(bool, giveHome);
    QFETCH(bool, installed);
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(m_root->filePath(folder)));
    const QString prefix = m_root->filePath("prefix");
    const QString bin = prefix + "/bin";
    // An empty QString means no home was given. The portable folder itself is never created, so
    // only the argument decides.
    const QString home = giveHome ? m_root->filePath("portable") : QString();

    // Only Installed is compared, so any other mode passes for the rows that expect a portable
    // start.
    QCOMPARE(Layout::modeFor(home, bin) == ProgramMode::Installed, installed);
    const Layout layout = Layout::forProgram(home, bin);
    // Where each file lives: in the program folder when portable, else in the user's folders.
    const QString folder = giveHome ? home : bin;
    // Installed rows split files between the user's config and state folders and prefix/share. For
    // example, Sound is <root>/prefix/share/velkarin/sound.wav when installed and
    // <root>/prefix/bin/sound.wav in the plain portable row.
    const QString config = installed ? m_user + "/.config/velkarin" : folder;
    const QString shared = installed ? prefix + "/share/velkarin" : folder;
    const QString state = installed ? m_user + "/.local/state/velkarin" : folder;
    // programFolder stays bin when installed, even though no data lives beside it.
    QCOMPARE(layout.programFolder, installed ? bin : folder);
    QCOMPARE(layout.toolPath("coder2"),
             installed ? prefix + "/libexec/velkarin/data/coder2" : folder + "/data/coder2");
    QCOMPARE(layout.location(Location::Setup), config + "/setup.ini");
    QCOMPARE(layout.location(Location::Options), config + "/options.ini");
    QCOMPARE(layout.location(Location::Batch), config + "/batch.ini");
    // The user's profile folder is "profiles" when installed but "user-profiles" when portable. In
    // portable mode the shared folder is the same folder and already has a "profiles" entry for
    // SharedProfiles.
    QCOMPARE(layout.location(Location::UserProfiles),
             config + (installed ? "/profiles" : "/user-profiles"));
    QCOMPARE(layout.location(Location::ChosenProfile), config + "/profile.ini");
    QCOMPARE(layout.location(Location::Sound), shared + "/sound.wav");
    QCOMPARE(layout.location(Location::Help), shared + "/help/index.html");
    QCOMPARE(layout.location(Location::EnglishHelp), shared + "/help/index.en.html");
    QCOMPARE(layout.location(Location::SharedProfiles), shared + "/profiles");
    QCOMPARE(layout.location(Location::Logs), state + "/logs");
    // WorkRoot lies in the user's cache in every row, portable or not.
    QCOMPARE(layout.location(Location::WorkRoot), m_user + "/.cache/velkarin/work");
    if (installed) {
        // Only the "queue-" start of the installed name is checked;
        // eachProgramFolderHasItsOwnQueue covers what follows it.
        QVERIFY(layout.location(Location::SavedQueue).startsWith(state + "/queue-"));
        QCOMPARE(layout.location(Location::DefaultOutput), m_user + "/Videos/Velkarin");
    } else {
        QCOMPARE(layout.location(Location::SavedQueue), folder + "/queue.json");
        QCOMPARE(layout.location(Location::DefaultOutput), folder + "/output");
    }
    // DefaultSettings takes its output folder from the layout, so both must give the same path.
    QCOMPARE(DefaultSettings(layout).outputFolder, layout.location(Location::DefaultOutput));
    // Nothing is made for a start that saves nothing (a dry run); the first save makes it.
    QVERIFY(!QFileInfo::exists(m_user + "/.config"));
    // Asking for state paths must not create the state folder either.
    QVERIFY(!QFileInfo::exists(m_user + "/.local"));
}

// The XDG base folders: an absolute value is followed, a relative one is ignored as the XDG rules
// say (not resolved against the folder the program runs in), and so is the videos folder that a
// user-dirs.dirs below it would name.
void tst_Layout::xdgFolders_data()
{
    QTest::addColumn<QString>("value"); // of XDG_CONFIG_HOME and XDG_CACHE_HOME; "@" the root
    QTest::addColumn<bool>("followed");
    QTest::newRow("absolute") << "@/elsewhere" << true;
    QTest::newRow("relative") << "elsewhere" << false;
    QTest::newRow("dot-relative") << "./elsewhere" << false;
    // A leading colon marks a Qt resource path, which is not absolute, so this value is ignored
    // too.
    QTest::newRow("resource-like") << ":elsewhere" << false;
}

void tst_Layout::xdgFolders()
{
    QFETCH(QString, value);
    QFETCH(bool, followed);
    // The install tree makes forProgram pick Installed, the only mode that uses the XDG folders.
    QVERIFY(QDir().mkpath(m_root->filePath("prefix/bin")));
    QVERIFY(QDir().mkpath(m_root->filePath("prefix/libexec/velkarin/data")));
    // The program runs in the temporary root, where a relative value would land.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_root->path()));
    const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    // "@" becomes the root, e.g. "@/elsewhere" turns into "<root>/elsewhere", which is absolute
    // and so followed.
    value.replace("@", m_root->path());
    // base is where the value would land if it were resolved against the current folder. For
    // "elsewhere" that is <root>/elsewhere, so the expectations in the else branch show that it
    // was not used.
    const QString base
        = QDir::cleanPath(value.startsWith('/') ? value : m_root->path() + '/' + value);
    const QString config = base + "/config";
    const QString cache = base + "/cache";
    QVERIFY(QDir().mkpath(config));
    QFile dirs(config + "/user-dirs.dirs");
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    // $HOME/Clips becomes the videos folder only if this config folder is followed; otherwise the
    // default Videos is expected.
    dirs.write("XDG_VIDEOS_DIR=\"$HOME/Clips\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", (value + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (value + "/cache").toLocal8Bit());
    // The state folder is not created; only the paths computed from it are compared.
    qputenv("XDG_STATE_HOME", (value + "/state").toLocal8Bit());

    IgnoreRelativeXdgFolders();
    const Layout layout = Layout::forProgram({}, m_root->filePath("prefix/bin"));
    // WorkRoot is read while the variables are still set. The paths compared after they are unset
    // must already have been fixed when the layout was built.
    const QString workRoot = layout.location(Location::WorkRoot);
    // These are unset before the compares, so a failing compare cannot leave them set for later
    // rows.
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_STATE_HOME");
    if (followed) {
        // QFileInfo::path drops the file name and leaves the folder that holds setup.ini.
        QCOMPARE(QFileInfo(layout.location(Location::Setup)).path(), config + "/velkarin");
        QCOMPARE(QFileInfo(layout.location(Location::Logs)).path(), base + "/state/velkarin");
        QCOMPARE(workRoot, cache + "/velkarin/work");
        QCOMPARE(layout.location(Location::DefaultOutput), m_user + "/Clips/Velkarin");
    } else {
        QCOMPARE(QFileInfo(layout.location(Location::Setup)).path(), m_user + "/.config/velkarin");
        QCOMPARE(QFileInfo(layout.location(Location::Logs)).path(),
                 m_user + "/.local/state/velkarin");
        QCOMPARE(workRoot, m_user + "/.cache/velkarin/work");
        QCOMPARE(layout.location(Location::DefaultOutput), m_user + "/Videos/Velkarin");
    }
}

void tst_Layout::eachProgramFolderHasItsOwnQueue()
{
    // The lambda builds a POSIX layout for a program folder, then overrides stateFolder to choose
    // where the saved queue lives.
    const auto queueOf = [](const QString &programFolder, const QString &stateFolder) {
        Layout layout = Layout::posix(programFolder, {});
        layout.stateFolder = stateFolder;
        return layout.location(Location::SavedQueue);
    };
    // With an empty state folder the queue sits in the program folder under a fixed name.
    QCOMPARE(queueOf("/opt/velkarin", {}), "/opt/velkarin/queue.json");
    const QString one = queueOf("/opt/velkarin/bin", "/home/u/.local/state/velkarin");
    const QString two = queueOf("/usr/bin", "/home/u/.local/state/velkarin");
    QVERIFY(one.startsWith("/home/u/.local/state/velkarin/queue-"));
    // Two program folders that share one state folder get different queue files.
    QVERIFY(one != two);
    // The same inputs give the same name again, so the suffix is stable across calls.
    QCOMPARE(queueOf("/usr/bin", "/home/u/.local/state/velkarin"), two);
}

// The folders that keep the queue and the logs are used only when they are the user's own: a
// link, another user's folder or one that others may change is refused with why, and so is a
// logs folder of that kind inside a good one.
void tst_Layout::ownFolders_data()
{
    QTest::addColumn<QString>("folder"); // "state" or "logs", set up as make says
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("problem"); // empty: usable
    // Others may read but not write, which is accepted.
    QTest::newRow("own folder, others may read") << "state"
                                                 << "0755"
                                                 << "";
    // A missing folder is no problem; MakeOwnFolder creates it.
    QTest::newRow("missing: made by the first save") << "state"
                                                     << "missing"
                                                     << "";
    QTest::newRow("group may write") << "state"
                                     << "0775"
                                     << "may be changed by other users (mode 0775)";
    QTest::newRow("others may write") << "state"
                                      << "0777"
                                      << "may be changed by other users (mode 0777)";
    // The expected text names the new owner's uid. The row is skipped where chown is not
    // permitted.
    QTest::newRow("another user's") << "state"
                                    << "nobody"
                                    << "belongs to another user (uid 65534)";
    QTest::newRow("a link to an own folder") << "state"
                                             << "link"
                                             << "is a link, not a folder";
    QTest::newRow("a file") << "state"
                            << "file"
                            << "is not a folder";
    // In the logs rows the state folder is a good one, and only the logs folder inside it is bad.
    QTest::newRow("logs: a link") << "logs"
                                  << "link"
                                  << "is a link, not a folder";
    QTest::newRow("logs: others may write") << "logs"
                                            << "0777"
                                            << "may be changed by other users (mode 0777)";
    QTest::newRow("logs: another user's") << "logs"
                                          << "nobody"
                                          << "belongs to another user (uid 65534)";
}

void tst_Layout::ownFolders()
{
    QFETCH(QString, folder);
    QFETCH(QString, make);
    QFETCH(QString, problem);
    // The state folder is redirected into the root, so the test alone decides its kind and mode.
    Layout layout = Layout::posix(m_root->filePath("home"), {});
    layout.stateFolder = m_root->filePath("state");
    QVERIFY(QDir().mkpath(layout.programFolder));
    // For logs rows the path comes from Location::Logs, which lies inside the state folder.
    const QString path = folder == "state" ? layout.stateFolder : layout.location(Location::Logs);
    // Making the enclosing state folder first ensures that only the logs folder can be at fault.
    if (folder == "logs")
        QVERIFY(QDir().mkpath(layout.stateFolder));
    if (make == "link") {
        QVERIFY(QDir().mkpath(m_root->filePath("elsewhere")));
        // This creates a symbolic link at path that points to a real folder; the link is still
        // refused.
        QVERIFY(QFile::link(m_root->filePath("elsewhere"), path));
    } else if (make == "file") {
        QFile file(path);
        // Opening for writing leaves an empty file where a folder is expected.
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (make != "missing") {
        QVERIFY(QDir().mkpath(path));
        if (make == "nobody") {
            // Changing the owner needs privileges, so without them the row is skipped rather than
            // failed.
            if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
                QSKIP("cannot give a folder to another user here");
        } else {
            // make is read as octal: "0775" gives 509, which are exactly the mode bits. chmod sets
            // them regardless of the umask that mkpath used.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), make.toUInt(nullptr, 8)) == 0);
        }
    }
    // The check covers the state folder and its logs folder, since the logs rows are refused
    // through it. An empty text means both are usable.
    const QString found = layout.stateProblem();
    if (problem.isEmpty()) {
        QVERIFY2(found.isEmpty(), qPrintable(found));
        // For usable rows MakeOwnFolder returns an empty text and leaves a folder; in the missing
        // row it creates one.
        QCOMPARE(MakeOwnFolder(path), QString());
        QCOMPARE(QFileInfo(path).isDir(), true);
        return;
    }
    // A refusal reads as the path, one space, then the reason.
    QCOMPARE(found, path + ' ' + problem);
    // Checking the bad path alone gives the same text as the layout-wide check.
    QCOMPARE(OwnFolderProblem(path), found);
    QCOMPARE(MakeOwnFolder(path), found); // an existing folder is checked, never changed
}

QTEST_GUILESS_MAIN(tst_Layout)
#include "tst_layout.moc"
