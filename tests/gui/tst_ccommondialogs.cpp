#include "ui/ccommondialogs.h"

#include "dialoganswer.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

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

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_owner;
};

void tst_CCommonDialogs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_owner = std::make_unique<QWidget>();
}

void tst_CCommonDialogs::textPropertiesReadUpToNul()
{
    CCommonDialogs dialogs(m_dir->path(), '/');
    const QString withNul = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    dialogs.setFileName(withNul);
    dialogs.setFileTitle(withNul);
    dialogs.setPath(withNul);
    dialogs.setTitle(withNul);
    dialogs.setFilter(withNul);
    dialogs.setDefExt(withNul);
    QCOMPARE(dialogs.FileName(), "abc");
    QCOMPARE(dialogs.FileTitle(), "abc");
    QCOMPARE(dialogs.Path(), "abc");
    QCOMPARE(dialogs.Title(), "abc");
    QCOMPARE(dialogs.Filter(), withNul); // stored and read as they stand
    QCOMPARE(dialogs.DefExt(), withNul);
}

void tst_CCommonDialogs::nameFilters_data()
{
    // "*.*" matches every file here, also one without a dot in its name.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("shownOnce"); // the descriptions show their patterns already
    QTest::newRow("one pair") << QStringLiteral("所有格式文件(*.*)|*.*")
                              << QStringList{QStringLiteral("所有格式文件(*.*) (*)")} << true;
    QTest::newRow("two pairs, patterns joined by ;")
        << QStringLiteral("Video|*.avi;*.flv|All|*.*")
        << QStringList{QStringLiteral("Video (*.avi *.flv)"), QStringLiteral("All (*)")} << false;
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

    QString seenTitle;
    QStringList seenFilters;
    QString seenFolder;
    QStringList listed;
    answerNextDialog([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        seenTitle = dialog->windowTitle();
        seenFilters = shownFilters(*dialog);
        seenFolder = dialog->directory().absolutePath();
        listed = listedNames(*dialog, 2);
        chooseInFileDialog(dialog, videos + "/clip.flv");
    });
    QVERIFY(dialogs.ShowOpen());
    QCOMPARE(seenTitle, "Open Files");
    QCOMPARE(seenFilters, QStringList{QStringLiteral("所有格式文件(*.*)")}); // shown once
    QCOMPARE(listed, QStringList({"clip.flv", "recording"}));
    QCOMPARE(seenFolder, videos);
    QCOMPARE(dialogs.FileName(), videos + "/clip.flv");
    QCOMPARE(dialogs.FileTitle(), "clip.flv");
    QCOMPARE(dialogs.Path(), videos);

    // The next dialog starts where the last pick was; cancelling it changes nothing.
    seenFolder.clear();
    answerNextDialog([&](QWidget *modal) {
        seenFolder = qobject_cast<QFileDialog *>(modal)->directory().absolutePath();
        qobject_cast<QDialog *>(modal)->reject();
    });
    QVERIFY(!dialogs.ShowOpen());
    QCOMPARE(seenFolder, videos);
    QCOMPARE(dialogs.FileName(), videos + "/clip.flv");
    QCOMPARE(dialogs.FileTitle(), "clip.flv");
    QCOMPARE(dialogs.Path(), videos);
}

void tst_CCommonDialogs::showOpenRefusesOverlongFileName()
{
    CCommonDialogs dialogs(m_dir->path(), '/');
    dialogs.Init(m_owner.get());
    dialogs.setFileName(QString(CCommonDialogs::MaxFileNameLength + 1, 'a'));
    QVERIFY(!dialogs.ShowOpen()); // fails before showing, so nothing needs answering
}

void tst_CCommonDialogs::showSaveStartFolder_data()
{
    QTest::addColumn<QString>("path"); // relative to the temporary folder; "-" for empty
    QTest::addColumn<QString>("expectedPath");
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
    const auto resolve = [&](const QString &p) {
        return p == "-" ? QString() : p == "@" ? program : p.startsWith('/') ? root + p : p;
    };

    CCommonDialogs dialogs(program, '/');
    dialogs.Init(m_owner.get());
    dialogs.setPath(resolve(path));
    dialogs.setFileName("keep.txt");
    dialogs.setFileTitle("keep");

    QString seenTitle, seenFolder;
    QStringList seenFilters;
    answerNextDialog([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        seenTitle = dialog->windowTitle();
        seenFolder = dialog->directory().absolutePath();
        seenFilters = shownFilters(*dialog);
        dialog->reject();
    });
    QVERIFY(!dialogs.ShowSave());
    QCOMPARE(dialogs.Path(), resolve(expectedPath));
    QCOMPARE(seenFolder, QDir::cleanPath(resolve(expectedPath)));
    QCOMPARE(seenTitle, "Save");
    QCOMPARE(seenFilters, QStringList{"*.* (*)"});
    QCOMPARE(dialogs.FileName(), "keep.txt");
    QCOMPARE(dialogs.FileTitle(), "keep");

    // Confirming writes the chosen file back.
    answerNextDialog([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        chooseInFileDialog(dialog, dialog->directory().absolutePath() + "/new.txt");
    });
    QVERIFY(dialogs.ShowSave());
    const QString folder = QDir::cleanPath(resolve(expectedPath));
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

    QString seenTitle;
    answerNextDialog([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        seenTitle = dialog->windowTitle();
        chooseInFileDialog(dialog, chosen, true);
    });
    QVERIFY(dialogs.ShowFolder());
    QCOMPARE(seenTitle, QStringLiteral("选择一个文件夹:"));
    QCOMPARE(dialogs.Path(), chosen);
    QCOMPARE(dialogs.FileName(), QString());
    QCOMPARE(dialogs.FileTitle(), QString());

    answerNextDialog([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    QVERIFY(!dialogs.ShowFolder());
    QCOMPARE(dialogs.Path(), chosen);
}

void tst_CCommonDialogs::showColorWritesBackOnConfirm()
{
    CCommonDialogs dialogs(m_dir->path(), '/');
    dialogs.Init(m_owner.get());
    dialogs.setColor(0x000000ff); // red, in 0x00BBGGRR

    QColor initial;
    answerNextDialog([&](QWidget *modal) {
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        initial = dialog->currentColor();
        dialog->setCurrentColor(QColor(0, 128, 255));
        dialog->reject();
    });
    QVERIFY(!dialogs.ShowColor(false));
    QCOMPARE(initial, QColor(Qt::red));
    QCOMPARE(dialogs.Color(), 0x000000ffu);

    answerNextDialog([](QWidget *modal) {
        auto *dialog = qobject_cast<QColorDialog *>(modal);
        dialog->setCurrentColor(QColor(0, 128, 255));
        dialog->accept();
    });
    QVERIFY(dialogs.ShowColor(true));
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
    if (family.isEmpty())
        QSKIP("no font family with a bold face");

    answerNextDialog([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFontDialog *>(modal);
        QFont font(family, 14);
        font.setBold(true);
        dialog->setCurrentFont(font);
        dialog->reject();
    });
    QVERIFY(!dialogs.ShowFont());
    QCOMPARE(dialogs.FontName(), QString());
    QCOMPARE(dialogs.FontSize(), 0);

    answerNextDialog([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFontDialog *>(modal);
        QFont font(family, 14);
        font.setBold(true);
        // The face as the user picks it in the list: by its name, which a translated dialog
        // would not find from the weight alone.
        font.setStyleName("Bold");
        dialog->setCurrentFont(font);
        dialog->accept();
    });
    QVERIFY(dialogs.ShowFont());
    QCOMPARE(dialogs.FontName(), family);
    QCOMPARE(dialogs.FontSize(), 14);
    QVERIFY(dialogs.FontBold());
    QVERIFY(!dialogs.FontItalic());
    QVERIFY(dialogs.FontUnderline()); // never written back
}

QTEST_MAIN(tst_CCommonDialogs)
#include "tst_ccommondialogs.moc"
