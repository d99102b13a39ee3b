/*
 * Checks FrameChrome, the part that lights frame images under the pointer and drags a frameless
 * window. It first does this on ChromeWindow, then on the two dialogs and the main form. The tests
 * cover the resting state, which images stay lit along a pointer path, which presses move the
 * window, and what the main form's frame images do when clicked. Every test shows its window and
 * waits for it to be exposed before sending synthetic mouse events. The data rows name targets as
 * strings, and ChromeWindow::centreOf turns each name into a point inside the window.
 */
#include "settings/settingsstore.h"
#include "ui/framechrome.h"
#include "ui/frmoptions.h"
#include "ui/frmsuggest.h"
#include "ui/skin.h"
#include "windowfixture.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A window laid out like the main window's frame: three frame images with hidden lit twins, the
// feedback and product links, and one ordinary control, placed on a plain background.
class ChromeWindow : public QWidget {
public:
    ChromeWindow()
    {
        // The fixed size holds every child placed below, so each point centreOf returns lies
        // inside the window. The images span x 300 to 384, and the bottom links end at y 280.
        resize(400, 300);
        // These object names, and the same names with "Light" appended, are the ones label() looks
        // up later. Each twin copies its image's geometry, so both occupy the same spot.
        const char *names[] = {"imgHelp", "imgMin", "imgExit"};
        for (int i = 0; i < 3; ++i) {
            auto *image = new QLabel(this);
            image->setObjectName(QLatin1String(names[i]));
            image->setGeometry(300 + i * 30, 6, 24, 24);
            auto *twin = new QLabel(this);
            twin->setObjectName(QLatin1String(names[i]) + QLatin1String("Light"));
            twin->setGeometry(image->geometry());
        }
        feed = new QLabel(QStringLiteral("意见反馈"), this);
        feed->setObjectName(QStringLiteral("lblFeed"));
        feed->setGeometry(20, 260, 80, 20);
        web = new QLabel(QStringLiteral("VelkarinV9.8"), this);
        web->setObjectName(QStringLiteral("lblWeb"));
        web->setGeometry(280, 260, 100, 20);
        button = new QPushButton(QStringLiteral("浏览"), this);
        button->setGeometry(150, 120, 80, 30);
        list = new QListWidget(this);
        list->addItems({QStringLiteral("a.flv"), QStringLiteral("b.flv")});
        list->setGeometry(20, 150, 110, 80);
        // Built last, once every named label and control already exists in the window.
        chrome = new FrameChrome(this);
    }

    // findChild gives nullptr when no QLabel has that name. centreOf dereferences the result, so a
    // mistyped target in a data row crashes the test rather than failing it.
    QLabel *label(const QString &name) const { return findChild<QLabel *>(name); }
    // Maps a data-row name to a window point. (60, 80) lies on no child: the images sit at y 6 to
    // 30, the button at x 150 to 230, the list at x 20 to 130 and y 150 to 230, and the links at y
    // 260 and below. Pressing or hovering there counts as bare background.
    QPoint centreOf(const QString &target) const
    {
        if (target == QLatin1String("background"))
            return QPoint(60, 80);
        if (target == QLatin1String("button"))
            return button->geometry().center();
        if (target == QLatin1String("list"))
            return list->geometry().center();
        return label(target)->geometry().center();
    }

    // Kept as direct pointers for geometry lookups. The window owns all of them as their Qt
    // parent.
    QLabel *feed;
    QLabel *web;
    QPushButton *button;
    QListWidget *list;
    FrameChrome *chrome;
};

class TestFrameChrome : public QObject {
    Q_OBJECT

private slots:
    void restState();
    void hover_data();
    void hover();
    void drag_data();
    void drag();
    void dialogsDragByBackground_data();
    void dialogsDragByBackground();
    void mainWindow();
};

// Before the pointer has moved, each frame image shows no pixmap, and its hidden twin already
// holds the lit pixmap. The images and both links carry a custom bitmap cursor, and the feedback
// link is not bold.
void TestFrameChrome::restState()
{
    ChromeWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char *name : {"imgHelp", "imgMin", "imgExit"}) {
        QLabel *image = window.label(QLatin1String(name));
        QVERIFY2(image->pixmap().isNull(), name);
        QLabel *twin = window.label(QLatin1String(name) + QLatin1String("Light"));
        QVERIFY2(!twin->isVisible() && !twin->pixmap().isNull(), name);
        QCOMPARE(image->cursor().shape(), Qt::BitmapCursor);
    }
    QCOMPARE(window.feed->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(window.web->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(window.label("imgHelp")->toolTip(), QStringLiteral("Help & Tutorial"));
    QCOMPARE(window.label("imgMin")->toolTip(), QStringLiteral("Minimize Window"));
    QCOMPARE(window.label("imgExit")->toolTip(), QStringLiteral("Exit"));
    QCOMPARE(window.feed->toolTip(), QStringLiteral("Send us your suggestion or question"));
    QVERIFY(!window.feed->font().bold());
}

// path is the sequence of targets the pointer visits in order. lit names the images whose shown
// pixmap must equal their twin's. feedBold is the feedback link's expected weight. The rows show
// that only bare background blanks the images: moving from one image onto another, or onto the
// link, the button or the list, leaves earlier images lit.
void TestFrameChrome::hover_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("lit");
    QTest::addColumn<bool>("feedBold");

    QTest::newRow("help lights") << QStringList{"imgHelp"} << QStringList{"imgHelp"} << false;
    QTest::newRow("help straight onto exit")
        << QStringList{"imgHelp", "imgExit"} << QStringList{"imgHelp", "imgExit"} << false;
    QTest::newRow("background blanks all")
        << QStringList{"imgHelp", "imgMin", "imgExit", "background"} << QStringList{} << false;
    QTest::newRow("feed bold") << QStringList{"lblFeed"} << QStringList{} << true;
    QTest::newRow("image then feed keeps image lit")
        << QStringList{"imgMin", "lblFeed"} << QStringList{"imgMin"} << true;
    QTest::newRow("background resets feed")
        << QStringList{"lblFeed", "imgExit", "background"} << QStringList{} << false;
    QTest::newRow("another control is not background")
        << QStringList{"imgHelp", "lblFeed", "button"} << QStringList{"imgHelp"} << true;
    QTest::newRow("a list is not background")
        << QStringList{"imgExit", "list"} << QStringList{"imgExit"} << false;
    QTest::newRow("relit after blanking")
        << QStringList{"imgExit", "background", "imgMin"} << QStringList{"imgMin"} << false;
}

// Each step is a single mouseMove to the target's centre, with no intermediate points, so the
// pointer jumps between targets exactly as the row lists them.
void TestFrameChrome::hover()
{
    QFETCH(QStringList, path);
    QFETCH(QStringList, lit);
    QFETCH(bool, feedBold);

    ChromeWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const QString &target : path)
        QTest::mouseMove(&window, window.centreOf(target));

    for (const QString &name : QStringList{"imgHelp", "imgMin", "imgExit"}) {
        const QPixmap shown = window.label(name)->pixmap();
        if (lit.contains(name)) {
            // QPixmap has no content comparison, so both sides are turned into QImage and compared
            // pixel by pixel.
            const QImage expected = window.label(name + "Light")->pixmap().toImage();
            QVERIFY2(!shown.isNull() && shown.toImage() == expected, qPrintable(name));
        } else {
            QVERIFY2(shown.isNull(), qPrintable(name));
        }
    }
    QCOMPARE(window.feed->font().bold(), feedBold);
}

// Only a press on bare background starts a drag. Presses on a frame image, a link, a button or a
// list leave the window where it was.
void TestFrameChrome::drag_data()
{
    QTest::addColumn<QString>("pressOn");
    QTest::addColumn<bool>("moves");

    QTest::newRow("background") << "background" << true;
    QTest::newRow("frame image") << "imgHelp" << false;
    QTest::newRow("feedback link") << "lblFeed" << false;
    QTest::newRow("button") << "button" << false;
    QTest::newRow("list") << "list" << false;
}

// The window is moved to a known place first, so a drag can be checked as an exact offset from its
// starting position.
void TestFrameChrome::drag()
{
    QFETCH(QString, pressOn);
    QFETCH(bool, moves);

    ChromeWindow window;
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy started(window.chrome, &FrameChrome::dragStarted);
    const QPoint before = window.pos();
    const QPoint press = window.centreOf(pressOn);

    // Press, then move by (30, 20), then release. A dragging window must end up offset by exactly
    // that vector.
    QTest::mousePress(&window, Qt::LeftButton, {}, press);
    QTest::mouseMove(&window, press + QPoint(30, 20));
    QTest::mouseRelease(&window, Qt::LeftButton, {}, press + QPoint(30, 20));

    // dragStarted must fire once for a background press and never otherwise, independent of how
    // the move itself is carried out.
    QCOMPARE(started.count(), moves ? 1 : 0);
    // Where the window system cannot move the window itself, the drag moves it by hand.
    QCOMPARE(window.pos(), moves ? before + QPoint(30, 20) : before);
}

// A null QPoint in press means the press lands on the dialog's first push button. (4, 4) is a
// point near the corner that the rows treat as the dialog's background.
void TestFrameChrome::dialogsDragByBackground_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<bool>("moves");

    QTest::newRow("options background") << "frmOptions" << QPoint(4, 4) << true;
    QTest::newRow("options button") << "frmOptions" << QPoint() << false;
    QTest::newRow("feedback background") << "frmSuggest" << QPoint(4, 4) << true;
    QTest::newRow("feedback button") << "frmSuggest" << QPoint() << false;
}

// Runs the same drag rule on the options and feedback dialogs. A drag of (-25, 40) must move the
// dialog by that vector only for a background press.
void TestFrameChrome::dialogsDragByBackground()
{
    QFETCH(QString, dialog);
    QFETCH(QPoint, press);
    QFETCH(bool, moves);

    QTemporaryDir folder;
    // frmOptions needs a SettingsStore, which is rooted in a temporary folder so no real settings
    // are touched.
    SettingsStore store(Layout::posix(folder.path(), {}));
    // Held as a QDialog so both dialog types go through the same show, press and check steps.
    std::unique_ptr<QDialog> form;
    if (dialog == "frmOptions")
        form = std::make_unique<frmOptions>(store);
    else
        form = std::make_unique<frmSuggest>();
    form->move(120, 90);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    if (press.isNull()) {
        // The button is the first QPushButton in findChildren order. Its centre is mapped into
        // dialog coordinates because the mouse events are sent to the dialog itself.
        auto *button = form->findChildren<QPushButton *>().constFirst();
        press = button->mapTo(form.get(), button->rect().center());
    }
    const QPoint before = form->pos();
    QTest::mousePress(form.get(), Qt::LeftButton, {}, press);
    QTest::mouseMove(form.get(), press + QPoint(-25, 40));
    QTest::mouseRelease(form.get(), Qt::LeftButton, {}, press + QPoint(-25, 40));
    QCOMPARE(form->pos(), moves ? before + QPoint(-25, 40) : before);
}

// Runs the same frame behaviour on the real main form. The form is frameless with an opacity of
// 220 out of 255. Moving from help straight to exit leaves both lit. Clicking help or minimise
// blanks only that image. Clicking the feedback link opens a modal frmSuggest parented to the main
// form.
void TestFrameChrome::mainWindow()
{
    ProgramFolder folder;
    frmMain window(folder.home);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    // The opacity is a double, so it is scaled back to 0 to 255 and rounded before comparing,
    // rather than being compared as a fraction.
    QCOMPARE(qRound(window.windowOpacity() * 255), 220);
    auto *help = window.findChild<QLabel *>("imgHelp");
    auto *minimise = window.findChild<QLabel *>("imgMin");
    auto *exit = window.findChild<QLabel *>("imgExit");

    QTest::mouseMove(&window, help->geometry().center());
    QTest::mouseMove(&window, exit->geometry().center());
    QVERIFY(!help->pixmap().isNull() && !exit->pixmap().isNull());

    // Help (its page missing here) and minimise blank their own image after acting.
    QTest::mouseMove(&window, help->geometry().center());
    // The click blanks help's own image, while exit, lit by the earlier move, keeps its pixmap.
    QTest::mouseClick(help, Qt::LeftButton);
    QVERIFY(help->pixmap().isNull());
    QVERIFY(!exit->pixmap().isNull());
    QTest::mouseMove(&window, minimise->geometry().center());
    QVERIFY(!minimise->pixmap().isNull());
    QTest::mouseClick(minimise, Qt::LeftButton);
    // QTRY_VERIFY polls because the minimised state may only arrive after the window system
    // processes the request.
    QTRY_VERIFY(window.windowState() & Qt::WindowMinimized);
    QVERIFY(minimise->pixmap().isNull());

    // The form is restored so that the following click on the feedback link reaches a visible
    // window.
    window.showNormal();
    QTest::mouseClick(window.findChild<QLabel *>("lblFeed"), Qt::LeftButton);
    // The suggestion dialog is opened as a modal child. QTRY_VERIFY waits until it becomes the
    // active modal widget.
    QTRY_VERIFY(qobject_cast<frmSuggest *>(QApplication::activeModalWidget()));
    QCOMPARE(QApplication::activeModalWidget()->parentWidget(), &window);
}

QTEST_MAIN(TestFrameChrome)
#include "tst_framechrome.moc"
