/*
 * Tests how CCommonDialogs turns its string and number properties into Qt's file, colour, font and
 * print dialogs, and how it writes the user's answer back. Each test builds the object on a fresh
 * temporary folder, gives it an owner widget through Init, sets properties, calls a Show method,
 * then finds the dialog opened on that owner and answers it. The Show methods return before the
 * dialog is answered, so the closed signal and the properties are checked only after accept,
 * reject or choose. Every Show call here is expected to emit closed exactly once, carrying the
 * dialog kind and whether it was confirmed.
 */
#include "ui/ccommondialogs.h"

#include "dialoganswer.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Dialog = CCommonDialogs::Dialog;

// One closed() signal as the spy records it.
QVariantList closedAs(Dialog dialog, bool confirmed)
{
    // The order, dialog kind then confirmation flag, must match the signal's parameters, because
    // QSignalSpy stores each emission as a list of its arguments in that order.
    return {QVariant::fromValue(dialog), confirmed};
}

} // namespace

// QTest runs each private slot as one test function; init runs before every one of them.
class tst_CCommonDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void textPropertiesReadUpToNul();
    void nameFilters_data();
    void nameFilters();
    void showOpenConfirmThenCancel();
    void showOpenRefusesOverlongFileName();
    void showSaveStartFolder_data();
    void showSaveStartFolder();
    void showFolderConfirmed();
    void showColorWritesBackOnConfirm();
    void showFontWritesBackOnConfirm();
    void printerDialogs();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_owner;
};

// Replacing both pointers deletes the previous test's folder and owner widget, together with any
// dialog still left as a child of that widget, so no test sees another's files or windows.
void tst_CCommonDialogs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_owner = std::make_unique<QWidget>();
}

void tst_CCommonDialogs::textPropertiesReadUpToNul()
{
    CCommonDialogs dialogs(m_dir->path(), '/');
    // "abc", a NUL character, then "def": seven characters in all.
    const QString withNul = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    dialogs.setFileName(withNul);
    dialogs.setFileTitle(withNul);
    dialogs.setPath(withNul);
    dialogs.setTitle(withNul);
    dialogs.setFilter(withNul);
    dialogs.setDefExt(withNul);
    // File name, file title, path and title stop at the first NUL, so reading them back gives
    // "abc"; filter and default extension keep all seven characters.
    QCOMPARE(dialogs.FileName(), "abc");
    QCOMPARE(dialogs.FileTitle(), "abc");
    QCOMPARE(dialogs.Path(), "abc");
    QCOMPARE(dialogs.Title(), "abc");
    QCOMPARE(dialogs.Filter(), withNul); // stored and read as they stand
    QCOMPARE(dialogs.DefExt(), withNul);
}

// A filter alternates description and pattern, separated by '|'. In a pattern, ';' becomes a space
// and "*.*" becomes "*". For example, "Video|*.avi;*.flv|All|*.*" gives "Video (*.avi *.flv)" and
// "All (*)". A description with no pattern after it yields no entry at all.
void tst_CCommonDialogs::nameFilters_data()
{
    // "*.*" matches every file here, also one without a dot in its name.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("shownOnce"); // the descriptions show their patterns already
    // This is the only row where every description already contains its own pattern in
    // parentheses, so it is the only true row.
    QTest::newRow("one pair") << QStringLiteral("所有格式文件(*.*)|*.*")
                              << QStringList{QStringLiteral("所有格式文件(*.*) (*)")} << true;
    QTest::newRow("two pairs, patterns joined by ;")
        << QStringLiteral("Video|*.avi;*.flv|All|*.*")
        << QStringList{QStringLiteral("Video (*.avi *.flv)"), QStringLiteral("All (*)")} << false;
    // "Video (*.avi)" shows its pattern but "All" does not, and a single description without its
    // pattern makes the result false.
    QTest::newRow("one of two descriptions without its pattern")
        << QStringLiteral("Video (*.avi)|*.avi|All|*.*")
        << QStringList{QStringLiteral("Video (*.avi) (*.avi)"), QStringLiteral("All (*)")} << false;
    QTest::newRow("empty") << QString() << QStringList{} << false;
    QTest::newRow("description without pattern")
        << QStringLiteral("Video") << QStringList{} << false;
}

void tst_CCommonDialogs::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QFETCH(bool, shownOnce);
    QCOMPARE(CCommonDialogs::NameFilters(filter), expected);
    QCOMPARE(CCommonDialogs::DescriptionsShowPatterns(filter), shownOnce);
}

void tst_CCommonDialogs::showOpenConfirmThenCancel()
{
    const QString videos = m_dir->path() + "/video";
    QVERIFY(QDir().mkpath(videos));
    QFile(videos + "/clip.flv").open(QIODevice::WriteOnly);
    QFile(videos + "/recording").open(QIODevice::WriteOnly); // media without an extension

    CCommonDialogs dialogs(m_dir->path(), '/');
    dialogs.Init(m_owner.get());
    dialogs.setTitle("Open Files");
    dialogs.setFilter(QStringLiteral("所有格式文件(*.*)|*.*"));
    dialogs.setPath(videos);
    QSignalSpy closed(&dialogs, &CCommonDialogs::closed);

    // The spy was connected before this call, so an emission made inside ShowOpen would also be
    // caught.
    dialogs.ShowOpen();
    auto *dialog = shownDialog<QFileDialog>(*m_owner);
    QVERIFY(dialog);
    QVERIFY(closed.isEmpty()); // open, not waited for
    // Window-modal blocks only the owner, which is why the call can return while the dialog is
    // still open.
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->windowTitle(), "Open Files");
    // NameFilters gives this pair as its description followed by " (*)", but because the
    // description already shows its pattern, the dialog lists the description alone.
    QCOMPARE(shownFilters(*dialog), QStringList{QStringLiteral("所有格式文件(*.*)")}); // once
    // The file without an extension is listed, so the dialog applies "*" here, not a literal
    // "*.*".
    QCOMPARE(listedNames(*dialog), QStringList({"clip.flv", "recording"}));
    QCOMPARE(dialog->directory().absolutePath(), videos);
    choose(*dialog, videos + "/clip.flv");
    QCOMPARE(closed, QList<QVariantList>{closedAs(Dialog::Open, true)});
    // On confirmation, FileName holds the full path, FileTitle holds the name part, and Path holds
    // the folder with no trailing separator.
    QCOMPARE(dialogs.FileName(), videos + "/clip.flv");
    QCOMPARE(dialogs.FileTitle(), "clip.flv");
    QCOMPARE(dialogs.Path(), videos);

    // The next dialog starts where the last pick was; cancelling it changes nothing.
    closed.clear();
    dialogs.ShowOpen();
    dialog = shownDialog<QFileDialog>(*m_owner);
    QVERIFY(dialog);
    QCOMPARE(dialog->directory().absolutePath(), videos);
    dialog->reject();
    QCOMPARE(closed, QList<QVariantList>{closedAs(Dialog::Open, false)});
    QCOMPARE(dialogs.FileName(), videos + "/clip.flv");
    QCOMPARE(dialogs.FileTitle(), "clip.flv");
    QCOMPARE(dialogs.Path(), videos);
}

void tst_CCommonDialogs::showOpenRefusesOverlongFileName()
{
    CCommonDialogs dialogs(m_dir->path(), '/');
    dialogs.Init(m_owner.get());
    // One character over the limit is enough to make ShowOpen give up.
    dialogs.setFileName(QString(CCommonDialogs::MaxFileNameLength + 1, 'a'));
    QSignalSpy closed(&dialogs, &CCommonDialogs::closed);
    dialogs.ShowOpen(); // fails before showing: closed at once
    QCOMPARE(closed, QList<QVariantList>{closedAs(Dialog::Open, false)});
    // Nothing was opened on the owner, so closed came straight from the failed call.
    QVERIFY(!shownDialog<QFileDialog>(*m_owner));
}

void tst_CCommonDialogs::showSaveStartFolder_data()
{
    // "@" in a row stands for the program folder passed to the constructor.
    QTest::addColumn<QString>("path"); // relative to the temporary folder; "-" for empty
    QTest::addColumn<QString>("expectedPath");
    // An empty, blank or missing start folder falls back to the program folder. An existing folder
    // is kept and given a trailing '/': "/exists" becomes root + "/exists/".
    QTest::newRow("empty") << "-"
                           << "@";
    QTest::newRow("blank") << "   "
                           << "@";
    QTest::newRow("missing folder") << "/missing"
                                    << "@";
    QTest::newRow("existing folder") << "/exists"
                                     << "/exists/";
    QTest::newRow("existing folder with separator") << "/exists/"
                                                    << "/exists/";
}

// Path is normalised before the dialog shows, and cancelling keeps the rest.
void tst_CCommonDialogs::showSaveStartFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, expectedPath);
    const QString root = m_dir->path();
    const QString program = root + "/program";
    QVERIFY(QDir().mkpath(program));
    QVERIFY(QDir().mkpath(root + "/exists"));
    // "-" maps to an empty string, "@" to the program folder, and a leading '/' to a path inside
    // the temporary folder. Anything else, such as "   ", is used as it stands.
    const auto resolve = [&](const QString &p) {
        return p == "-" ? QString() : p == "@" ? program : p.startsWith('/') ? root + p : p;
    };

    // The first constructor argument is the folder the save dialog falls back to, as the rows that
    // expect "@" show.
    CCommonDialogs dialogs(program, '/');
    dialogs.Init(m_owner.get());
    dialogs.setPath(resolve(path));
    dialogs.setFileName("keep.txt");
    dialogs.setFileTitle("keep");
    QSignalSpy closed(&dialogs, &CCommonDialogs::closed);

    dialogs.ShowSave();
    auto *dialog = shownDialog<QFileDialog>(*m_owner);
    QVERIFY(dialog);
    // No title was set, so the dialog shows "Save".
    QCOMPARE(dialog->windowTitle(), "Save");
    // cleanPath drops the trailing separator that Path gains, so the value can be compared with
    // the dialog's absolute directory.
    QCOMPARE(dialog->directory().absolutePath(), QDir::cleanPath(resolve(expectedPath)));
    // No filter was set, yet the dialog still offers one entry, whereas NameFilters on an empty
    // string gives none.
    QCOMPARE(shownFilters(*dialog), QStringList{"*.* (*)"});
    dialog->reject();
    QCOMPARE(closed, QList<QVariantList>{closedAs(Dialog::Save, false)});
    // Even after a cancel, Path holds the normalised start folder; "/missing", for example, now
    // reads as the program folder.
    QCOMPARE(dialogs.Path(), resolve(expectedPath));
    QCOMPARE(dialogs.FileName(), "keep.txt");
    QCOMPARE(dialogs.FileTitle(), "keep");

    // Confirming writes the chosen file back.
    closed.clear();
    dialogs.ShowSave();
    dialog = shownDialog<QFileDialog>(*m_owner);
    QVERIFY(dialog);
    choose(*dialog, dialog->directory().absolutePath() + "/new.txt");
    QCOMPARE(closed, QList<QVariantList>{closedAs(Dialog::Save, true)});
    const QString folder = QDir::cleanPath(resolve(expectedPath));
    // After a confirm, Path loses the trailing separator the normalised start folder had.
    QCOMPARE(dialogs.FileName(), folder + "/new.txt");
    QCOMPARE(dialogs.FileTitle(), "new.txt");
    QCOMPARE(dialogs.Path(), folder);
}

void tst_CCommonDialogs::showFolderConfirmed()
{
    const QString chosen = m_dir->path() + "/out";
    QVERIFY(QDir().mkpath(chosen));
    CCommonDialogs dialogs(m_dir->path(), '/');
    dialogs.Init(m_owner.get());
    dialogs.setTitle(QStringLiteral("选择一个文件夹:"));
    dialogs.setFileName("a.flv");
    dialogs.setFileTitle("a.flv");
    QSignalSpy closed(&dialogs, &CCommonDialogs::closed);

    dialogs.ShowFolder();
    auto *dialog = shownDialog<QFileDialog>(*m_owner);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("选择一个文件夹:"));
    choose(*dialog, chosen);
    QCOMPARE(closed, QList<QVariantList>{closedAs(Dialog::Folder, true)});
    QCOMPARE(dialogs.Path(), chosen);
    // Confirming a folder clears FileName and FileTitle, which were set to "a.flv" above.
    QCOMPARE(dialogs.FileName(), QString());
    QCOMPARE(dialogs.FileTitle(), QString());

    closed.clear();
    dialogs.ShowFolder();
    dialog = shownDialog<QFileDialog>(*m_owner);
    QVERIFY(dialog);
    dialog->reject();
    QCOMPARE(closed, QList<QVariantList>{closedAs(Dialog::Folder, false)});
    // Cancelling keeps the folder that was confirmed first.
    QCOMPARE(dialogs.Path(), chosen);
}

void tst_CCommonDialogs::showColorWritesBackOnConfirm()
{
    CCommonDialogs dialogs(m_dir->path(), '/');
    dialogs.Init(m_owner.get());
    dialogs.setColor(0x000000ff); // red, in 0x00BBGGRR
    QSignalSpy closed(&dialogs, &CCommonDialogs::closed);

    // The dialog opens on the current colour: 0x000000ff read as 0x00BBGGRR is red 255, green 0,
    // blue 0.
    dialogs.ShowColor(false);
    auto *dialog = shownDialog<QColorDialog>(*m_owner);
    QVERIFY(dialog);
    QCOMPARE(dialog->currentColor(), QColor(Qt::red));
    dialog->setCurrentColor(QColor(0, 128, 255));
    dialog->reject();
    QCOMPARE(closed, QList<QVariantList>{closedAs(Dialog::Color, false)});
    // The colour picked before the cancel is not written back.
    QCOMPARE(dialogs.Color(), 0x000000ffu);

    closed.clear();
    dialogs.ShowColor(true);
    dialog = shownDialog<QColorDialog>(*m_owner);
    QVERIFY(dialog);
    dialog->setCurrentColor(QColor(0, 128, 255));
    dialog->accept();
    QCOMPARE(closed, QList<QVariantList>{closedAs(Dialog::Color, true)});
    // QColor(0, 128, 255) has red 0x00, green 0x80 and blue 0xff; in 0x00BBGGRR that is
    // 0x00ff8000.
    QCOMPARE(dialogs.Color(), 0x00ff8000u);
}

void tst_CCommonDialogs::showFontWritesBackOnConfirm()
{
    CCommonDialogs dialogs(m_dir->path(), '/');
    dialogs.Init(m_owner.get());
    dialogs.setFontUnderline(true);
    QString family; // one that has a bold face, so the dialog can pick it
    for (const QString &candidate : QFontDatabase::families()) {
        if (QFontDatabase::styles(candidate).contains("Bold")) {
            family = candidate;
            break;
        }
    }
    // Without such a family, the bold check below could not pass on this machine.
    if (family.isEmpty())
        QSKIP("no font family with a bold face");
    QSignalSpy closed(&dialogs, &CCommonDialogs::closed);

    dialogs.ShowFont();
    auto *dialog = shownDialog<QFontDialog>(*m_owner);
    QVERIFY(dialog);
    QFont font(family, 14);
    font.setBold(true);
    dialog->setCurrentFont(font);
    dialog->reject();
    QCOMPARE(closed, QList<QVariantList>{closedAs(Dialog::Font, false)});
    // After a cancel, name and size keep their starting values, an empty name and size 0.
    QCOMPARE(dialogs.FontName(), QString());
    QCOMPARE(dialogs.FontSize(), 0);

    closed.clear();
    dialogs.ShowFont();
    dialog = shownDialog<QFontDialog>(*m_owner);
    QVERIFY(dialog);
    // The face as the user picks it in the list: by its name, which a translated dialog would
    // not find from the weight alone.
    font.setStyleName("Bold");
    dialog->setCurrentFont(font);
    dialog->accept();
    QCOMPARE(closed, QList<QVariantList>{closedAs(Dialog::Font, true)});
    // Family, point size and boldness all come from the accepted font.
    QCOMPARE(dialogs.FontName(), family);
    QCOMPARE(dialogs.FontSize(), 14);
    QVERIFY(dialogs.FontBold());
    QVERIFY(!dialogs.FontItalic());
    QVERIFY(dialogs.FontUnderline()); // never written back
}

// The printer dialog prints on a printer of its own and goes once answered; printer properties
// without a printer close at once.
void tst_CCommonDialogs::printerDialogs()
{
    CCommonDialogs dialogs(m_dir->path(), '/');
    dialogs.Init(m_owner.get());
    QSignalSpy closed(&dialogs, &CCommonDialogs::closed);

    // Runs once with a cancel and once with a confirm, and each ShowPrinter opens a new dialog.
    for (const bool confirm : {false, true}) {
        dialogs.ShowPrinter();
        // QPointer turns null when the dialog is deleted, which the check further down relies on.
        QPointer<QPrintDialog> dialog = shownDialog<QPrintDialog>(*m_owner);
        QVERIFY(dialog);
        QVERIFY(dialog->printer());
        if (confirm)
            dialog->accept();
        else
            dialog->reject();
        // takeFirst removes the emission, so the next pass compares only its own.
        QCOMPARE(closed.takeFirst(), closedAs(Dialog::Printer, confirm));
        // QTRY polls while the event loop runs, so a deletion that happens after accept or reject
        // has returned is still seen.
        QTRY_VERIFY(!dialog); // deleted once answered
    }

    // With a default printer, ShowPrinterProperties would have a printer to show, and the check
    // below would not apply.
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a default printer");
    dialogs.ShowPrinterProperties();
    QCOMPARE(closed, QList<QVariantList>{closedAs(Dialog::PrinterProperties, false)});
}

// QTEST_MAIN creates the application object that the widgets need and runs the test functions.
QTEST_MAIN(tst_CCommonDialogs)
#include "tst_ccommondialogs.moc"
