#include "app/language.h"
#include "filelist/filelist.h"
#include "ui/frmmain.h"
#include "ui/frmsuggest.h"

#include "dialoganswer.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QTest>
#include <QTreeView>

namespace {

// The window's controls in the order Tab visits them.
const QStringList tabOrder{
    "CmdToolsBar0", "CmdToolsBar1",  "CmdToolsBar2", "CmdToolsBar4",  "CmdToolsBar5", "LV",
    "cmbOF",        "cmdProfile",    "cmbS",         "cmbVB",         "cmbF",         "cmbR",
    "cmbBR",        "cmbChannel",    "cmbQ",         "txtPath",       "cmdBrowse",    "Command3",
    "cmdPause",     "cmdFinishStop", "cmdStop",      "cmbAfterBatch", "lblFeed",      "lblWeb",
    "imgHelp",      "imgMin",        "imgExit"};

bool hasHan(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.script() == QChar::Script_Han; });
}

bool isInteractive(QAccessible::Role role)
{
    static const QList<QAccessible::Role> roles{
        QAccessible::Button,         QAccessible::PushButton,   QAccessible::CheckBox,
        QAccessible::ComboBox,       QAccessible::EditableText, QAccessible::List,
        QAccessible::Tree,           QAccessible::Table,        QAccessible::RadioButton,
        QAccessible::SpinBox,        QAccessible::Link,         QAccessible::Slider,
        QAccessible::ButtonDropDown, QAccessible::ButtonMenu};
    return roles.contains(role);
}

// The visible interfaces of the tree under `root`.
void collect(QAccessibleInterface *root, QList<QAccessibleInterface *> &found)
{
    if (!root || root->state().invisible)
        return;
    found << root;
    for (int i = 0; i < root->childCount(); ++i)
        collect(root->child(i), found);
}

// The control that has the focus; an editable box's text field stands for its box.
QString focusName()
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return {};
    if (auto *box = qobject_cast<QComboBox *>(focused->parentWidget()))
        return box->objectName();
    return focused->objectName();
}

// Each box enabled, as the format that uses it enables it.
void enableParameterBoxes(QWidget &window)
{
    for (const char *name : {"cmbS", "cmbVB", "cmbF", "cmbR", "cmbBR", "cmbChannel"})
        window.findChild<QWidget *>(name)->setEnabled(true);
}

} // namespace

// What assistive technology and the keyboard get of the main window, in the desktop's language
// (ctest runs this on a Chinese desktop and on an English one): every control named and
// described, Tab through all of them, the images and links worked with Enter and Space, and the
// shortcuts of the commands.
class tst_Accessibility : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyControlIsNamed();
    void tabVisitsEveryControlOnce();
    void keysWorkImagesAndLinks_data();
    void keysWorkImagesAndLinks();
    void shortcuts_data();
    void shortcuts();

private:
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<frmMain> m_window;
};

void tst_Accessibility::init()
{
    m_folder = std::make_unique<ProgramFolder>();
    m_window = std::make_unique<frmMain>(m_folder->home);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void tst_Accessibility::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

void tst_Accessibility::everyControlIsNamed()
{
    const bool english = ChooseLanguage({}) == Language::English;
    m_window->fileList().AddPaths({"/v/a.flv", "/v/b.mp4"});
    enableParameterBoxes(*m_window);
    QList<QAccessibleInterface *> found;
    collect(QAccessible::queryAccessibleInterface(m_window.get()), found);

    QStringList controls;
    for (QAccessibleInterface *control : found) {
        if (!isInteractive(control->role()))
            continue;
        // On Linux a box's name is its value: the label beside it names it.
        QString name = control->text(QAccessible::Name);
        const auto labels = control->relations(QAccessible::Label);
        if (!labels.isEmpty())
            name = labels.constFirst().first->text(QAccessible::Name);
        const QString description = control->text(QAccessible::Description);
        QObject *object = control->object();
        const QString shown = object->objectName() + " " + QString::number(control->role()) + ": "
            + name + " / " + description;
        QVERIFY2(!name.isEmpty(), qPrintable(shown));
        if (!tabOrder.contains(object->objectName()))
            continue;
        controls << object->objectName();
        for (const QString &text : {name, description})
            QVERIFY2(!text.isEmpty() && english != hasHan(text), qPrintable(shown));
        QVERIFY2(control->state().focusable, qPrintable(shown));
    }
    // Each control once; the images and links read as buttons.
    controls.sort();
    QStringList expected = tabOrder;
    expected.sort();
    QCOMPARE(controls, expected);

    QAccessibleInterface *format
        = QAccessible::queryAccessibleInterface(m_window->findChild<QComboBox *>("cmbOF"));
    const auto labels = format->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.constFirst().first->text(QAccessible::Name),
             english ? "Output format" : QStringLiteral("输出格式"));
}

void tst_Accessibility::tabVisitsEveryControlOnce()
{
    // As during a batch, so that the batch's controls are in the walk too; the quality box as for a
    // profile, and every parameter box, as some format uses each (one the choice does not use is
    // disabled, out of the walk).
    for (const char *name : {"cmdPause", "cmdFinishStop", "cmdStop", "cmbQ"})
        m_window->findChild<QWidget *>(name)->setEnabled(true);
    enableParameterBoxes(*m_window);
    m_window->findChild<QWidget *>("CmdToolsBar0")->setFocus();
    QStringList visited{focusName()};
    for (qsizetype i = 0; i < tabOrder.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focusName();
    }
    QCOMPARE(visited, tabOrder + QStringList{tabOrder.constFirst()});

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focusName(), tabOrder.constLast());
}

void tst_Accessibility::keysWorkImagesAndLinks_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key"); // 0: pressed through the accessibility interface
    QTest::addColumn<QString>("effect");
    QTest::newRow("help, Space") << "imgHelp" << int(Qt::Key_Space) << "help";
    QTest::newRow("help, pressed") << "imgHelp" << 0 << "help";
    QTest::newRow("minimise, Enter") << "imgMin" << int(Qt::Key_Return) << "minimised";
    QTest::newRow("exit, keypad Enter") << "imgExit" << int(Qt::Key_Enter) << "closed";
    QTest::newRow("feedback, Space") << "lblFeed" << int(Qt::Key_Space) << "feedback";
    QTest::newRow("web, Enter") << "lblWeb" << int(Qt::Key_Return) << "web";
    QTest::newRow("help, another key") << "imgHelp" << int(Qt::Key_A) << "";
}

void tst_Accessibility::keysWorkImagesAndLinks()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, effect);
    m_folder->write(m_window->helpPath(), "<html></html>");
    UrlRecorder files("file");
    UrlRecorder web("https");

    auto *label = m_window->findChild<QLabel *>(control);
    label->setFocus();
    QCOMPARE(QApplication::focusWidget(), label);
    if (key == 0) {
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(label);
        QVERIFY(button->actionInterface());
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    } else {
        QTest::keyClick(label, Qt::Key(key));
    }

    QCOMPARE(files.opened,
             effect == "help" ? QList<QUrl>{QUrl::fromLocalFile(m_window->helpPath())}
                              : QList<QUrl>{});
    QCOMPARE(web.opened,
             effect == "web" ? QList<QUrl>{QUrl(frmMain::webAddress())} : QList<QUrl>{});
    QCOMPARE(m_window->isMinimized(), effect == "minimised");
    QCOMPARE(!m_window->isVisible(), effect == "closed");
    auto *form = shownDialog<frmSuggest>(*m_window);
    QCOMPARE(form != nullptr, effect == "feedback");
    if (form)
        form->reject();
}

void tst_Accessibility::shortcuts_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("duringBatch");
    QTest::addColumn<QString>("effect");
    QTest::newRow("add file") << "Ctrl+O" << false << "file dialog";
    QTest::newRow("add folder") << "Ctrl+Shift+O" << false << "folder dialog";
    QTest::newRow("remove the selected file") << "Del" << false << "removed";
    QTest::newRow("start") << "F5" << false << "started";
    QTest::newRow("start, Ctrl+Return") << "Ctrl+Return" << false << "started";
    QTest::newRow("exit") << "Ctrl+Q" << false << "closed";
    QTest::newRow("stop") << "Esc" << true << "stopped";
    // While the batch runs the commands that change the queue or the settings wait.
    QTest::newRow("no file added during a batch") << "Ctrl+O" << true << "started";
    QTest::newRow("no folder added during a batch") << "Ctrl+Shift+O" << true << "started";
    QTest::newRow("no file removed during a batch") << "Del" << true << "started";
    QTest::newRow("no exit by Ctrl+Q during a batch") << "Ctrl+Q" << true << "started";
}

void tst_Accessibility::shortcuts()
{
    QFETCH(QString, keys);
    QFETCH(bool, duringBatch);
    QFETCH(QString, effect);
    FileList &list = m_window->fileList();
    list.AddPaths({"/v/a.flv", "/v/b.flv"});
    auto *LV = m_window->findChild<QTreeView *>("LV");
    LV->setCurrentIndex(LV->model()->index(1, 0));
    LV->setFocus();
    auto *start = m_window->findChild<QAbstractButton *>("Command3");
    if (duringBatch)
        start->click(); // the batch is armed; the controls are locked at once

    QTest::keySequence(m_window.get(), QKeySequence(keys));

    QFileDialog *dialog = shownDialog<QFileDialog>(*m_window);
    QCOMPARE(dialog && dialog->fileMode() != QFileDialog::Directory, effect == "file dialog");
    QCOMPARE(dialog && dialog->fileMode() == QFileDialog::Directory, effect == "folder dialog");
    if (dialog)
        dialog->reject();
    const QStringList remaining
        = effect == "removed" ? QStringList{"/v/a.flv"} : QStringList{"/v/a.flv", "/v/b.flv"};
    QCOMPARE(list.Paths(), remaining);
    QCOMPARE(!start->isEnabled(), effect == "started");
    QCOMPARE(!m_window->isVisible(), effect == "closed");
    QCOMPARE(QFile::exists(m_folder->setupPath()), effect == "closed");
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
