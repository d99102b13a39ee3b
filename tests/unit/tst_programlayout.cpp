/*
 * Tests ModeFor and ProgramLayout, which take the work folder explicitly, together with the free
 * functions that derive file paths from the resulting Layout. The folder trees and XDG values are
 * the same as in tst_Layout, and each row again starts from a fresh temporary root with HOME in it
 * and the XDG variables cleared. Portable rows expect every file in the program folder. Installed
 * rows expect files split between the user's folders and prefix/share. UserWorkRoot reads the
 * environment on its own, so it is called while the XDG variables are still set.
 */
#include "platform/workfolder.h"
#include "platform/xdgfolders.h"
#include "settings/appoptions.h"
#include "settings/programlayout.h"
#include "settings/setupfile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Which mode a start runs in, told by the folders around the executable, and where each file
// then lives.
class tst_ProgramLayout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void modeByLayout_data();
    void modeByLayout();
    void xdgFolders_data();
    void xdgFolders();

private:
    // Replaced in each init; the old temporary folder is removed with it.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_user;
};

// Runs before every data row. Clearing the XDG variables makes the user folders derive from HOME
// alone.
void tst_ProgramLayout::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_user = m_root->filePath("user");
    QDir().mkpath(m_user);
    qputenv("HOME", m_user.toLocal8Bit());
    for (const char *name :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
}

void tst_ProgramLayout::modeByLayout_data()
{
    // Folders made below the temporary root; the executable runs from prefix/bin.
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<bool>("giveHome");
    QTest::addColumn<bool>("installed");

    const QStringList installTree{"prefix/bin", "prefix/libexec/velkarin/data"};
    QTest::newRow("install layout") << installTree << false << true;
    QTest::newRow("data/ beside the executable, as in the build tree")
        << QStringList{"prefix/bin/data"} << false << false;
    QTest::newRow("data/ beside wins over an install layout around it")
        << installTree + QStringList{"prefix/bin/data"} << false << false;
    QTest::newRow("--home wins over the install layout") << installTree << true << false;
    QTest::newRow("neither: portable, the missing adapters show at the first batch")
        << QStringList{"prefix/bin"} << false << false;
}

void tst_ProgramLayout::modeByLayout()
{
    QFETCH(QStringList, folders);
    QFETCH(bool, giveHome);
    QFETCH(bool, installed);
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(m_root->filePath(folder)));
    const QString prefix = m_root->filePath("prefix");
    const QString bin = prefix + "/bin";
    const QString home = giveHome ? m_root->filePath("portable") : QString();

    QCOMPARE(ModeFor(home, bin) == ProgramMode::Installed, installed);
    // The work folder is passed in, and portable rows expect it unchanged.
    const Layout layout = ProgramLayout(home, bin, m_root->filePath("work"));
    if (!installed) {
        const QString folder = giveHome ? home : bin;
        QCOMPARE(layout.programFolder, folder);
        QCOMPARE(layout.workFolder, m_root->filePath("work"));
        QCOMPARE(layout.toolPath("conv"), folder + "/data/conv");
        QCOMPARE(SetupFile::PathIn(layout), folder + "/setup.ini");
        // OptionsFilePath is built from the settings folder and the layout's separator rather than
        // from the layout itself.
        QCOMPARE(OptionsFilePath(layout.settingsHome(), layout.separator), folder + "/options.ini");
        QCOMPARE(layout.inSharedFolder("sound.wav"), folder + "/sound.wav");
        QCOMPARE(layout.defaultOutputFolder(), folder + "/output");
        // In portable mode, state lives in the program folder itself, with logs below it.
        QCOMPARE(layout.stateHome(), folder);
        QCOMPARE(layout.logFolder(), folder + "/logs");
        // Portable rows must leave the user's config folder untouched.
        QVERIFY(!QFileInfo::exists(m_user + "/.config/velkarin"));
        // The checks after this point apply only to the installed layout.
        return;
    }
    QCOMPARE(layout.programFolder, bin);
    QCOMPARE(layout.toolPath("coder2"), prefix + "/libexec/velkarin/data/coder2");
    // Shared files come from prefix/share/velkarin, not from beside the executable.
    QCOMPARE(layout.inSharedFolder("help/index.html"), prefix + "/share/velkarin/help/index.html");
    QCOMPARE(SetupFile::PathIn(layout), m_user + "/.config/velkarin/setup.ini");
    QCOMPARE(OptionsFilePath(layout.settingsHome(), layout.separator),
             m_user + "/.config/velkarin/options.ini");
    // Nothing is made for a start that saves nothing (a dry run); the first save makes it.
    QVERIFY(!QFileInfo::exists(m_user + "/.config"));
    // Without a user-dirs.dirs naming another folder, the output goes under the user's Videos.
    QCOMPARE(layout.defaultOutputFolder(), m_user + "/Videos/Velkarin");
    QCOMPARE(DefaultSettings(layout).outputFolder, m_user + "/Videos/Velkarin");
    QCOMPARE(layout.stateHome(), m_user + "/.local/state/velkarin");
    QCOMPARE(layout.logFolder(), m_user + "/.local/state/velkarin/logs");
}

// The XDG base folders: an absolute value is followed, a relative one is ignored as the XDG rules
// say (not resolved against the folder the program runs in), and so is the videos folder that a
// user-dirs.dirs below it would name.
void tst_ProgramLayout::xdgFolders_data()
{
    QTest::addColumn<QString>("value"); // of XDG_CONFIG_HOME and XDG_CACHE_HOME; "@" the root
    QTest::addColumn<bool>("followed");
    QTest::newRow("absolute") << "@/elsewhere" << true;
    QTest::newRow("relative") << "elsewhere" << false;
    QTest::newRow("dot-relative") << "./elsewhere" << false;
    QTest::newRow("resource-like") << ":elsewhere" << false;
}

void tst_ProgramLayout::xdgFolders()
{
    QFETCH(QString, value);
    QFETCH(bool, followed);
    QVERIFY(QDir().mkpath(m_root->filePath("prefix/bin")));
    QVERIFY(QDir().mkpath(m_root->filePath("prefix/libexec/velkarin/data")));
    // The program runs in the temporary root, where a relative value would land.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_root->path()));
    const auto back = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    value.replace("@", m_root->path());
    const QString base
        = QDir::cleanPath(value.startsWith('/') ? value : m_root->path() + '/' + value);
    const QString config = base + "/config";
    const QString cache = base + "/cache";
    QVERIFY(QDir().mkpath(config));
    QFile dirs(config + "/user-dirs.dirs");
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_VIDEOS_DIR=\"$HOME/Clips\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", (value + "/config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (value + "/cache").toLocal8Bit());
    qputenv("XDG_STATE_HOME", (value + "/state").toLocal8Bit());

    IgnoreRelativeXdgFolders();
    const Layout layout
        = ProgramLayout({}, m_root->filePath("prefix/bin"), m_root->filePath("work"));
    // UserWorkRoot takes no layout and reads the environment, so it must be called before the
    // variables are unset.
    const QString workRoot = UserWorkRoot();
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_STATE_HOME");
    if (followed) {
        // These were fixed when the layout was built, so unsetting the variables above does not
        // change them.
        QCOMPARE(layout.settingsHome(), config + "/velkarin");
        QCOMPARE(layout.stateHome(), base + "/state/velkarin");
        QCOMPARE(workRoot, cache + "/velkarin/work");
        QCOMPARE(layout.defaultOutputFolder(), m_user + "/Clips/Velkarin");
    } else {
        QCOMPARE(layout.settingsHome(), m_user + "/.config/velkarin");
        QCOMPARE(layout.stateHome(), m_user + "/.local/state/velkarin");
        QCOMPARE(workRoot, m_user + "/.cache/velkarin/work");
        QCOMPARE(layout.defaultOutputFolder(), m_user + "/Videos/Velkarin");
    }
}

QTEST_GUILESS_MAIN(tst_ProgramLayout)
#include "tst_programlayout.moc"
