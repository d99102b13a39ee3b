/*
 * Tests the options dialog frmOptions against a SettingsStore whose POSIX Layout is rooted at a
 * temporary folder. They check its labels, list entries and Tab order, then what each button does
 * to options.ini and batch.ini. The data-driven confirmAndBack writes a starting options.ini, may
 * change the cmbSR list, clicks Command1 or Command2, and compares the file's bytes and the
 * store's SoundPrompt. Two more tests check that showModal's dialog is deleted once it closes, and
 * that batch settings go to their own file while options.ini stays byte for byte as it was.
 */
#include "settings/appoptions.h"
#include "settings/batchoptions.h"
#include "settings/settingsstore.h"
#include "ui/frmoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the literal "<missing>" when the file cannot be opened, so one byte comparison can tell
// an absent file from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// QVERIFY returns from this helper on failure, so a failed open is recorded and the write is
// skipped, but the calling test goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The widgets that Tab visits, in order, starting from first.
QStringList tabOrder(QWidget *first, int count)
{
    // Walks the focus chain instead of pressing Tab, so the dialog need not be shown or active.
    QStringList names;
    QWidget *w = first;
    // The loop stops only after count names, so the chain must hold at least that many
    // Tab-focusable widgets.
    while (names.size() < count) {
        // A spin box's own line edit takes the focus for it.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().startsWith("qt_"))
            names << w->objectName();
        w = w->nextInFocusChain();
    }
    return names;
}

} // namespace

class TestFrmOptions : public QObject {
    Q_OBJECT

private slots:
    void controls();
    void confirmAndBack_data();
    void confirmAndBack();
    void showModalDeletesItself();
    void batchOptionsBesideOptionsFile();
};

void TestFrmOptions::controls()
{
    // The folder does not exist, so the store finds no options file; this test looks only at how
    // the controls are set up.
    SettingsStore store(Layout::posix(QStringLiteral("/nonexistent/velkarin"), {}));
    frmOptions dialog(store);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("选项设置"));
    QCOMPARE(dialog.findChild<QLabel *>("Label1")->text(), QStringLiteral("转换完毕声音提示"));
    auto *list = dialog.findChild<QComboBox *>("cmbSR");
    QVERIFY(!list->isEditable());
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->itemText(0), QStringLiteral("ON"));
    QCOMPARE(list->itemText(1), QStringLiteral("OFF"));
    QCOMPARE(dialog.findChild<QPushButton *>("Command1")->text(), QStringLiteral("确定"));
    QCOMPARE(dialog.findChild<QPushButton *>("Command2")->text(), QStringLiteral("返回"));
    // The walk starts at cmbSR, so the list itself must come first, followed by the spin box, the
    // three check boxes and the two buttons.
    QCOMPARE(tabOrder(list, 7),
             (QStringList{"cmbSR", "spnJobs", "chkOnePass", "chkKeepDate", "chkSourceName",
                          "Command1", "Command2"}));
}

void TestFrmOptions::confirmAndBack_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no options.ini
    // Index the list shows on opening; -1 means no item is selected.
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("choose"); // -2: leave the list alone
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<int>("soundPrompt");

    // With no file, Command1 writes four zero lines, each ended by CRLF.
    QTest::newRow("no file") << QByteArray() << 0 << -2 << "Command1"
                             << QByteArray("0\r\n0\r\n0\r\n0\r\n") << 0;
    // A second line of 1 survives a save when the third and fourth lines hold a non-zero value.
    // When both are zero, or the second line is anything but 1, that line and the two after it are
    // written as 0.
    QTest::newRow("off with cut range kept")
        << QByteArray("1\r\n1\r\n125\r\n322\r\n") << 1 << -2 << "Command1"
        << QByteArray("1\r\n1\r\n125\r\n322\r\n") << 1;
    QTest::newRow("cutter on without range")
        << QByteArray("0\r\n1\r\n0\r\n0\r\n") << 0 << -2 << "Command1"
        << QByteArray("0\r\n0\r\n0\r\n0\r\n") << 0;
    QTest::newRow("cutter state not 1") << QByteArray("0\r\n2\r\n100\r\n200\r\n") << 0 << -2
                                        << "Command1" << QByteArray("0\r\n0\r\n0\r\n0\r\n") << 0;
    QTest::newRow("range only at the end")
        << QByteArray("0\r\n1\r\n0\r\n-7\r\n") << 0 << -2 << "Command1"
        << QByteArray("0\r\n1\r\n0\r\n-7\r\n") << 0;
    // Choosing index 1 and pressing Command1 writes 1 on the first line, so the list index is the
    // stored value.
    QTest::newRow("switched off") << QByteArray("0\r\n0\r\n0\r\n0\r\n") << 0 << 1 << "Command1"
                                  << QByteArray("1\r\n0\r\n0\r\n0\r\n") << 1;
    // A stored 5 has no entry among the two items, so the list shows -1, and Command1 writes that
    // -1 back.
    QTest::newRow("stored value outside the list")
        << QByteArray("5\r\n0\r\n0\r\n0\r\n") << -1 << -2 << "Command1"
        << QByteArray("-1\r\n0\r\n0\r\n0\r\n") << -1;
    // Command2 leaves the file as it was, even after the list was changed.
    QTest::newRow("back after a change")
        << QByteArray("1\r\n1\r\n125\r\n322\r\n") << 1 << 0 << "Command2"
        << QByteArray("1\r\n1\r\n125\r\n322\r\n") << 1;
    // A first line of "1a" still shows index 1, and going back leaves the LF, comma and other
    // bytes untouched.
    QTest::newRow("back with odd bytes")
        << QByteArray("1a\n0,0\r\n") << 1 << 0 << "Command2" << QByteArray("1a\n0,0\r\n") << 1;
    // Going back with no file creates none.
    QTest::newRow("back without a file")
        << QByteArray() << 0 << 1 << "Command2" << QByteArray("<missing>") << 0;
}

void TestFrmOptions::confirmAndBack()
{
    QFETCH(QByteArray, file);
    QFETCH(int, shown);
    QFETCH(int, choose);
    QFETCH(QString, button);
    QFETCH(QByteArray, written);
    QFETCH(int, soundPrompt);

    // Each row gets a fresh folder, so no file from an earlier row is read.
    QTemporaryDir folder;
    const Layout layout = Layout::posix(folder.path(), {});
    const QString path = layout.location(Location::Options);
    if (!file.isEmpty())
        writeAll(path, file);
    SettingsStore store(Layout::posix(folder.path(), {}));
    // The store built from the same folder must name the very file the row wrote.
    QCOMPARE(store.optionsPath(), path);

    frmOptions dialog(store);
    dialog.show();
    // Waits until the window is exposed so the mouse click reaches a shown button.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *list = dialog.findChild<QComboBox *>("cmbSR");
    QCOMPARE(list->currentIndex(), shown);
    if (choose != -2)
        list->setCurrentIndex(choose);
    QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);

    QVERIFY(!dialog.isVisible());
    // Both buttons hide the dialog; only Command1 accepts it.
    QCOMPARE(dialog.result(), button == "Command1" ? QDialog::Accepted : QDialog::Rejected);
    QCOMPARE(readAll(path), written);
    // After a save the store's loaded options match the written first line; after Command2 they
    // match the file it started from.
    QCOMPARE(int(store.options().SoundPrompt), soundPrompt);
}

void TestFrmOptions::showModalDeletesItself()
{
    QTemporaryDir folder;
    const Layout layout = Layout::posix(folder.path(), {});
    const QString path = layout.location(Location::Options);
    QWidget owner;
    owner.show();
    SettingsStore store(Layout::posix(folder.path(), {}));
    // showModal hands back the dialog already shown; the QPointer clears when the object is
    // deleted, which is how deletion is seen.
    QPointer<frmOptions> dialog = frmOptions::showModal(store, &owner);
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QTest::mouseClick(dialog->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    // Deletion comes after the click returns, so the test spins the event loop until the pointer
    // is null.
    QTRY_VERIFY(dialog.isNull());
    // Accepting with no options file writes the four default zero lines.
    QCOMPARE(readAll(path), QByteArray("0\r\n0\r\n0\r\n0\r\n"));
}

void TestFrmOptions::batchOptionsBesideOptionsFile()
{
    QTemporaryDir folder;
    const Layout layout = Layout::posix(folder.path(), {});
    const QString path = layout.location(Location::Options);
    // The first line of 1 is kept by a save, as the earlier rows show.
    const QByteArray optionsFile("1\r\n0\r\n0\r\n0\r\n");
    writeAll(path, optionsFile);
    writeAll(layout.location(Location::Batch), "afterbatch=3\r\n"); // the window's choice
    SettingsStore store(Layout::posix(folder.path(), {}));
    // Each call builds and shows a new dialog that reads the files afresh; the unique_ptr keeps it
    // until its variable goes.
    const auto showDialog = [&store] {
        auto dialog = std::make_unique<frmOptions>(store);
        dialog->show();
        return dialog;
    };
    auto first = showDialog();
    auto *jobs = first->findChild<QSpinBox *>("spnJobs");
    auto *onePass = first->findChild<QCheckBox *>("chkOnePass");
    auto *keepDate = first->findChild<QCheckBox *>("chkKeepDate");
    // No file yet: one file at a time, two stages, the sources' dates kept.
    QCOMPARE(jobs->value(), 1);
    QVERIFY(!onePass->isChecked());
    QVERIFY(keepDate->isChecked());
    // Changes all three batch controls so the save can be checked value by value.
    jobs->setValue(3);
    onePass->setChecked(true);
    keepDate->setChecked(false);
    QTest::mouseClick(first->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    QCOMPARE(readAll(path), optionsFile); // options.ini keeps its form and content
    // Fields follow the file's order: jobs, one pass, after-batch action, keep date. afterbatch=3
    // read from the file is saved back as PowerOff.
    QCOMPARE(LoadBatchOptions(layout.location(Location::Batch)),
             (BatchOptions{3, true, AfterBatchAction::PowerOff, false}));

    // Shown again, the dialog has them back; going back saves nothing.
    auto second = showDialog();
    QCOMPARE(second->findChild<QSpinBox *>("spnJobs")->value(), 3);
    QVERIFY(second->findChild<QCheckBox *>("chkOnePass")->isChecked());
    QVERIFY(!second->findChild<QCheckBox *>("chkKeepDate")->isChecked());
    // A change made before Command2 must not reach the file.
    second->findChild<QSpinBox *>("spnJobs")->setValue(5);
    QTest::mouseClick(second->findChild<QPushButton *>("Command2"), Qt::LeftButton);
    QCOMPARE(LoadBatchOptions(layout.location(Location::Batch)).jobs, 3);
    // The default name rule leaves batch.ini as it always was; the source's name adds one line,
    // which an older reader passes over.
    QCOMPARE(readAll(layout.location(Location::Batch)),
             "jobs=3\r\nonepass=1\r\nafterbatch=3\r\nkeepdate=0\r\n");
    auto third = showDialog();
    auto *sourceName = third->findChild<QCheckBox *>("chkSourceName");
    QVERIFY(!sourceName->isChecked());
    sourceName->setChecked(true);
    QTest::mouseClick(third->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    QCOMPARE(readAll(layout.location(Location::Batch)),
             "jobs=3\r\nonepass=1\r\nafterbatch=3\r\nkeepdate=0\r\nsourcename=1\r\n");
    // sourcename=1 loads as OutputNaming::Source.
    QCOMPARE(LoadBatchOptions(layout.location(Location::Batch)).naming, OutputNaming::Source);
    // The dialog here is a temporary and is destroyed at the end of the statement.
    QVERIFY(showDialog()->findChild<QCheckBox *>("chkSourceName")->isChecked());

    // A damaged file gives the defaults, value by value.
    writeAll(layout.location(Location::Batch),
             "jobs=999\r\nonepass=1\r\ngarbage\r\nkeepdate=2\r\n");
    // jobs=999 falls back to 1 and keepdate=2 to true, the missing afterbatch gives Nothing, the
    // garbage line is skipped, and the valid onepass=1 is still read.
    QCOMPARE(LoadBatchOptions(layout.location(Location::Batch)),
             (BatchOptions{1, true, AfterBatchAction::Nothing, true}));
}

QTEST_MAIN(TestFrmOptions)
#include "tst_frmoptions.moc"
