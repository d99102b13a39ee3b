#include "app/language.h"
#include "convert/batchengine.h"
#include "filelist/filelist.h"
#include "settings/batchendactions.h"
#include "ui/frmmain.h"
#include "ui/frmoptions.h"
#include "ui/frmsuggest.h"

#include "dialoganswer.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

namespace {

bool hasHan(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.script() == QChar::Script_Han; });
}

QStringList actionTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QAction *action : widget.actions())
        texts << action->text() << action->toolTip();
    return texts;
}

QStringList modelTexts(const QAbstractItemView &view)
{
    QStringList texts;
    const QAbstractItemModel *model = view.model();
    if (!model)
        return texts;
    for (int column = 0; column < model->columnCount(view.rootIndex()); ++column) {
        texts << model->headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < model->rowCount(view.rootIndex()); ++row)
            texts << model->index(row, column, view.rootIndex()).data().toString();
    }
    return texts;
}

// Every text of a widget tree a user can see: captions, titles, tool tips, list items and
// headers, menus and their entries, message-box texts.
QStringList visibleTexts(const QWidget &root)
{
    QList<const QWidget *> widgets{&root};
    for (const QWidget *child : root.findChildren<QWidget *>())
        widgets << child;
    QStringList texts;
    for (const QWidget *widget : widgets) {
        texts << widget->windowTitle() << widget->toolTip() << actionTexts(*widget);
        if (auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
        else if (auto *edit = qobject_cast<const QLineEdit *>(widget))
            texts << edit->text() << edit->placeholderText();
        else if (auto *box = qobject_cast<const QComboBox *>(widget)) {
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
            texts << box->currentText();
        } else if (auto *view = qobject_cast<const QAbstractItemView *>(widget))
            texts << modelTexts(*view);
        else if (auto *menu = qobject_cast<const QMenu *>(widget))
            texts << menu->title();
        if (auto *box = qobject_cast<const QMessageBox *>(widget))
            texts << box->text() << box->informativeText();
    }
    texts.removeAll(QString());
    return texts;
}

} // namespace

// The window and its dialogs in the desktop's language. ctest runs this program on a Chinese
// desktop and on an English one: in English no text a user sees holds a Han character; in
// Chinese the texts are the ones written, and Qt's own buttons speak Chinese too.
class tst_Languages : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void mainWindow();
    void hintFitsItsText();
    void batchButtonsFitTheirTexts();
    void optionsDialog();
    void feedbackForm();
    void messageBoxes();
    void fileDialogs();
    void helpPage();

private:
    // In English: no Han character anywhere; in Chinese: the expected written text is there.
    void checkTexts(const QWidget &root, const QString &writtenChinese);

    bool m_english = false;
    std::unique_ptr<ProgramFolder> m_folder;
};

void tst_Languages::init()
{
    m_english = ChooseLanguage({}) == Language::English;
    m_folder = std::make_unique<ProgramFolder>();
}

void tst_Languages::cleanup()
{
    m_folder.reset();
}

void tst_Languages::checkTexts(const QWidget &root, const QString &writtenChinese)
{
    const QStringList texts = visibleTexts(root);
    QVERIFY(!texts.isEmpty());
    if (!m_english) {
        QVERIFY2(texts.contains(writtenChinese), qPrintable(texts.join(" | ")));
        return;
    }
    for (const QString &text : texts)
        QVERIFY2(!hasHan(text), qPrintable(root.objectName() + ": " + text));
}

void tst_Languages::mainWindow()
{
    const QString tree = m_folder->root.path() + "/tree";
    m_folder->write(tree + "/a.flv", "x");
    frmMain window(m_folder->home);
    window.show();
    window.fileList().AddPath(m_folder->root.path() + "/party.mp4");
    checkTexts(window, QStringLiteral("立刻开始转换！"));
    // Every format's presets, and the search hint while a folder is searched.
    for (int format = 0; format < 9; ++format) {
        window.findChild<QComboBox *>("cmbOF")->setCurrentIndex(format);
        checkTexts(window, QStringLiteral("输出格式"));
    }
    QSignalSpy searched(&window, &frmMain::folderAdded);
    window.AddFolder(tree);
    checkTexts(window, QStringLiteral("搜索文件..."));
    QVERIFY(searched.wait(20000));
    if (m_english)
        QCOMPARE(window.findChild<QAbstractButton *>("Command3")->text(), "Start converting!");
}

// The hint over the empty list shows the whole of each of its texts, over the middle of the
// list; the Chinese one keeps its box as it was drawn.
// The buttons beside Start show their whole caption in either language, Pause's both captions.
void tst_Languages::batchButtonsFitTheirTexts()
{
    frmMain window(m_folder->home);
    window.show();
    for (const char *name : {"cmdPause", "cmdFinishStop", "cmdStop"}) {
        auto *button = window.findChild<QPushButton *>(name);
        QStringList captions{button->text()};
        if (button->objectName() == "cmdPause")
            captions << QCoreApplication::translate("BatchControls", "继续");
        QStyleOptionButton option;
        option.initFrom(button);
        for (const QString &caption : captions) {
            option.text = caption;
            const QSize needed = button->style()->sizeFromContents(
                QStyle::CT_PushButton, &option, button->fontMetrics().size(0, caption), button);
            QVERIFY2(button->width() >= needed.width(),
                     qPrintable(QString("%1 \"%2\": %3 < %4")
                                    .arg(name, caption)
                                    .arg(button->width())
                                    .arg(needed.width())));
        }
    }
}

void tst_Languages::hintFitsItsText()
{
    m_folder->write(m_folder->root.path() + "/tree/a.flv", "x");
    frmMain window(m_folder->home);
    window.show();
    const auto *panel = window.findChild<QWidget *>("picText");
    const auto *label = window.findChild<QLabel *>("lblText");
    const auto *list = window.findChild<QAbstractItemView *>("LV");
    const QRect drawn(152, 208, 163, 21);
    const auto verifyFits = [&] {
        const QFontMetrics metrics(label->font());
        const QString shown = label->text() + ": " + QString::number(label->width());
        QVERIFY2(label->contentsRect().width() >= metrics.horizontalAdvance(label->text()),
                 qPrintable(shown));
        QVERIFY2(label->contentsRect().height() >= metrics.height(), qPrintable(shown));
        QVERIFY(panel->rect().contains(label->geometry()));
        QVERIFY(list->geometry().contains(panel->geometry()));
        QVERIFY(qAbs(panel->geometry().center().x() - drawn.center().x()) <= 1);
        if (!m_english)
            QCOMPARE(panel->geometry(), drawn);
    };
    verifyFits();
    if (QTest::currentTestFailed())
        return;
    QSignalSpy searched(&window, &frmMain::folderAdded);
    window.AddFolder(m_folder->root.path() + "/tree");
    QVERIFY(window.isSearching());
    QVERIFY(panel->isVisible());
    verifyFits();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(searched.wait(20000));
    window.fileList().RemoveAll();
    QVERIFY(panel->isVisible());
    verifyFits();
}

void tst_Languages::optionsDialog()
{
    frmMain window(m_folder->home);
    window.show();
    window.ToolCommand(2);
    auto *options = window.findChild<frmOptions *>();
    QVERIFY(options && options->isVisible());
    checkTexts(*options, QStringLiteral("转换完毕声音提示"));
    options->reject();
}

void tst_Languages::feedbackForm()
{
    // Nothing listens there: the request fails at once, and the form says so.
    qputenv("VELKARIN_FEEDBACK_URL", "http://127.0.0.1:9/suggest?name=");
    frmMain window(m_folder->home);
    window.show();
    QTest::mouseClick(window.findChild<QLabel *>("lblFeed"), Qt::LeftButton);
    auto *form = window.findChild<frmSuggest *>();
    QVERIFY(form && form->isVisible());
    checkTexts(*form, QStringLiteral("建议和意见"));

    // Each status line the form shows on its way to a sent message.
    const struct {
        const char *box;
        const char *text;
        const char *status;
    } steps[] = {{nullptr, nullptr, "您的姓名？"},
                 {"txtName", "Li", "您的Email？"},
                 {"txtEMail", "li@example.org", "您的意见？"},
                 {"txtComment", "fine", "正在发送..."}};
    auto *send = form->findChild<QAbstractButton *>("Command3");
    for (const auto &step : steps) {
        if (step.box)
            form->findChild<QLineEdit *>(step.box)->setText(step.text);
        QTest::mouseClick(send, Qt::LeftButton);
        checkTexts(*form, QString::fromUtf8(step.status));
    }
    QSignalSpy answered(form, &frmSuggest::replyFinished);
    QVERIFY(answered.wait(20000));
    // The reason is the network's own words, in Qt's translation where it has one.
    const QString status = form->findChild<QLabel *>("lblSending")->text();
    QVERIFY2(m_english || status.startsWith(QStringLiteral("发送失败：")), qPrintable(status));
    checkTexts(*form, status);
    form->reject();
    qunsetenv("VELKARIN_FEEDBACK_URL");
}

void tst_Languages::messageBoxes()
{
    frmMain window(m_folder->home);
    window.show();
    window.endActions().setPlaySound([] {});
    window.ShowAbout();
    window.imgStart_Click(); // nothing queued
    // A batch without encoders: the runner's failure and the list of failed files.
    window.fileList().AddPath(m_folder->root.path() + "/clip.flv");
    window.imgStart_Click();
    QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<QMessageBox *>().size() >= 3, 10000);

    const QList<QMessageBox *> boxes = window.findChildren<QMessageBox *>();
    for (const QMessageBox *box : boxes) {
        QString ok = box->button(QMessageBox::Ok)->text();
        if (m_english)
            QCOMPARE(ok.remove('&'), "OK");
        else
            QVERIFY2(hasHan(ok), qPrintable(ok)); // Qt's own translation
        checkTexts(*box, box->text());
    }
    if (!m_english)
        QVERIFY(std::any_of(boxes.cbegin(), boxes.cend(), [](const QMessageBox *box) {
            return box->text() == QStringLiteral("请先添加一个文件");
        }));
}

void tst_Languages::fileDialogs()
{
    frmMain window(m_folder->home);
    window.show();
    window.AddFileCommand();
    auto *dialog = shownDialog<QFileDialog>(window);
    QVERIFY(dialog);
    dialog->setDirectory(m_folder->home); // an empty folder: no file names in the walk
    checkTexts(*dialog, "Open Files");
    const QString open = dialog->labelText(QFileDialog::Accept);
    const QString cancel = dialog->labelText(QFileDialog::Reject);
    dialog->reject();
    if (m_english) {
        QCOMPARE(open, "&Open");
        QCOMPARE(cancel, "Cancel");
    } else {
        QVERIFY2(hasHan(open) && hasHan(cancel), qPrintable(open + " " + cancel));
    }

    window.ChooseOutputFolder();
    dialog = shownDialog<QFileDialog>(window);
    QVERIFY(dialog);
    checkTexts(*dialog, QStringLiteral("请选择一个文件夹:"));
    dialog->reject();
}

// The help image opens the page in the window's language; the build folder, a program folder,
// holds both pages.
void tst_Languages::helpPage()
{
    frmMain window(m_folder->home);
    const QString name = m_english ? "index.en.html" : "index.html";
    QCOMPARE(window.helpPath(), m_folder->home + "/help/" + name);
    QFile page(VELKARIN_BUILD_DIR "/help/" + name);
    QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(page.fileName()));
    const QString html = QString::fromUtf8(page.readAll());
    QVERIFY(html.contains(m_english ? "<html lang=\"en\">" : "<html lang=\"zh-CN\">"));
    QCOMPARE(
        hasHan(html.section("<main>", 1).section("</main>", 0, 0).section("<p>中文帮助", 0, 0)),
        !m_english);
}

QTEST_MAIN(tst_Languages)
#include "tst_languages.moc"
