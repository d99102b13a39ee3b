/*
 * Drives the main window through whole conversion batches with the built encoder adapters and real
 * clips, checking what the window shows, what lands on disk and what the engine signals.
 * initTestCase makes the two clips once and skips every test when the adapters or ffmpeg are
 * missing; init gives each test a fresh ProgramFolder whose data folder links to the adapters.
 * Each test builds its own frmMain on that folder, picks a format and an output folder, queues
 * files, clicks Command3 and waits on BatchEngine::finished, whose first argument is the list of
 * failed files and whose second tells whether the batch was stopped. The helpers in the anonymous
 * namespace read which locked controls are enabled and make clips, unreadable files and immutable
 * folders.
 */
#include "convert/batchengine.h"
#include "filelist/filelist.h"
#include "process/dosoutputs.h"
#include "settings/batchendactions.h"
#include "ui/frmmain.h"

#include "../footage.h"
#include "dialoganswer.h"
#include "windowfixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

// Where the build puts the conv, coder and coder2 adapters; initTestCase skips the suite unless
// all three exist here.
const QString DataDir = QStringLiteral(VELKARIN_BUILD_DIR "/data");

// The controls a batch locks.
const char *const lockedControls[]
    = {"CmdToolsBar0", "CmdToolsBar1", "CmdToolsBar2", "CmdToolsBar4", "CmdToolsBar5",
       "Command3",     "cmbOF",        "cmbR",         "cmbBR",        "cmbS",
       "cmbVB",        "cmbF",         "cmbChannel",   "cmdProfile",   "lblFeed"};

// Names of the lockedControls that are enabled, in array order; an empty list means the batch has
// locked every one. Each name must resolve to a child widget of window, since the findChild result
// is used unchecked.
QStringList enabledLocked(const QWidget &window)
{
    QStringList enabled;
    for (const char *name : lockedControls) {
        if (window.findChild<QWidget *>(QString::fromLatin1(name))->isEnabled())
            enabled << QString::fromLatin1(name);
    }
    return enabled;
}

// A small FLV clip of the given length.
bool makeClip(const QString &path, int seconds)
{
    // Both generator sources get the same duration, so seconds 2 yields "duration=2" for the
    // 160x120 15 fps test pattern and for the 440 Hz tone, encoded as flv1 video with MP3 audio.
    const QString duration = QString::number(seconds);
    return MakeClip(path,
                    {"testsrc=size=160x120:rate=15:duration=" + duration,
                     "sine=frequency=440:sample_rate=44100:duration=" + duration},
                    {"-c:v", "flv1", "-c:a", "libmp3lame"});
}

// Format and output folder chosen, no sound.
void prepare(frmMain &window, int format, const QString &out)
{
    // The sound hook is replaced by a no-op, so a batch that ends plays nothing. Format indexes
    // used below: 2 gives one-stage .mpg, 5 two-stage .mov and 8 .mp3, as the tests' checks show.
    window.show();
    window.endActions().setPlaySound([] {});
    window.findChild<QComboBox *>("cmbOF")->setCurrentIndex(format);
    window.findChild<QLineEdit *>("txtPath")->setText(out);
}

// A file named like a clip that no tool can read.
bool writeNotMedia(const QString &path)
{
    // True only when the file opens and all 4096 bytes of 'x' are written; the failure tests
    // expect the converter to answer such a file with "Invalid data".
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) == 4096;
}

// A folder nobody may write in, root included, until the guard goes: an immutable one. Empty when
// the file system or the user cannot make it so.
QString immutableFolder(const QString &path)
{
    // Runs chattr +i and waits up to 10 seconds; the path comes back only on exit code 0,
    // otherwise an empty string, which the caller turns into a skip.
    QDir().mkpath(path);
    QProcess chattr;
    chattr.start(QStringLiteral("chattr"), {"+i", path});
    return chattr.waitForFinished(10000) && chattr.exitCode() == 0 ? path : QString();
}

void releaseImmutable(const QString &path)
{
    // Clears the immutable flag so the temporary folder can be removed; the exit code is ignored.
    // Called from the scope guard in unwritableOutputFolderStartsNothing.
    QProcess::execute(QStringLiteral("chattr"), {"-i", path});
}

} // namespace

// Qt Test runs initTestCase once, init before each test, and each *_data slot before its test to
// fill the rows that QFETCH reads.
class tst_frmMainBatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void wholeBatch_data();
    void wholeBatch();
    void dropDuringBatchJoinsIt();
    void folderTreeKeepsItsShape();
    void exitDuringBatch();
    void stopKeepsTheQueue_data();
    void stopKeepsTheQueue();
    void failedFileIsMarkedUntilConverted();
    void fileQueuedTwiceIsTwoRows();
    void quitAfterBatch_data();
    void quitAfterBatch();
    void countdownAfterFailuresIsTheReport();
    void browserCancelledMidBatch();
    void unwritableOutputFolderStartsNothing_data();
    void unwritableOutputFolderStartsNothing();

private:
    void linkAdapters() const;

    // Lives as long as the test object, so clips made in initTestCase stay for every test; several
    // tests also copy or write files into it, which is why they remove a target before copying.
    QTemporaryDir m_clips;
    // Two seconds long; used wherever a batch must finish quickly.
    QString m_shortClip;
    // Sixty seconds long, so a batch is still converting it when a test stops the batch or exits
    // the window.
    QString m_longClip;
    // Replaced in init, so every test starts with a home holding no setup file and no logs from
    // earlier tests.
    std::unique_ptr<ProgramFolder> m_folder;
};

void tst_frmMainBatch::initTestCase()
{
    // A QSKIP in initTestCase skips all tests, not just this slot.
    for (const char *tool : {"conv", "coder", "coder2"}) {
        if (!QFile::exists(DataDir + '/' + QLatin1String(tool)))
            QSKIP("the encoder adapters are not built");
    }
    // wholeBatch expects an output name starting "short-", so only the part before the first dot
    // of this name carries into the output.
    m_shortClip = m_clips.path() + "/short.clip.flv";
    m_longClip = m_clips.path() + "/long.flv";
    if (!makeClip(m_shortClip, 2) || !makeClip(m_longClip, 60))
        QSKIP("ffmpeg cannot make the test clips");
}

void tst_frmMainBatch::init()
{
    // Resetting destroys the previous test's folder before the new one is linked.
    m_folder = std::make_unique<ProgramFolder>();
    linkAdapters();
}

void tst_frmMainBatch::linkAdapters() const
{
    // QFile::link makes links to the built adapters rather than copies; its result is not checked.
    QDir().mkpath(m_folder->home + "/data");
    for (const char *tool : {"conv", "coder", "coder2"})
        QFile::link(DataDir + '/' + QLatin1String(tool),
                    m_folder->home + "/data/" + QLatin1String(tool));
}

void tst_frmMainBatch::wholeBatch_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("soundPrompt");
    // Each row sets the format index, the expected output extension, the SoundPrompt value and the
    // word the progress label must start with.
    QTest::addColumn<QString>("labelWord"); // in the progress label while the file converts
    // SoundPrompt 0 is the row named "sound on", so exactly one sound is expected.
    QTest::newRow("one stage, sound on") << 2 << ".mpg" << 0 << QStringLiteral("转换中");
    // Format 5 converts in two stages, so the expected label word differs from the one-stage row.
    QTest::newRow("two stages, sound off") << 5 << ".mov" << 1 << QStringLiteral("创建中");
}

void tst_frmMainBatch::wholeBatch()
{
    QFETCH(int, format);
    QFETCH(QString, extension);
    QFETCH(int, soundPrompt);
    QFETCH(QString, labelWord);
    // The folder does not exist yet; the batch has to make it before the single output can be
    // listed there.
    const QString out = m_folder->root.path() + "/out";

    // Collects the URLs the window asks to open, compared at the end.
    UrlRecorder urls;
    frmMain window(m_folder->home);
    window.show();
    window.options().SoundPrompt = qint16(soundPrompt);
    int sounds = 0;
    // Counted instead of played; the end expects 1 when SoundPrompt is 0 and 0 otherwise.
    window.endActions().setPlaySound([&sounds] { ++sounds; });
    window.findChild<QComboBox *>("cmbOF")->setCurrentIndex(format);
    window.findChild<QLineEdit *>("txtPath")->setText(out);
    window.fileList().AddPath(m_shortClip);

    // What the format uses is enabled; the batch locks it and gives back just that.
    const QStringList idle = enabledLocked(window);
    QStringList labels;
    QStringList enabledWhileRunning;
    // Runs on each progress update; enabledWhileRunning must stay empty, meaning no locked control
    // was ever enabled while the batch ran.
    connect(&window.engine(), &BatchEngine::progressChanged, &window,
            [&](const ProgressDisplay &display) {
                labels << display.label;
                enabledWhileRunning << enabledLocked(window);
            });
    // Created before the click so the emission cannot be missed.
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);

    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    // The controls lock at the click itself, before the engine runs.
    QCOMPARE(enabledLocked(window), QStringList());
    QVERIFY(window.findChild<QTimer *>("Timer1")->isActive());
    // The click only arms Timer1; the engine starts on its timeout.
    QVERIFY(!window.engine().isRunning()); // the timer starts it

    // Up to two minutes for the whole batch.
    QVERIFY(finished.wait(120000));
    // Second argument false: the batch was not stopped; first argument: no failed files.
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    QCOMPARE(finished.at(0).at(0).value<QList<FailedFile>>().size(), 0);

    QVERIFY2(!labels.isEmpty(), "no progress shown");
    // On failure the message lists every label seen, joined by " | ".
    QVERIFY2(std::any_of(labels.cbegin(), labels.cend(),
                         [&](const QString &label) { return label.startsWith(labelWord); }),
             qPrintable(labels.join(" | ")));
    QCOMPARE(enabledWhileRunning, QStringList());
    QCOMPARE(enabledLocked(window), idle);
    // After the batch the label reads "Done.", the progress image is zero wide, txtPath gains a
    // trailing slash and the queue is empty.
    QCOMPARE(window.findChild<QLabel *>("lblPB")->text(), "Done.");
    QCOMPARE(window.findChild<QLabel *>("imgPB")->width(), 0);
    QCOMPARE(window.findChild<QLineEdit *>("txtPath")->text(), out + "/");
    QCOMPARE(window.fileList().Count(), 0);

    // Exactly one output, named after the clip, with the row's extension and a nonzero size.
    const QFileInfoList made = QDir(out).entryInfoList(QDir::Files);
    QCOMPARE(made.size(), 1);
    QVERIFY(made[0].fileName().startsWith("short-"));
    QVERIFY(made[0].fileName().endsWith(extension));
    QVERIFY(made[0].size() > 0);
    // A finished batch asks to open the output folder exactly once, with the trailing slash as in
    // txtPath.
    QCOMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(out + "/")});
    QCOMPARE(sounds, soundPrompt == 0 ? 1 : 0);
}

void tst_frmMainBatch::dropDuringBatchJoinsIt()
{
    const QString out = m_folder->root.path() + "/out";
    // Removed first because m_clips outlives each test and QFile::copy fails when the target
    // exists.
    const QString second = m_clips.path() + "/second.flv";
    QFile::remove(second);
    QVERIFY(QFile::copy(m_shortClip, second));
    UrlRecorder urls;
    frmMain window(m_folder->home);
    prepare(window, 2, out);
    window.fileList().AddPath(m_shortClip);
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);
    // Only the first stageStarted drops; later stages, including the dropped file's own, return
    // early.
    bool dropped = false; // once, while the first file converts
    // Queued, so the drop runs from the event loop after the engine's emit has returned.
    connect(
        &window.engine(), &BatchEngine::stageStarted, &window,
        [&] {
            if (dropped)
                return;
            dropped = true;
            // On the stack is enough: sendEvent delivers both events before returning.
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(second)});
            // Drag and drop events of a scroll area are delivered to its viewport, not to the view
            // itself.
            QWidget *viewport = window.findChild<QAbstractScrollArea *>("LV")->viewport();
            // The enter event comes before the drop, in the order a real drag gives.
            QDragEnterEvent enter(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            QDropEvent drop(QPointF(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &drop);
        },
        Qt::QueuedConnection);

    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    QVERIFY(finished.wait(120000));
    // A single finished emission shows the dropped file joined the running batch instead of
    // starting another.
    QCOMPARE(finished.size(), 1);
    const QStringList made = QDir(out).entryList(QDir::Files);
    QCOMPARE(made.size(), 2);
    // Directory order is not assumed, so either entry may be the second clip's output.
    QVERIFY(made[0].startsWith("second-") || made[1].startsWith("second-"));
    QCOMPARE(window.fileList().Count(), 0);
}

// Two clips of one name in two subfolders of a folder added to the window: each output lands in
// its own subfolder below the output folder, under the usual name.
void tst_frmMainBatch::folderTreeKeepsItsShape()
{
    // Both subfolders hold a file called clip.flv, so outputs can only be told apart by their
    // subfolder.
    const QString tree = m_folder->root.path() + "/trip";
    for (const QString &sub : {QString("/beach"), QString("/hills")}) {
        QVERIFY(QDir().mkpath(tree + sub));
        QVERIFY(QFile::copy(m_shortClip, tree + sub + "/clip.flv"));
    }
    const QString out = m_folder->root.path() + "/out";
    UrlRecorder urls;
    frmMain window(m_folder->home);
    // Format 8 yields the .mp3 outputs matched below.
    prepare(window, 8, out);
    // The rows appear only once folderAdded fires, so the count is read after waiting for it.
    QSignalSpy added(&window, &frmMain::folderAdded);
    window.OpenFiles({tree});
    QVERIFY(added.wait(20000));
    QCOMPARE(window.fileList().Count(), 2);

    QSignalSpy finished(&window.engine(), &BatchEngine::finished);
    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    QVERIFY(finished.wait(120000));
    QCOMPARE(window.fileList().Count(), 0);
    // Nothing lands directly in the output folder; each output goes to the matching subfolder.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());
    for (const QString &sub : {QString("/beach"), QString("/hills")}) {
        const QStringList made = QDir(out + sub).entryList(QDir::Files);
        QCOMPARE(made.size(), 1);
        // A name like "clip-1.mp3" matches: the clip's base name, a dash, digits and the
        // extension.
        QVERIFY2(QRegularExpression(R"(^clip-\d+\.mp3$)").match(made.first()).hasMatch(),
                 qPrintable(made.first()));
    }
}

void tst_frmMainBatch::exitDuringBatch()
{
    const QString out = m_folder->root.path() + "/out";
    UrlRecorder urls;
    frmMain window(m_folder->home);
    window.show();
    window.findChild<QComboBox *>("cmbOF")->setCurrentIndex(2);
    window.findChild<QLineEdit *>("txtPath")->setText(out);
    window.fileList().AddPath(m_longClip);
    // The encoder process runner, checked before and after the exit.
    auto *objDOS = window.findChild<DOSOutputs *>("objDOS");
    QVERIFY(objDOS);

    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    // Waits up to 60 seconds for the long clip's conversion to show in the label.
    QTRY_VERIFY_WITH_TIMEOUT(
        window.findChild<QLabel *>("lblPB")->text().startsWith(QStringLiteral("转换中")), 60000);
    QVERIFY(objDOS->isRunning());

    // imgExit is the exit control clicked while the encoder still runs.
    QTest::mouseClick(window.findChild<QLabel *>("imgExit"), Qt::LeftButton);
    // The setup file is written at once on exit, before the window hides.
    QVERIFY(QFile::exists(m_folder->setupPath()));
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 20000);
    QVERIFY(!objDOS->isRunning());
    // Hidden is included so that a hidden partial output would also be found.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(urls.opened, QList<QUrl>{}); // a stopped batch opens nothing
}

void tst_frmMainBatch::stopKeepsTheQueue_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("stop button") << false;
    QTest::newRow("Esc") << true;
}

void tst_frmMainBatch::stopKeepsTheQueue()
{
    QFETCH(bool, escape);
    const QString out = m_folder->root.path() + "/out";
    UrlRecorder urls;
    frmMain window(m_folder->home);
    prepare(window, 2, out);
    // The grabs below compare the painted pixels of an exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The long clip is first, so the stop lands while it converts and the short one is never
    // reached.
    window.fileList().AddPaths({m_longClip, m_shortClip});
    auto *stop = window.findChild<QPushButton *>("cmdStop");
    auto *formats = window.findChild<QComboBox *>("cmbOF");
    QVERIFY(!stop->isEnabled()); // nothing to stop yet
    const QStringList idle = enabledLocked(window);
    const QImage idleLook = formats->grab().toImage();

    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    QVERIFY(stop->isEnabled());
    QVERIFY(formats->grab().toImage() != idleLook); // locked, and it shows
    QTRY_VERIFY_WITH_TIMEOUT(
        window.findChild<QLabel *>("lblPB")->text().startsWith(QStringLiteral("转换中")), 60000);
    // Files, hidden ones included, already exist in the output folder while converting.
    QVERIFY(QDir(out).entryList(QDir::Files | QDir::Hidden).size() > 0); // under way

    // Created after the start; the long clip is still converting, so finished cannot have fired
    // yet.
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);
    // Both rows must reach the same stopped state: Esc on the window or a click on cmdStop.
    if (escape)
        QTest::keyClick(&window, Qt::Key_Escape);
    else
        QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(finished.wait(20000));
    // Second argument true: the batch counts as stopped.
    QCOMPARE(finished.first().at(1).toBool(), true);
    QVERIFY(!window.findChild<DOSOutputs *>("objDOS")->isRunning());
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList()); // no partial file
    // Both files stay queued, in the order they were added.
    QCOMPARE(window.fileList().Paths(), QStringList({m_longClip, m_shortClip}));
    QCOMPARE(enabledLocked(window), idle);
    QVERIFY(!stop->isEnabled());
    // The progress label shows the stopped text, and the status label starts with it.
    QCOMPARE(window.findChild<QLabel *>("lblPB")->text(), QStringLiteral("已停止"));
    QCOMPARE(window.findChild<QProgressBar *>("pb")->value(), 0); // empty, as its image
    QCOMPARE(window.findChild<QLabel *>("imgPB")->width(), 0);
    QVERIFY(window.findChild<QLabel *>("lblStatus")->text().startsWith(QStringLiteral("已停止")));
    // The format box looks as it did before the start.
    QCOMPARE(formats->grab().toImage(), idleLook);
    QCOMPARE(urls.opened, QList<QUrl>{});
}

void tst_frmMainBatch::failedFileIsMarkedUntilConverted()
{
    const QString out = m_folder->root.path() + "/out";
    const QString broken = m_clips.path() + "/broken.flv";
    QVERIFY(writeNotMedia(broken));
    UrlRecorder urls;
    frmMain window(m_folder->home);
    prepare(window, 2, out);
    // The unreadable file first, then the real clip, so the batch goes on past a failure.
    window.fileList().AddPaths({broken, m_shortClip});
    const QAbstractItemModel *shown = window.findChild<QTreeView *>("LV")->model();
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);

    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    QVERIFY(finished.wait(120000));
    // The converted clip left the queue; only the failed file remains.
    QCOMPARE(window.fileList().Paths(), QStringList{broken});
    const QModelIndex row = shown->index(0, 0);
    // FailureRole carries the reason from the converter, which the tooltip also ends with; the row
    // gains an icon and a foreground color.
    const QString reason = shown->data(row, FileList::FailureRole).toString();
    QVERIFY2(reason.contains("Invalid data"), qPrintable(reason));
    QVERIFY(shown->data(row, Qt::ToolTipRole).toString().endsWith(reason));
    QVERIFY(!shown->data(row, Qt::DecorationRole).isNull());
    QVERIFY(shown->data(row, Qt::ForegroundRole).isValid());
    // Column 1 of the failed row still reads FLV.
    QCOMPARE(shown->data(shown->index(0, 1)).toString(), "FLV");
    const QString summary = window.findChild<QLabel *>("lblStatus")->text();
    // The status summary counts one converted and one failed file and holds a link.
    QVERIFY2(summary.startsWith(QStringLiteral("已转换 1 个，失败 1 个")), qPrintable(summary));
    QVERIFY(summary.contains("<a href="));
    // The failure is also reported with its reason and its log.
    QString logPath;
    // Every box must name the reason. The log path sits between the marker "（日志：" and the closing
    // "）": indexOf plus 4 skips the four marker characters, so a marker at 10 gives a path from 14
    // up to the closing parenthesis. With several boxes, logPath ends as the last one's.
    for (QMessageBox *box : window.findChildren<QMessageBox *>()) {
        QVERIFY(box->text().contains(reason));
        const qsizetype logAt = box->text().indexOf("（日志：") + 4;
        logPath = box->text().mid(logAt, box->text().indexOf("）", logAt) - logAt);
        box->close();
    }
    // Logs are written under home/logs and hold the converter's reason.
    QCOMPARE(QFileInfo(logPath).absolutePath(), m_folder->home + "/logs");
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("Invalid data"));

    // The failed row's context menu opens its log.
    auto *LV = window.findChild<QTreeView *>("LV");
    // The center of column 1 of row 0, in viewport coordinates; the event also carries the
    // matching global position.
    const QPoint onRow = LV->visualRect(shown->index(0, 1)).center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onRow,
                                 LV->viewport()->mapToGlobal(onRow));
    QApplication::sendEvent(LV->viewport(), &rightClick);
    // The menu is created as a child of the view under this name and must be showing after the
    // event.
    auto *menu = LV->findChild<QMenu *>("mnuFailedRow");
    QVERIFY(menu && menu->isVisible());
    auto *openLog = menu->findChild<QAction *>("actOpenLog");
    QCOMPARE(openLog->text(), QStringLiteral("查看日志"));
    QVERIFY(openLog->isEnabled());
    openLog->trigger();
    // Opening the log goes through the desktop URL, recorded as the last one opened.
    QCOMPARE(urls.opened.last(), QUrl::fromLocalFile(logPath));
    menu->close();

    // Mended and converted, the file leaves the queue and its mark with it.
    QFile::remove(broken);
    QVERIFY(QFile::copy(m_shortClip, broken));
    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    QVERIFY(finished.wait(120000));
    QCOMPARE(window.fileList().Count(), 0);
    // The status now counts one converted file and no failure.
    QVERIFY(
        window.findChild<QLabel *>("lblStatus")->text().startsWith(QStringLiteral("已转换 1 个")));
}

// A file queued twice is converted twice; a broken one queued twice comes back as two failed
// rows, and each row's menu opens the log of its own run.
void tst_frmMainBatch::fileQueuedTwiceIsTwoRows()
{
    const QString out = m_folder->root.path() + "/out";
    const QString broken = m_clips.path() + "/broken twice.flv";
    // Writes 4096 bytes of 'x', as writeNotMedia does, but without checking the write.
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    UrlRecorder urls;
    frmMain window(m_folder->home);
    prepare(window, 2, out);
    // Each path appears twice, alternating, so each becomes two rows.
    window.fileList().AddPaths({m_shortClip, broken, m_shortClip, broken});
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);

    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    QVERIFY(finished.wait(120000));
    // Every report box is closed before the rows' menus are opened.
    for (QMessageBox *box : window.findChildren<QMessageBox *>())
        box->close();
    // The clip queued twice gives two distinct output files.
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 2);
    // Both failed runs stay as separate rows.
    QCOMPARE(window.fileList().Paths(), QStringList({broken, broken}));
    auto *LV = window.findChild<QTreeView *>("LV");
    QStringList logs;
    for (int row = 0; row < 2; ++row) {
        const QPoint onRow = LV->visualRect(LV->model()->index(row, 0)).center();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, onRow,
                                     LV->viewport()->mapToGlobal(onRow));
        QApplication::sendEvent(LV->viewport(), &rightClick);
        QMenu *menu = nullptr;
        // Each right-click may leave another menu of this name under the view, so the visible one
        // is the one just opened.
        for (QMenu *shown : LV->findChildren<QMenu *>("mnuFailedRow"))
            if (shown->isVisible())
                menu = shown;
        QVERIFY(menu);
        menu->findChild<QAction *>("actOpenLog")->trigger();
        menu->close();
        // The log URL just recorded belongs to this row.
        logs << urls.opened.last().toLocalFile();
    }
    // Each row's log is its own run's, and both files exist.
    QVERIFY2(logs[0] != logs[1], qPrintable(logs.join(", ")));
    for (const QString &log : logs)
        QVERIFY2(QFile::exists(log), qPrintable(log));
}

void tst_frmMainBatch::quitAfterBatch_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("batch converted") << false;
    QTest::newRow("batch stopped") << true;
}

// Quit after a batch ends the window as its exit button does, saving setup.ini; a stopped batch
// keeps it open.
void tst_frmMainBatch::quitAfterBatch()
{
    QFETCH(bool, stop);
    const QString out = m_folder->root.path() + "/out";
    UrlRecorder urls;
    frmMain window(m_folder->home);
    prepare(window, 2, out);
    auto *choice = window.findChild<QComboBox *>("cmbAfterBatch");
    // The choice is picked by its text, the quit entry.
    choice->setCurrentIndex(choice->findText(QStringLiteral("退出程序")));
    window.fileList().AddPaths({m_shortClip});
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);

    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    if (stop) {
        // The click only arms the timer, so the test waits until the engine runs before stopping
        // it.
        QTRY_VERIFY(window.engine().isRunning());
        QTest::mouseClick(window.findChild<QPushButton *>("cmdStop"), Qt::LeftButton);
    }
    QVERIFY(finished.wait(120000));
    QCOMPARE(finished.first().at(1).toBool(), stop);
    if (stop) {
        // 200 ms gives a quit time to happen; the window still showing and no setup file mean none
        // ran, which relies on init's fresh folder.
        QTest::qWait(200);
        QVERIFY(window.isVisible());
        QVERIFY(!QFile::exists(m_folder->setupPath()));
        return;
    }
    // A converted batch closes the window as the exit button does, saving setup.ini.
    QTRY_VERIFY(!window.isVisible());
    QVERIFY(QFile::exists(m_folder->setupPath()));
}

// After a batch with failures, the power-off countdown's box is the report: it says how many
// failed and where their logs are, holds the whole report as its details, and no other box lies
// under it. Cancel keeps the machine running.
void tst_frmMainBatch::countdownAfterFailuresIsTheReport()
{
    const QString out = m_folder->root.path() + "/out";
    const QString broken = m_clips.path() + "/broken-too.flv";
    QVERIFY(writeNotMedia(broken));
    UrlRecorder urls;
    frmMain window(m_folder->home);
    prepare(window, 2, out);
    auto *choice = window.findChild<QComboBox *>("cmbAfterBatch");
    // The power-off entry, picked by its text.
    choice->setCurrentIndex(choice->findText(QStringLiteral("关机")));
    window.fileList().AddPaths({broken});
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);

    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    QVERIFY(finished.wait(120000));
    QTest::qWait(100); // anything queued after the batch's end
    QList<QMessageBox *> shown;
    // Only visible boxes count; exactly one must be showing.
    for (QMessageBox *box : window.findChildren<QMessageBox *>())
        if (box->isVisible())
            shown << box;
    QCOMPARE(shown.size(), 1);
    QMessageBox *box = shown.first();
    QCOMPARE(box->objectName(), QStringLiteral("msgAfterBatch"));
    // The box shows the logs folder with native separators.
    const QString logs = QDir::toNativeSeparators(m_folder->home + "/logs");
    // The text gives the failure count, the logs folder and the countdown to power-off.
    QVERIFY2(box->text().contains(QStringLiteral("1 个文件未能转换")), qPrintable(box->text()));
    QVERIFY2(box->text().contains(logs), qPrintable(box->text()));
    QVERIFY2(box->text().contains(QStringLiteral("秒后关机")), qPrintable(box->text()));
    // The details hold the failed path and the converter's reason.
    QVERIFY(box->detailedText().contains(broken));
    QVERIFY(box->detailedText().contains("Invalid data"));

    // Cancel inside the box removes every message box and leaves the window open.
    box->findChild<QPushButton *>("cmdCancel")->click();
    QTRY_VERIFY(window.findChildren<QMessageBox *>().isEmpty());
    QVERIFY(window.isVisible());
}

// The folder browser cancelled while the first file converts puts the default folder in the box,
// which nothing has made yet: the next files are converted into it all the same.
void tst_frmMainBatch::browserCancelledMidBatch()
{
    const QString out = m_folder->root.path() + "/out";
    // The default folder the cancelled browser puts in the box; nothing creates it before the
    // batch.
    const QString fallback = m_folder->home + "/output";
    QStringList clips;
    // Removed before copying because m_clips outlives each test.
    for (const char *name : {"b.flv", "c.flv"}) {
        clips << m_clips.path() + "/" + name;
        QFile::remove(clips.last());
        QVERIFY(QFile::copy(m_shortClip, clips.last()));
    }
    UrlRecorder urls;
    frmMain window(m_folder->home);
    prepare(window, 2, out);
    // The first file converts into out; b and c follow it.
    window.fileList().AddPaths(QStringList{m_shortClip} + clips);
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);
    bool browsed = false;
    connect(
        &window.engine(), &BatchEngine::stageStarted, &window,
        [&] {
            // std::exchange sets the flag and returns its old value, so only the first
            // stageStarted browses.
            if (std::exchange(browsed, true))
                return;
            QTest::mouseClick(window.findChild<QPushButton *>("cmdBrowse"), Qt::LeftButton);
            // An open file dialog, if found, is cancelled.
            if (auto *dialog = shownDialog<QFileDialog>(window))
                dialog->reject();
        },
        Qt::QueuedConnection);

    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    QVERIFY(finished.wait(120000));
    QVERIFY(browsed);
    const auto failures = finished.first().at(0).value<QList<FailedFile>>();
    // On failure the message is the full failure report.
    QVERIFY2(failures.isEmpty(), qPrintable(FailureReport(failures)));
    // One output in the chosen folder, the other two in the default folder; QDir sorts by name, so
    // b comes before c.
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 1);
    const QStringList rest = QDir(fallback).entryList(QDir::Files);
    QCOMPARE(rest.size(), 2);
    QVERIFY(rest[0].startsWith("b-") && rest[1].startsWith("c-"));
    QCOMPARE(window.fileList().Count(), 0);
}

void tst_frmMainBatch::unwritableOutputFolderStartsNothing_data()
{
    QTest::addColumn<QString>("kind");
    // The "file" row puts the output folder below a regular file; the "immutable" row uses a
    // chattr +i folder.
    QTest::newRow("a path through a file") << "file";
    QTest::newRow("an immutable folder") << "immutable";
}

// Three files queued into a folder that cannot be written: the start says why at once and starts
// no encoder; the queue and the controls are as they were.
void tst_frmMainBatch::unwritableOutputFolderStartsNothing()
{
    QFETCH(QString, kind);
    const QString blocker = m_folder->root.path() + "/blocker";
    QString out;
    if (kind == "file") {
        // The blocker is a plain file, so no folder can be made beneath it.
        QVERIFY(writeNotMedia(blocker));
        out = blocker + "/out";
    } else {
        out = immutableFolder(m_folder->root.path() + "/locked");
        if (out.isEmpty())
            QSKIP("chattr +i is not available here");
    }
    // The guard clears the flag on any exit from the test, a failed check included, so the
    // temporary folder can still be removed.
    const auto release = qScopeGuard([&] {
        if (kind == "immutable")
            releaseImmutable(out);
    });

    frmMain window(m_folder->home);
    prepare(window, 5, out); // two stages: the folder was found only at the second
    // Three entries, the short clip twice; all three must stay queued.
    window.fileList().AddPaths({m_shortClip, m_longClip, m_shortClip});
    const QStringList idle = enabledLocked(window);
    QSignalSpy stages(&window.engine(), &BatchEngine::stageStarted);
    QSignalSpy refused(&window.engine(), &BatchEngine::runnerFailed);
    QSignalSpy finished(&window.engine(), &BatchEngine::finished);

    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    // Exactly one refusal; its first argument is the message shown.
    QTRY_COMPARE(refused.count(), 1);
    const QString message = refused.first().first().toString();
    // The message names the output folder and, for the "file" row, the blocking file too.
    QVERIFY2(message.contains(out) && message.contains(kind == "file" ? blocker : out),
             qPrintable(message));
    // No stage started, no finished emitted, and neither engine nor encoder runs.
    QCOMPARE(stages.count(), 0);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!window.engine().isRunning());
    QVERIFY(!window.findChild<DOSOutputs *>("objDOS")->isRunning());
    QCOMPARE(window.fileList().Count(), 3);
    QCOMPARE(enabledLocked(window), idle);
    QStringList shown;
    for (const QMessageBox *box : window.findChildren<QMessageBox *>())
        shown << box->text();
    // Exactly one box is shown, and its text is the refusal message.
    QCOMPARE(shown, QStringList{message});
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_frmMainBatch)
#include "tst_frmmainbatch.moc"
