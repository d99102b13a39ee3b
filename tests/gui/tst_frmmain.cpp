/*
 * Drives frmMain through its controls and captions, and through how it restores setup.ini at start
 * and writes it on exit. It also covers reporting a failed save, the action-word dispatcher,
 * adding files and folders by dialog and by drop, the output folder, refused and failing starts,
 * help, the after-batch choice, and the rules for the queue file. init() gives each test a fresh
 * ProgramFolder and cleanup() discards it, so no setup, options, batch or queue file carries over
 * between tests. The helpers find children by object name and send drag-and-drop events straight
 * to the list view's viewport. Some tests start the built program as a separate process on the
 * offscreen platform.
 */
#include "app/singleinstance.h"
#include "convert/batchengine.h"
#include "filelist/filelist.h"
#include "filelist/filesearch.h"
#include "filelist/queuekeeper.h"
#include "settings/batchendactions.h"
#include "settings/setupfile.h"
#include "ui/frmmain.h"
#include "ui/frmoptions.h"

#include "../footage.h"
#include "dialoganswer.h"
#include "windowfixture.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Logs a warning naming the missing child before returning nullptr. When a test then dereferences
// the null, the log already says which object name was wrong.
template<class T> T *child(const QWidget &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found)
        qWarning("no child %s", qPrintable(name));
    return found;
}

QComboBox *box(const QWidget &window, const char *name)
{
    return child<QComboBox>(window, QString::fromLatin1(name));
}

// Returns the last QMessageBox in findChildren order, or nullptr when the window has none.
QMessageBox *messageBox(const QWidget &window)
{
    const auto boxes = window.findChildren<QMessageBox *>();
    return boxes.isEmpty() ? nullptr : boxes.last();
}

// Sends a drag-enter and then a drop to the list view's viewport at the same point, both carrying
// the given URLs. Each event must be accepted, and the drop must stay a copy.
void dropUrls(frmMain &window, const QList<QUrl> &urls)
{
    QWidget *viewport = child<QTreeView>(window, "LV")->viewport();
    QMimeData data;
    data.setUrls(urls);
    const QPointF at(40, 40);
    // QDragEnterEvent takes an integer point while QDropEvent takes a QPointF, hence toPoint()
    // here.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
}

} // namespace

class tst_frmMain : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlsAndTexts();
    void toolBarButtons_data();
    void toolBarButtons();
    void startupRestoresSetup_data();
    void startupRestoresSetup();
    void selectingFormatLoadsPreset();
    void exitWritesSetup_data();
    void exitWritesSetup();
    void systemCloseKeepsSetup();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
    void secondInstanceEndsAtOnce();
    void signalEndsTheWindowWithoutSaving();
    void progressBarReadsAsOne();
    void fifoAsSetupFileGivesDefaults();
    void queueOnlyInTheUsersOwnPlace_data();
    void queueOnlyInTheUsersOwnPlace();
    void dispatcher_data();
    void dispatcher();
    void removeMenu();
    void addFileDialog();
    void addFolderSearchesTree();
    void addMediaFolderSearchesTree();
    void dropFilesAndFolder();
    void chooseOutputFolder();
    void emptyQueueIsRefused();
    void missingEncoderIsReported();
    void missingWorkFolderIsNamed();
    void helpOpensOnlyAnExistingPage();
    void parsePath_data();
    void parsePath();
    void afterBatchChoiceKept_data();
    void afterBatchChoiceKept();

private:
    // Held in a unique_ptr so that init() and cleanup() can build and destroy a fresh program
    // folder around every test.
    std::unique_ptr<ProgramFolder> m_folder;
};

void tst_frmMain::init()
{
    m_folder = std::make_unique<ProgramFolder>();
}

void tst_frmMain::cleanup()
{
    m_folder.reset();
}

// Checks the form's fixed geometry and captions. The two list columns, 361 and 94 pixels, add up
// to the list view's 455 width. The format box is a fixed list of nine entries, while the rate,
// size and channel boxes are editable so values outside their lists can be typed.
void tst_frmMain::controlsAndTexts()
{
    frmMain window(m_folder->home);
    QCOMPARE(window.size(), QSize(698, 455));
    QCOMPARE(window.windowTitle(), "VelkarinV9.8");
    QCOMPARE(child<QLabel>(window, "lblWeb")->text(), "VelkarinV9.8");
    QCOMPARE(child<QLabel>(window, "lblFeed")->text(), QStringLiteral("意见反馈"));
    QCOMPARE(child<QLabel>(window, "lblFeed")->toolTip(), "Send us your suggestion or question");
    QCOMPARE(child<QLabel>(window, "lblText")->text(), QStringLiteral("拖拽文件到这里开始转换"));
    QCOMPARE(child<QAbstractButton>(window, "Command3")->text(), QStringLiteral("立刻开始转换！"));
    QCOMPARE(child<QAbstractButton>(window, "cmdBrowse")->text(), QStringLiteral("浏览"));
    QCOMPARE(child<QAbstractButton>(window, "cmdBrowse")->toolTip(), "Select an Output Folder");
    QCOMPARE(child<QLabel>(window, "imgHelp")->toolTip(), "Help & Tutorial");
    QCOMPARE(child<QLabel>(window, "imgMin")->toolTip(), "Minimize Window");
    QCOMPARE(child<QLabel>(window, "imgExit")->toolTip(), "Exit");
    // The progress image has zero width at rest, meaning the fill starts empty.
    QCOMPARE(child<QLabel>(window, "imgPB")->width(), 0);

    auto *LV = child<QTreeView>(window, "LV");
    QCOMPARE(LV->geometry(), QRect(4, 90, 455, 274));
    QCOMPARE(LV->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("文件名"));
    QCOMPARE(LV->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("格式"));
    QCOMPARE(LV->columnWidth(0), 361);
    QCOMPARE(LV->columnWidth(1), 94);

    QVERIFY(!box(window, "cmbOF")->isEditable());
    QCOMPARE(box(window, "cmbOF")->count(), 9);
    for (const char *name : {"cmbS", "cmbVB", "cmbF", "cmbR", "cmbBR", "cmbChannel"})
        QVERIFY2(box(window, name)->isEditable(), name);
    QCOMPARE(box(window, "cmbChannel")->itemText(0), QStringLiteral("单声道"));
    QCOMPARE(box(window, "cmbR")->itemText(6), "12050");

    // Timer1 is a single-shot timer of 100 ms, so it fires once for each start rather than
    // ticking.
    auto *timer = child<QTimer>(window, "Timer1");
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 100);
    // txtAction exists but is never shown. The dispatcher test writes action words into it.
    QVERIFY(!child<QLineEdit>(window, "txtAction")->isVisibleTo(&window));
}

// The lefts step by 94 while each button is 95 wide, so neighbours overlap by one pixel. Index 3
// has no button, so button 4 sits at 282, directly after button 2 at 188. Only button 4 has an
// empty tooltip.
void tst_frmMain::toolBarButtons_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("0 add file") << 0 << 0 << QStringLiteral("添加文件") << "Add a File (Ctrl+O)";
    QTest::newRow("1 add folder") << 1 << 94 << QStringLiteral("添加文件夹")
                                  << "Add Files from a Folder (Ctrl+Shift+O)";
    QTest::newRow("2 remove") << 2 << 188 << QStringLiteral("移除文件")
                              << "Remove File(s) from List (Del)";
    QTest::newRow("4 notification") << 4 << 282 << QStringLiteral("提示设置") << "";
    QTest::newRow("5 exit") << 5 << 376 << QStringLiteral("退出程序") << "Exit (Ctrl+Q)";
}

void tst_frmMain::toolBarButtons()
{
    QFETCH(int, index);
    QFETCH(int, left);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    frmMain window(m_folder->home);
    auto *button = child<QToolButton>(window, QStringLiteral("CmdToolsBar%1").arg(index));
    QVERIFY(button);
    QCOMPARE(button->geometry(), QRect(left, 0, 95, 66));
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), tooltip);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    // Checked on every row: there is no button numbered 3 and none past 5.
    QVERIFY(!window.findChild<QToolButton *>("CmdToolsBar3"));
    QVERIFY(!window.findChild<QToolButton *>("CmdToolsBar6"));
}

// A setup record holds five lines, in this order: the audio bitrate index, the sample rate index,
// the channel index, the output folder, and the format index. The exit test's expected bytes show
// this order. When the format is restored, its presets replace the restored rate and bitrate. For
// example, the row with rate index 5 and format 8 still shows 48000 and 320.
void tst_frmMain::startupRestoresSetup_data()
{
    // "-" stands for no setup.ini; "@" for the default output folder.
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<int>("format");
    // The current texts expected in these five combo boxes, in this order.
    QTest::addColumn<QStringList>("texts"); // cmbS, cmbVB, cmbF, cmbR, cmbBR
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("folder");

    const QString original = QStringLiteral("原始大小");
    // With no setup.ini, format 0 is selected and its presets fill the boxes.
    QTest::newRow("first start: format 0's presets, not item 96")
        << QByteArray("-") << 0 << QStringList{original, "1200", "29", "44100", "320"} << 1 << "@";
    QTest::newRow("format 8 with rate index 5: format 8's presets")
        << QByteArray("\"9\"\r\n\"5\"\r\n\"0\"\r\n\"/d/out\"\r\n\"8\"\r\n") << 8
        << QStringList{original, "1200", "29", "48000", "320"} << 1 << "/d/out";
    // An empty folder record leaves the default output folder. The other four records still apply,
    // and format 2's presets override the stored indexes.
    QTest::newRow("empty fourth record")
        << QByteArray("\"7\"\r\n\"1\"\r\n\"1\"\r\n\"\"\r\n\"2\"\r\n") << 2
        << QStringList{original, "600", "24", "28000", "64"} << 1 << "@";
    // The last index repeated into the folder record is no folder: the default stands.
    QTest::newRow("three lines repeat the last")
        << QByteArray("\"3\"\r\n\"4\"\r\n\"6\"\r\n") << 6
        << QStringList{"320x240", "128", "29", "8000", "12.2"} << 0 << "@";
    // Random bytes: the first start's settings, never a folder of mojibake.
    QRandomGenerator random(7);
    // The fixed seed makes the noise the same bytes on every run, so a failure can be reproduced.
    QByteArray noise(300, Qt::Uninitialized);
    for (char &byte : noise)
        byte = char(random.bounded(256));
    QTest::newRow("random bytes") << noise << 0
                                  << QStringList{original, "1200", "29", "44100", "320"} << 1
                                  << "@";
    // Quotes in the noise are replaced with 'q' so the noise stays inside the single quoted folder
    // record. The records around it must still be read.
    QTest::newRow("random bytes as the folder record, the others still read")
        << "\"3\"\r\n\"4\"\r\n\"0\"\r\n\"" + noise.left(40).replace('"', 'q') + "\"\r\n\"6\"\r\n"
        << 6 << QStringList{"320x240", "128", "29", "8000", "12.2"} << 0 << "@";
    // A bitrate index of -1 empties that box, and a format of -1 selects nothing. Rate index 99 is
    // out of range and "x" is unreadable, so both leave their defaults of 44100 and channel 1.
    QTest::newRow("-1 clears, out of range and unreadable are ignored")
        << QByteArray("\"-1\"\r\n\"99\"\r\n\"x\"\r\n\"/o\"\r\n\"-1\"\r\n") << -1
        << QStringList{original, "1200", "29", "44100", ""} << 1 << "/o";
    // Leading spaces before 12 are skipped. The comma splits the fourth line into "/p" and "q", so
    // "q" takes the format's place. Since it cannot be read, the format stays at 0 and no preset
    // overwrites the restored 256 and 32000.
    QTest::newRow("unquoted fields end at a comma; unreadable format keeps the restored rates")
        << QByteArray("  12\r\n2\r\n0\r\n/p,q\r\n4\r\n") << 0
        << QStringList{original, "1200", "29", "32000", "256"} << 0 << "/p";
}

void tst_frmMain::startupRestoresSetup()
{
    QFETCH(QByteArray, setup);
    QFETCH(int, format);
    QFETCH(QStringList, texts);
    QFETCH(int, channel);
    QFETCH(QString, folder);
    // The "-" row writes no file at all, so the window meets a program folder with no setup.ini.
    if (setup != "-")
        m_folder->write(m_folder->setupPath(), setup);
    const QString defaultFolder = m_folder->home + "/output";
    if (folder == "@")
        folder = defaultFolder;

    frmMain window(m_folder->home);
    QCOMPARE(box(window, "cmbOF")->currentIndex(), format);
    QStringList shown;
    for (const char *name : {"cmbS", "cmbVB", "cmbF", "cmbR", "cmbBR"})
        shown << box(window, name)->currentText();
    QCOMPARE(shown, texts);
    QCOMPARE(box(window, "cmbChannel")->currentIndex(), channel);
    QCOMPARE(child<QLineEdit>(window, "txtPath")->text(), folder);

    // The window and the command line start from the same settings.
    ConversionSettings expected = StartupSettings(window.layout());
    QCOMPARE(window.currentSettings(), expected);
}

// Choosing format 8 changes only the audio boxes, leaving a typed video bitrate as it was.
// Choosing format 3 loads its full preset, including values that match no item in their box, which
// is why cmbR reports index -1 while cmbBR finds "64" at index 5.
void tst_frmMain::selectingFormatLoadsPreset()
{
    frmMain window(m_folder->home);
    auto *cmbVB = box(window, "cmbVB");
    cmbVB->setEditText("700");
    box(window, "cmbOF")->setCurrentIndex(8); // Mp3 leaves the video boxes alone
    QCOMPARE(cmbVB->currentText(), "700");
    QCOMPARE(box(window, "cmbR")->currentText(), "48000");
    box(window, "cmbOF")->setCurrentIndex(3);
    QCOMPARE(cmbVB->currentText(), "600");
    QCOMPARE(box(window, "cmbF")->currentText(), "24"); // no item of its list
    QCOMPARE(box(window, "cmbR")->currentText(), "28000");
    QCOMPARE(box(window, "cmbR")->currentIndex(), -1);
    QCOMPARE(box(window, "cmbBR")->currentIndex(), 5); // "64" is an item
}

// The expected bytes follow the setup record order: bitrate index, rate index, channel, folder,
// format. "256" is item 12 of the bitrate box, while "999" matches no item and is saved as -1.
void tst_frmMain::exitWritesSetup_data()
{
    QTest::addColumn<QString>("audioBitrate"); // typed into cmbBR
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("indexes") << "256"
                             << QByteArray("\"12\"\r\n\"0\"\r\n\"1\"\r\n\"/d/out\"\r\n\"5\"\r\n");
    QTest::newRow("typed text matching no item")
        << "999" << QByteArray("\"-1\"\r\n\"0\"\r\n\"1\"\r\n\"/d/out\"\r\n\"5\"\r\n");
}

// Gives the shared work root mode 0770 and fills it with someone else's temporary files. It then
// checks that the exit removes only the window's private folder inside that root. The setup
// written on exit must also come back in a new window.
void tst_frmMain::exitWritesSetup()
{
    QFETCH(QString, audioBitrate);
    QFETCH(QByteArray, expected);
    // The folder VELKARIN_WORK_DIR names is shared: its mode and a stranger's files stay.
    const QString shared = m_folder->work;
    QVERIFY(QDir().mkpath(shared));
    // Owner and group read, write and execute, with nothing for others, which is mode 0770.
    const auto sharedMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
        | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup;
    QVERIFY(QFile::setPermissions(shared, sharedMode));
    for (const char *name : {"/tmpfile.wav", "/tmpfile1.mp3", "/tmp.mp4"})
        m_folder->write(shared + name, "a stranger's");

    QString privateFolder;
    {
        frmMain window(m_folder->home);
        window.show();
        // The private work folder exists only while the window lives, and it must lie directly
        // inside the shared root.
        privateFolder = window.layout().workFolder;
        QVERIFY(privateFolder.startsWith(shared + "/"));
        m_folder->write(privateFolder + "/tmpfile.wav", "x");
        m_folder->write(privateFolder + "/tmpfile1.mp3", "x");
        box(window, "cmbOF")->setCurrentIndex(5);
        box(window, "cmbBR")->setEditText(audioBitrate);
        box(window, "cmbR")->setCurrentIndex(0);
        box(window, "cmbChannel")->setCurrentIndex(1);
        child<QLineEdit>(window, "txtPath")->setText("/d/out");

        // The exit click writes setup.ini and deletes the window's own temporary files before
        // returning, so both can be checked immediately after.
        QTest::mouseClick(child<QLabel>(window, "imgExit"), Qt::LeftButton);
        QCOMPARE(m_folder->read(m_folder->setupPath()), expected);
        QVERIFY(!window.isVisible());
        QVERIFY(!QFile::exists(privateFolder + "/tmpfile.wav"));
        QVERIFY(!QFile::exists(privateFolder + "/tmpfile1.mp3"));
    }
    // The private folder itself is removed only when the window is destroyed at the end of the
    // block.
    QVERIFY(!QFileInfo::exists(privateFolder)); // gone with the window
    // The 0x7077 mask keeps QFile's owner, group and other bits and drops the separate bits for
    // the current user, which mirror the owner bits on Unix.
    QCOMPARE(QFile::permissions(shared) & 0x7077, sharedMode); // owner, group, others
    for (const char *name : {"/tmpfile.wav", "/tmpfile1.mp3", "/tmp.mp4"})
        QCOMPARE(m_folder->read(shared + name), "a stranger's");

    // What was saved comes back at the next start.
    frmMain next(m_folder->home);
    QCOMPARE(box(next, "cmbOF")->currentIndex(), 5);
    QCOMPARE(child<QLineEdit>(next, "txtPath")->text(), "/d/out");
}

// Closing the window through the window system deletes its temporary files but does not write
// setup.ini. The changed format and folder are therefore lost, and the file keeps the bytes
// written before.
void tst_frmMain::systemCloseKeepsSetup()
{
    const QByteArray setup("\"9\"\r\n\"0\"\r\n\"1\"\r\n\"/kept\"\r\n\"5\"\r\n");
    m_folder->write(m_folder->setupPath(), setup);
    frmMain window(m_folder->home);
    window.show();
    m_folder->write(window.layout().workFolder + "/tmpfile.wav", "x");
    box(window, "cmbOF")->setCurrentIndex(2);
    child<QLineEdit>(window, "txtPath")->setText("/changed");
    QVERIFY(window.close());
    QCOMPARE(m_folder->read(m_folder->setupPath()), setup);
    QVERIFY(!QFile::exists(window.layout().workFolder + "/tmpfile.wav"));
}

// A settings file that cannot be written is reported in the window and on stderr; the other
// files are written all the same, the choices hold for the run, and the exit still ends the
// window once the message is read. Root writes anywhere, so the files are blocked by what no mode
// bit governs: a folder in a file's place, or an immutable settings folder.
void tst_frmMain::failedSaveIsReported_data()
{
    QTest::addColumn<QString>("blocked"); // a settings file, or "all"
    QTest::newRow("setup.ini") << "setup.ini";
    QTest::newRow("options.ini") << "options.ini";
    QTest::newRow("batch.ini") << "batch.ini";
    QTest::newRow("read-only settings folder") << "all";
}

// A folder created under a settings file's name makes that one save fail. chattr +i on the program
// folder makes every save fail. The scope guard always runs chattr -i, so the folder is writable
// again for cleanup even when a check fails part way.
void tst_frmMain::failedSaveIsReported()
{
    QFETCH(QString, blocked);
    const QString home = m_folder->home;
    if (blocked == "all") {
        if (QProcess::execute("chattr", {"+i", home}) != 0)
            QSKIP("chattr +i is not available here");
    } else {
        QVERIFY(QDir(home).mkdir(blocked));
    }
    const auto unblock = qScopeGuard([&home] { QProcess::execute("chattr", {"-i", home}); });
    // True when the named file is expected to fail in this row.
    const auto fails = [&blocked](const char *name) { return blocked == "all" || blocked == name; };
    // Collects the texts of the message boxes that are visible right now, ignoring boxes that
    // exist but are closed.
    const auto shownBoxes = [](const QWidget &window) {
        QStringList texts;
        for (const QMessageBox *box : window.findChildren<QMessageBox *>()) {
            if (box->isVisible())
                texts << box->text();
        }
        return texts;
    };

    frmMain window(home);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Tool command 2 opens the options dialog as a child of the window. It is then found through
    // findChild.
    window.ToolCommand(2);
    auto *dialog = window.findChild<frmOptions *>();
    QVERIFY(dialog);
    dialog->findChild<QComboBox *>("cmbSR")->setCurrentIndex(1);
    for (const char *name : {"options.ini", "batch.ini"}) {
        if (fails(name))
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(
                    QStringLiteral("^velkarin: cannot save .*/%1: .+").arg(QLatin1String(name))));
    }
    // The dialog's OK button saves options.ini and batch.ini. Each blocked file must produce a box
    // naming it, and must be absent afterwards.
    QTest::mouseClick(dialog->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    QCOMPARE(window.options().SoundPrompt, 1); // holds for this run either way
    QStringList shown = shownBoxes(window);
    for (const char *name : {"options.ini", "batch.ini"}) {
        const bool reported = std::any_of(
            shown.cbegin(), shown.cend(), [name](const QString &text) {
                return text.startsWith(QStringLiteral("无法保存设置文件 ")) && text.contains(name);
            });
        QCOMPARE(reported, fails(name));
        QCOMPARE(QFileInfo(home + "/" + name).isFile(), !fails(name));
    }
    // Closing the earlier boxes leaves the exit's own message as the only visible one when it is
    // counted below.
    for (QMessageBox *box : window.findChildren<QMessageBox *>())
        box->close();
    if (!fails("options.ini"))
        QCOMPARE(m_folder->read(home + "/options.ini"), "1\r\n0\r\n0\r\n0\r\n");

    if (fails("setup.ini"))
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^velkarin: cannot save .*/setup\\.ini: .+"));
    // Without a setup.ini failure the exit hides the window at once. With one, the window stays up
    // until the message is acknowledged.
    QTest::mouseClick(child<QLabel>(window, "imgExit"), Qt::LeftButton);
    if (!fails("setup.ini")) {
        QVERIFY(!window.isVisible());
        QVERIFY(QFileInfo(m_folder->setupPath()).isFile());
        return;
    }
    // The window waits for the message, then ends as an exit does.
    QVERIFY(window.isVisible());
    shown = shownBoxes(window);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(m_folder->setupPath()), qPrintable(shown[0]));
    QMessageBox *box = messageBox(window);
    QVERIFY(box && box->isVisible());
    // Acknowledging the message finishes the exit. QTRY_VERIFY waits for the window to hide
    // afterwards.
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(!window.isVisible());
}

// Starts the built program as a separate process, waits for its own velkarin-* work folder to
// appear as the sign that it is running, and sends SIGTERM. It must exit normally with code 128
// plus the signal number, remove its work folder and write no setup.ini.
void tst_frmMain::signalEndsTheWindowWithoutSaving()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VELKARIN_WORK_DIR", m_folder->work);
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(VELKARIN_BUILD_DIR "/velkarin", {"--home", m_folder->home});
    const auto ownFolders
        = [this] { return QDir(m_folder->work).entryList({"velkarin-*"}, QDir::Dirs); };
    // The wait is up to 20 s because the child process needs to start, load Qt and create its work
    // folder.
    QTRY_COMPARE_WITH_TIMEOUT(ownFolders().size(), 1, 20000);

    ::kill(pid_t(window.processId()), SIGTERM);
    QVERIFY(window.waitForFinished(20000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 128 + SIGTERM);
    QCOMPARE(ownFolders(), QStringList()); // its work folder went with it
    QVERIFY(!QFile::exists(m_folder->setupPath()));
}

// Opening a FIFO for reading blocks until a writer appears, so a window that still comes up with
// format 0 and the default folder proves the setup reader skips anything that is not a plain file.
void tst_frmMain::fifoAsSetupFileGivesDefaults()
{
    // Opening a FIFO for reading would wait for a writer for ever.
    QVERIFY(::mkfifo(QFile::encodeName(m_folder->setupPath()).constData(), 0600) == 0);
    frmMain window(m_folder->home);
    QCOMPARE(box(window, "cmbOF")->currentIndex(), 0);
    QCOMPARE(child<QLineEdit>(window, "txtPath")->text(),
             window.layout().location(Location::DefaultOutput));
}

// Feeds progress values straight through the engine's signal. The image strip must start where the
// bar's inner track starts, share its height, and be round(track width × percent / 100) wide.
void tst_frmMain::progressBarReadsAsOne()
{
    frmMain window(m_folder->home);
    window.show();
    auto *image = child<QLabel>(window, "imgPB");
    auto *bar = window.findChild<QProgressBar *>("pb");
    // The track is the bar's geometry shrunk by one pixel on each side.
    const QRect track = bar->geometry().adjusted(1, 1, -1, -1); // inside its border
    for (const double percent : {0.0, 5.0, 25.0, 49.7, 75.0, 100.0}) {
        ProgressDisplay display;
        display.fraction = percent / 100;
        display.label = QStringLiteral("创建中- %1%").arg(percent);
        emit window.engine().progressChanged(display);
        // The image bar is the bar's fill: same start, same height, same length.
        QCOMPARE(image->geometry().topLeft(), track.topLeft());
        QCOMPARE(image->height(), track.height());
        QCOMPARE(image->width(), qRound(track.width() * percent / 100));
        // pb holds whole percentages: its fill differs by that rounding at most.
        const int barFill = qRound(track.width() * bar->value() / 100.0);
        QVERIFY(qAbs(image->width() - barFill) <= track.width() / 200 + 1);
    }
}

// Gives the processes a private runtime folder with mode 0700. A second start with the same
// program folder must exit at once with code 0 and print nothing, while the first keeps running. A
// start with another program folder must stay up as an instance of its own.
void tst_frmMain::secondInstanceEndsAtOnce()
{
    const QString program = QStringLiteral(VELKARIN_BUILD_DIR "/velkarin");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // This process gets the same runtime folder for the duration of the test. It is removed again
    // at the end.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {"--home", m_folder->home});
    QVERIFY(first.waitForStarted());
    // The lock path depends on both the runtime folder and the program folder. Its appearance
    // shows that the first instance has taken the lock.
    const QString lock = SingleInstance::lockPathFor(runtime.path(), m_folder->home);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 10000);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {"--home", m_folder->home});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardError(), QByteArray());
    QCOMPARE(first.state(), QProcess::Running);

    // Another program folder is another instance.
    QTemporaryDir otherHome;
    QProcess other;
    other.setProcessEnvironment(env);
    other.start(program, {"--home", otherHome.path()});
    // Still running after 1.5 s means the other program folder was not refused. The process is
    // then killed.
    QVERIFY(!other.waitForFinished(1500));
    other.kill();
    other.waitForFinished();
    first.kill();
    first.waitForFinished();
    qunsetenv("XDG_RUNTIME_DIR");
}

// Only exact action words act. Wrong case, a trailing space, a menu caption and a tool command
// number must all do nothing.
void tst_frmMain::dispatcher_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("effect");
    QTest::newRow("RemoveSelected") << "RemoveSelected"
                                    << "removed";
    QTest::newRow("A") << "A"
                       << "about";
    QTest::newRow("AddaFile") << "AddaFile"
                              << "Open Files";
    QTest::newRow("menuAddaFolder") << "menuAddaFolder" << QStringLiteral("选择一个文件夹:");
    QTest::newRow("menuExit") << "menuExit"
                              << "exit";
    QTest::newRow("menuHelp") << "menuHelp"
                              << "help";
    QTest::newRow("menuOption") << "menuOption"
                                << "options";
    QTest::newRow("lower case") << "removeselected"
                                << "";
    QTest::newRow("A and a space") << "A "
                                   << "";
    QTest::newRow("menu caption") << QStringLiteral("退出(&E)") << "";
    QTest::newRow("tool command number") << "4"
                                         << "";
}

// A help page is written so the help word has something to open. Row 1, b.flv, is made current so
// RemoveSelected has a target. Setting txtAction's text runs the word and clears the field. Every
// possible effect is then checked, so each word must cause exactly its own effect and none of the
// others.
void tst_frmMain::dispatcher()
{
    QFETCH(QString, word);
    QFETCH(QString, effect);
    m_folder->write(m_folder->home + "/help/index.html", "<html></html>");
    UrlRecorder files("file");

    frmMain window(m_folder->home);
    window.show();
    FileList &list = window.fileList();
    list.AddPaths({"/v/a.avi", "/v/b.flv", "/v/c.mp4"});
    auto *LV = child<QTreeView>(window, "LV");
    LV->setCurrentIndex(LV->model()->index(1, 0));

    child<QLineEdit>(window, "txtAction")->setText(word);

    QCOMPARE(child<QLineEdit>(window, "txtAction")->text(), QString());
    QFileDialog *dialog = shownDialog<QFileDialog>(window);
    // Only the add-file and add-folder words open a file dialog. Its title is the row's effect,
    // and it is rejected so the list stays unchanged.
    const bool asks = effect == "Open Files" || effect == QStringLiteral("选择一个文件夹:");
    QCOMPARE(dialog != nullptr, asks);
    if (dialog) {
        QCOMPARE(dialog->windowTitle(), effect);
        dialog->reject();
    }
    const QStringList remaining = effect == "removed"
        ? QStringList{"/v/a.avi", "/v/c.mp4"}
        : QStringList{"/v/a.avi", "/v/b.flv", "/v/c.mp4"};
    QCOMPARE(list.Paths(), remaining);
    QMessageBox *about = messageBox(window);
    QCOMPARE(about != nullptr, effect == "about");
    if (about) {
        QCOMPARE(about->icon(), QMessageBox::NoIcon);
        // The about text is three lines separated by CR LF.
        QCOMPARE(about->text().split("\r\n").size(), 3);
        QVERIFY(about->text().contains("https://velkarin.example.org"));
    }
    QCOMPARE(!window.isVisible(), effect == "exit");
    // setup.ini is created only by the exit word, because an exit saves the setup.
    QCOMPARE(QFile::exists(m_folder->setupPath()), effect == "exit");
    const QList<QUrl> opened
        = effect == "help" ? QList<QUrl>{QUrl::fromLocalFile(window.helpPath())} : QList<QUrl>{};
    QCOMPARE(files.opened, opened);
    frmOptions *options = window.findChild<frmOptions *>();
    QCOMPARE(options && options->isVisible(), effect == "options");
    if (options)
        QVERIFY(options->isModal());
}

// Clicking button 2 pops up the remove menu with two entries. With no current item, the first
// entry removes nothing. The second empties the list and shows the drop hint again. The same form
// also carries the file menu of four entries and the about entry.
void tst_frmMain::removeMenu()
{
    frmMain window(m_folder->home);
    window.show();
    window.fileList().AddPaths({"/v/a.avi", "/v/b.flv"});
    window.fileList().UpdateHint();
    QTest::mouseClick(child<QToolButton>(window, "CmdToolsBar2"), Qt::LeftButton);
    QMenu *menu = window.findChild<QMenu *>("menuRemove");
    QVERIFY(menu);
    // QTRY_VERIFY waits until the popup is actually shown before its entries are read.
    QTRY_VERIFY(menu->isVisible());
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions[0]->text(), QStringLiteral("移除选择项"));
    QCOMPARE(actions[1]->text(), QStringLiteral("移除全部"));

    // Nothing selected: the selected-item entry removes nothing.
    actions[0]->trigger();
    QCOMPARE(window.fileList().Count(), 2);
    actions[1]->trigger();
    menu->hide();
    QCOMPARE(window.fileList().Count(), 0);
    QVERIFY(child<QWidget>(window, "picText")->isVisible());

    // The menu form carries the other menus with their words.
    QCOMPARE(window.findChild<QMenu *>("menuFile")->actions().size(), 4);
    window.findChild<QAction *>("menuA")->trigger();
    QVERIFY(messageBox(window));
}

// The media filter comes first and lists a.mp4 and b.MOV, matching extensions regardless of case.
// A file with no extension appears only under the all-files filter. Typing two quoted names picks
// both in order and remembers their folder with a trailing slash.
void tst_frmMain::addFileDialog()
{
    const QString clips = m_folder->root.path() + "/clips";
    m_folder->write(clips + "/a.mp4", "x");
    m_folder->write(clips + "/b.MOV", "x");
    m_folder->write(clips + "/camera", "x"); // no extension: only under "all files"
    frmMain window(m_folder->home);
    window.show();

    QTest::mouseClick(child<QToolButton>(window, "CmdToolsBar0"), Qt::LeftButton);
    auto *dialog = shownDialog<QFileDialog>(window);
    QVERIFY(dialog);
    // The media first, then everything.
    QCOMPARE(shownFilters(*dialog), QStringList({QStringLiteral("音视频文件(mp4, mov, mkv, webm…)"),
                                                 QStringLiteral("所有格式文件(*.*)")}));
    dialog->setDirectory(clips);
    QCOMPARE(listedNames(*dialog), QStringList({"a.mp4", "b.MOV"}));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(window.fileList().Count(), 0); // nothing until the dialog is answered
    // Two files picked at once, as typed into the name box.
    if (QWidget *focused = dialog->focusWidget())
        focused->clearFocus();
    dialog->findChild<QLineEdit *>("fileNameEdit")->setText("\"a.mp4\" \"b.MOV\"");
    static_cast<QDialog *>(dialog)->accept();
    QCOMPARE(window.fileList().Paths(), QStringList({clips + "/a.mp4", clips + "/b.MOV"}));
    QCOMPARE(window.LastOpenFolder(), clips + "/");
    QVERIFY(!child<QWidget>(window, "picText")->isVisible());

    // The next dialog starts in the remembered folder; cancelling it adds nothing.
    window.AddFileCommand();
    dialog = shownDialog<QFileDialog>(window);
    QVERIFY(dialog);
    QCOMPARE(dialog->directory().absolutePath(), clips);
    dialog->reject();
    QCOMPARE(window.fileList().Count(), 2);
    QCOMPARE(window.LastOpenFolder(), clips + "/");
}

// The tree holds mixed-case .flv names, a folder named x.flv, 250 nested folders and a link back
// to the tree's root. The expected 254 is the four .flv files (a.FLV, b.flv, sub/d.Flv,
// x.flv/e.flv) plus the 250 nested ones. A search that followed the loop would count more.
void tst_frmMain::addFolderSearchesTree()
{
    const QString tree = m_folder->root.path() + "/tree";
    for (const char *name : {"a.FLV", "b.flv", "c.avi", "sub/d.Flv", "x.flv/e.flv"})
        m_folder->write(tree + "/" + name, "x");
    for (int i = 0; i < 250; ++i)
        m_folder->write(tree + QStringLiteral("/many/f%1/g.flv").arg(i), "x");
    QVERIFY(QFile::link(tree, tree + "/sub/loop"));

    frmMain window(m_folder->home);
    window.show();
    window.fileList().AddPath("/queued/first.avi");
    QSignalSpy added(&window, &frmMain::folderAdded);
    QTest::mouseClick(child<QToolButton>(window, "CmdToolsBar1"), Qt::LeftButton);
    auto *dialog = shownDialog<QFileDialog>(window);
    QVERIFY(dialog);
    choose(*dialog, tree);
    // The search runs behind a live window, with its hint up.
    if (added.isEmpty()) {
        QVERIFY(window.isSearching());
        QCOMPARE(child<QLabel>(window, "lblText")->text(), QStringLiteral("搜索文件..."));
        QVERIFY(child<QWidget>(window, "picText")->isVisible());
    }
    // The signal may already have fired during choose(), in which case there is no need to wait.
    QVERIFY(added.count() == 1 || added.wait(20000));
    // The signal's second argument is the number of files the search added.
    QCOMPARE(added.at(0).at(1).toInt(), 254);

    // The found files are appended after the file already queued, in the order FindFlvFiles gives
    // for the same tree.
    const QStringList expected = QStringList{"/queued/first.avi"} + FindFlvFiles(tree, '/');
    QCOMPARE(window.fileList().Paths(), expected);
    QCOMPARE(window.fileList().Paths().mid(1, 2).size(), 2);
    QVERIFY(!window.fileList().Paths().contains(tree + "/c.avi"));
    QVERIFY(!window.fileList().Paths().contains(tree + "/x.flv"));
    QCOMPARE(child<QLabel>(window, "lblText")->text(), QStringLiteral("拖拽文件到这里开始转换"));
    QVERIFY(!child<QWidget>(window, "picText")->isVisible());
}

// The second folder command, from the folder button's menu: every audio and video file of the
// tree, each below its folder as in the tree; a folder with nothing to convert is named.
void tst_frmMain::addMediaFolderSearchesTree()
{
    // Builds real short audio and video files with MakeClip: the .flac file gets sound only, and
    // the others get sound and picture. A text file lies beside them. The media command must queue
    // exactly the five media files and keep each one's folder relative to the chosen tree.
    const QString tree = m_folder->root.path() + "/DCIM";
    const QString picture = "testsrc=size=64x48:rate=10:duration=0.4";
    const QString sound = "sine=frequency=440:duration=0.4";
    const QStringList media{"clip.mp4", "Camera/IMG_0001.MOV", "Camera/old/show.mkv",
                            "Download/talk.webm", "Music/song.flac"};
    for (const QString &name : media) {
        QDir().mkpath(QFileInfo(tree + "/" + name).path());
        const QStringList sources
            = name.endsWith(".flac") ? QStringList{sound} : QStringList{sound, picture};
        QVERIFY(MakeClip(tree + "/" + name, sources));
    }
    m_folder->write(tree + "/Camera/notes.txt", "not media");
    m_folder->write(m_folder->root.path() + "/papers/sub/readme.txt", "not media");

    frmMain window(m_folder->home);
    window.show();
    auto *button = child<QToolButton>(window, "CmdToolsBar1");
    // With this popup mode the button face runs the plain folder command, and the arrow opens the
    // menu with the media command.
    QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
    QAction *command = button->menu()->findChild<QAction *>("menuAddaMediaFolder");
    QVERIFY(command);
    QSignalSpy added(&window, &frmMain::folderAdded);
    command->trigger();
    auto *dialog = shownDialog<QFileDialog>(window);
    QVERIFY(dialog);
    choose(*dialog, tree);
    QVERIFY(added.count() == 1 || added.wait(20000));
    QCOMPARE(added.at(0).at(1).toInt(), 5);

    QStringList queued = window.fileList().Paths();
    queued.sort();
    QStringList expected;
    for (const QString &name : media)
        expected << tree + "/" + name;
    expected.sort();
    QCOMPARE(queued, expected);
    const int row = int(window.fileList().Paths().indexOf(tree + "/Camera/old/show.mkv"));
    // SubfolderAt gives the file's folder relative to the chosen tree, with no leading or trailing
    // slash.
    QCOMPARE(window.fileList().SubfolderAt(row), "Camera/old");

    command->trigger();
    dialog = shownDialog<QFileDialog>(window);
    QVERIFY(dialog);
    // A tree of text files adds nothing. The signal still fires, the count stays at 5, and the
    // status line names the folder.
    choose(*dialog, m_folder->root.path() + "/papers");
    QVERIFY(added.wait(20000));
    QCOMPARE(window.fileList().Count(), 5);
    QVERIFY2(child<QLabel>(window, "lblStatus")->text().contains(m_folder->root.path() + "/papers"),
             qPrintable(child<QLabel>(window, "lblStatus")->text()));
}

// Dropped files are queued in the order they were dropped. A dropped folder is queued as its own
// path, and the https URL is dropped without effect. The format column shows the last three
// characters of each path in upper case: "two.mpeg" gives "PEG", and "/drop" gives "ROP".
void tst_frmMain::dropFilesAndFolder()
{
    const QString dir = m_folder->root.path();
    for (const char *name : {"one.rmvb", "two.mpeg", "three.mp3"})
        m_folder->write(dir + "/drop/" + name, "x");
    frmMain window(m_folder->home);
    window.show();
    QVERIFY(child<QWidget>(window, "picText")->isVisible());

    dropUrls(window,
             {QUrl::fromLocalFile(dir + "/drop/two.mpeg"),
              QUrl::fromLocalFile(dir + "/drop/one.rmvb"),
              QUrl::fromLocalFile(dir + "/drop/three.mp3")});
    dropUrls(window, {QUrl::fromLocalFile(dir + "/drop"), QUrl("https://example.org/x.flv")});

    const QStringList expected{dir + "/drop/two.mpeg", dir + "/drop/one.rmvb",
                               dir + "/drop/three.mp3", dir + "/drop"};
    QCOMPARE(window.fileList().Paths(), expected);
    const QAbstractItemModel *model = child<QTreeView>(window, "LV")->model();
    QCOMPARE(model->index(0, 1).data().toString(), "PEG");
    QCOMPARE(model->index(3, 1).data().toString(), "ROP");
    QVERIFY(!child<QWidget>(window, "picText")->isVisible());
}

// Choosing a folder in the browser puts its path in txtPath. Cancelling the browser resets the
// field to the program folder's output folder.
void tst_frmMain::chooseOutputFolder()
{
    const QString out = m_folder->root.path() + "/out";
    QDir().mkpath(out);
    frmMain window(m_folder->home);
    window.show();
    QTest::mouseClick(child<QAbstractButton>(window, "cmdBrowse"), Qt::LeftButton);
    auto *dialog = shownDialog<QFileDialog>(window);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("请选择一个文件夹:"));
    choose(*dialog, out);
    QCOMPARE(child<QLineEdit>(window, "txtPath")->text(), out);

    // Cancelling the folder browser resets the folder to the default.
    QTest::mouseClick(child<QAbstractButton>(window, "cmdBrowse"), Qt::LeftButton);
    dialog = shownDialog<QFileDialog>(window);
    QVERIFY(dialog);
    dialog->reject();
    QCOMPARE(child<QLineEdit>(window, "txtPath")->text(), m_folder->home + "/output");
}

// Starting with an empty queue shows a warning box with a single OK button. The timer is never
// started, and the start button and format box stay enabled.
void tst_frmMain::emptyQueueIsRefused()
{
    frmMain window(m_folder->home);
    window.show();
    QTest::mouseClick(child<QAbstractButton>(window, "Command3"), Qt::LeftButton);
    QMessageBox *box = messageBox(window);
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("请先添加一个文件"));
    QCOMPARE(box->windowTitle(), QStringLiteral("添加"));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->standardButtons(), QMessageBox::Ok);
    QVERIFY(!child<QTimer>(window, "Timer1")->isActive());
    QVERIFY(child<QAbstractButton>(window, "Command3")->isEnabled());
    QVERIFY(child<QComboBox>(window, "cmbOF")->isEnabled());
    box->accept();
}

// No adapters in the program folder: the runner's failure shows with the error icon, the batch
// still finishes, and the file stays queued.
void tst_frmMain::missingEncoderIsReported()
{
    frmMain window(m_folder->home);
    window.show();
    window.endActions().setPlaySound([] {}); // quiet
    window.fileList().AddPath(m_folder->root.path() + "/clip.flv");
    QTest::mouseClick(child<QAbstractButton>(window, "Command3"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(window, "lblPB")->text(), QString("Done."), 10000);

    const QList<QMessageBox *> boxes = window.findChildren<QMessageBox *>();
    QVERIFY(!boxes.isEmpty());
    for (const QMessageBox *box : boxes)
        QCOMPARE(box->icon(), QMessageBox::Critical);
    QVERIFY(std::any_of(boxes.cbegin(), boxes.cend(), [](const QMessageBox *box) {
        return box->text().contains("File or command not found");
    }));
    QCOMPARE(window.fileList().Paths(), QStringList{m_folder->root.path() + "/clip.flv"});
    QVERIFY(child<QAbstractButton>(window, "Command3")->isEnabled());
    QVERIFY(child<QComboBox>(window, "cmbOF")->isEnabled());
}

// The work folder cannot be made (a file stands where its parent should be): the start says which
// folder, and nothing is converted.
void tst_frmMain::missingWorkFolderIsNamed()
{
    const QString blocker = m_folder->root.path() + "/blocker";
    m_folder->write(blocker, "a file, not a folder");
    const QString root = blocker + "/work";
    qputenv("VELKARIN_WORK_DIR", root.toLocal8Bit());
    frmMain window(m_folder->home);
    window.show();
    window.fileList().AddPath(m_folder->root.path() + "/clip.flv");
    QTest::mouseClick(child<QAbstractButton>(window, "Command3"), Qt::LeftButton);
    QTRY_VERIFY(messageBox(window) && messageBox(window)->isVisible());
    const QString text = messageBox(window)->text();
    QVERIFY2(text.contains(QStringLiteral("没有存放中间文件的工作目录")) && text.contains(root),
             qPrintable(text));
    QCOMPARE(window.fileList().Count(), 1);
    // QTRY_VERIFY waits because the start button is enabled again only after the refused start has
    // finished.
    QTRY_VERIFY(child<QAbstractButton>(window, "Command3")->isEnabled());
}

// With no help page, neither the help image nor tool command 3 opens anything. Once the page
// exists, one click opens it exactly once as a local file URL.
void tst_frmMain::helpOpensOnlyAnExistingPage()
{
    UrlRecorder files("file");
    frmMain window(m_folder->home);
    window.show();
    QTest::mouseClick(child<QLabel>(window, "imgHelp"), Qt::LeftButton);
    window.ToolCommand(3);
    QCOMPARE(files.opened, QList<QUrl>{});

    m_folder->write(window.helpPath(), "<html></html>");
    QTest::mouseClick(child<QLabel>(window, "imgHelp"), Qt::LeftButton);
    QCOMPARE(files.opened, QList<QUrl>{QUrl::fromLocalFile(window.helpPath())});
}

// ParsePath keeps everything up to and including the last separator. A drive with no separator
// keeps only "D:", and a bare name gives an empty folder.
void tst_frmMain::parsePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("windows") << "C:\\video\\a.avi"
                             << "C:\\video\\";
    QTest::newRow("drive only") << "D:a.avi"
                                << "D:";
    QTest::newRow("no folder") << "a.avi"
                               << "";
}

void tst_frmMain::parsePath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(frmMain::ParsePath(path, '\\'), folder);
}

// saved is appended to two lines the options dialog keeps. Choosing quit rewrites the file with
// afterbatch=1 and keepdate=1. Choosing suspend or power off writes nothing. A stored 2 or 3
// offers the nothing entry. Choosing nothing over a stored 3 leaves that line as it was.
void tst_frmMain::afterBatchChoiceKept_data()
{
    QTest::addColumn<QByteArray>("saved"); // batch.ini's afterbatch line at the start
    QTest::addColumn<QString>("offered"); // what the window offers then
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QByteArray>("written"); // batch.ini after the choice
    QTest::addColumn<QString>("offeredNext"); // what the next start offers
    const QByteArray head = "jobs=3\r\nonepass=1\r\n";
    QTest::newRow("quit is kept") << QByteArray() << "无操作"
                                  << "退出程序" << head + "afterbatch=1\r\nkeepdate=1\r\n"
                                  << "退出程序";
    QTest::newRow("suspend holds for this start") << QByteArray() << "无操作"
                                                  << "睡眠" << head << "无操作";
    QTest::newRow("power off leaves quit as saved") << QByteArray("afterbatch=1\r\n") << "退出程序"
                                                    << "关机" << head + "afterbatch=1\r\n"
                                                    << "退出程序";
    QTest::newRow("power off saved by an earlier version")
        << QByteArray("afterbatch=3\r\n") << "无操作"
        << "无操作" << head + "afterbatch=3\r\n"
        << "无操作";
    QTest::newRow("suspend saved by an earlier version")
        << QByteArray("afterbatch=2\r\n") << "无操作"
        << "退出程序" << head + "afterbatch=1\r\nkeepdate=1\r\n"
        << "退出程序";
}

// Nothing and quit are kept in batch.ini at once, beside what the options dialog keeps there,
// and a new window has them back; suspend and power off hold for the start they were chosen
// in, and one found in batch.ini offers nothing, so that no later batch powers the machine off
// unasked.
void tst_frmMain::afterBatchChoiceKept()
{
    QFETCH(QByteArray, saved);
    QFETCH(QString, offered);
    QFETCH(QString, chosen);
    QFETCH(QByteArray, written);
    QFETCH(QString, offeredNext);
    const QString batch = m_folder->home + "/batch.ini";
    m_folder->write(batch, "jobs=3\r\nonepass=1\r\n" + saved);
    {
        frmMain window(m_folder->home);
        QComboBox *choice = box(window, "cmbAfterBatch");
        QCOMPARE(choice->count(), 4);
        QCOMPARE(choice->currentText(), offered);
        // Selecting the entry by its text triggers the save at once, so the file is read while the
        // window still exists.
        choice->setCurrentIndex(choice->findText(chosen));
        QCOMPARE(choice->currentText(), chosen);
        QCOMPARE(m_folder->read(batch), written);
        // The after-batch choice writes batch.ini only, never options.ini.
        QVERIFY(!QFile::exists(m_folder->home + "/options.ini"));
    }
    frmMain again(m_folder->home);
    QCOMPARE(box(again, "cmbAfterBatch")->currentText(), offeredNext);
}

// The queue is kept only in a folder and a file of the user's own: otherwise the window comes up
// at once (a FIFO never blocks it), restores nothing, replaces nothing and says why in one note.
void tst_frmMain::queueOnlyInTheUsersOwnPlace_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("note");
    QTest::newRow("program folder others may change")
        << "0777"
        << "may be changed by other users (mode 0777)";
    QTest::newRow("program folder of another user") << "nobody"
                                                    << "belongs to another user (uid 65534)";
    QTest::newRow("program folder is a link") << "link"
                                              << "is a link, not a folder";
    QTest::newRow("queue file is a FIFO") << "fifo"
                                          << "is not a plain file";
    QTest::newRow("queue file is a link") << "queue link"
                                          << "is a link";
    QTest::newRow("queue file of 100 MB") << "huge"
                                          << "is larger than 32 MB";
}

void tst_frmMain::queueOnlyInTheUsersOwnPlace()
{
    QFETCH(QString, make);
    QFETCH(QString, note);
    QString home = m_folder->home;
    const QString clip = m_folder->root.filePath("a.flv");
    m_folder->write(clip, "clip");
    // A queue naming one existing clip. If it were read, the window would start with one file.
    const QByteArray saved = R"({"version": 1, "files": [{"path": ")" + clip.toUtf8() + R"("}]})";
    const QString queue = home + "/queue.json";
    const QString target = m_folder->root.filePath("target.txt");
    if (make == "fifo") {
        QVERIFY(::mkfifo(QFile::encodeName(queue).constData(), 0600) == 0);
    } else if (make == "queue link") {
        m_folder->write(target, saved);
        QVERIFY(QFile::link(target, queue));
    } else if (make == "huge") {
        QFile file(queue);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(100 * 1024 * 1024));
    } else {
        m_folder->write(queue, saved);
        if (make == "link") {
            // In the link row the window is given a symbolic link to the program folder instead of
            // the folder itself.
            home = m_folder->root.filePath("linked");
            QVERIFY(QFile::link(m_folder->home, home));
        } else if (make == "nobody") {
            // Handing a folder to another user needs privileges. Without them the row is skipped.
            if (::chown(QFile::encodeName(home).constData(), 65534, 65534) != 0)
                QSKIP("cannot give a folder to another user here");
        } else {
            QVERIFY(::chmod(QFile::encodeName(home).constData(), 0777) == 0);
        }
    }
    // Runs on every exit path: it returns the program folder to this user with mode 0755, whatever
    // the row changed.
    const auto restoreMode = qScopeGuard([this] {
        ::chown(QFile::encodeName(m_folder->home).constData(), ::geteuid(), ::getegid());
        ::chmod(QFile::encodeName(m_folder->home).constData(), 0755);
    });
    const QFileInfo before(queue);
    // -1 stands for a queue that is not a plain file, such as the FIFO, so its size is never
    // compared.
    const qint64 size = before.isFile() ? before.size() : -1;

    {
        frmMain window(home);
        QCOMPARE(window.findChild<FileList *>()->Count(), 0);
        const QString status = window.findChild<QLabel *>("lblStatus")->text();
        // The expected note is compared in HTML-escaped form, the form in which it is searched for
        // in the status text.
        QVERIFY2(status.contains(note.toHtmlEscaped()), qPrintable(status));
        // Files can still be added for this run even though nothing was restored.
        window.OpenFiles({clip});
        QCOMPARE(window.findChild<FileList *>()->Count(), 1);
    } // the window flushes its queue as it goes
    const QFileInfo after(queue);
    // After the window is gone, the queue is still a link if it was one and keeps its earlier
    // size. In the link row the linked file keeps its bytes, so nothing was replaced or written
    // through the link.
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile() ? after.size() : -1, size);
    if (make == "queue link")
        QCOMPARE(m_folder->read(target), saved);
}

QTEST_MAIN(tst_frmMain)
#include "tst_frmmain.moc"
