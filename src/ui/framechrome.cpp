/*
 * Finds the frame labels by object name, gives twins without a picture a drawn lit one, and
 * installs itself as event filter on the window and on its background containers, frame images and
 * lblFeed. The filter sorts each mouse event by the widget under the pointer. A left press on
 * background arms a drag, which later held moves turn into a window move, while plain moves and
 * enters light or blank the frame controls. It never consumes an event.
 */
#include "framechrome.h"

#include "ui/skin.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

struct FrameImageNames {
    const char *image;
    const char *twin;
    const char *tooltip;
};

// The index i of this table is also passed as FrameButton(i) to FrameImage, so the entry order
// picks which lit picture is drawn.
const FrameImageNames frameImages[] = {
    {"imgHelp", "imgHelpLight", QT_TRANSLATE_NOOP("FrameChrome", "Help & Tutorial")},
    {"imgMin", "imgMinLight", QT_TRANSLATE_NOOP("FrameChrome", "Minimize Window")},
    {"imgExit", "imgExitLight", QT_TRANSLATE_NOOP("FrameChrome", "Exit")},
};

} // namespace

FrameChrome::FrameChrome(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // Three entries, the length of frameImages and of both label arrays; a label the window lacks
    // stays null, and each later use checks for that.
    for (int i = 0; i < 3; ++i) {
        m_images[i] = window->findChild<QLabel *>(QLatin1String(frameImages[i].image));
        m_twins[i] = window->findChild<QLabel *>(QLatin1String(frameImages[i].twin));
        // The twin only stores the lit picture; it is never shown itself.
        if (m_twins[i])
            m_twins[i]->hide();
        if (m_images[i] && m_twins[i] && m_twins[i]->pixmap().isNull()) {
            // A window that brings no lit pictures of its own gets ours.
            const QSize size = m_images[i]->size();
            // Only sizes from 12 to 64 pixels on each side are passed on, otherwise an empty QSize
            // goes to FrameImage; a 22x22 image, for example, asks for a 22x22 lit picture.
            const bool usable = size.width() >= 12 && size.width() <= 64 && size.height() >= 12
                && size.height() <= 64;
            m_twins[i]->setPixmap(
                FrameImage(static_cast<FrameButton>(i), true, usable ? size : QSize()));
        }
        if (m_images[i]) {
            m_images[i]->setAlignment(Qt::AlignCenter);
            m_images[i]->setToolTip(tr(frameImages[i].tooltip));
            m_images[i]->setCursor(LinkCursor());
            // Blank at rest; the lit picture is set only while the pointer is over the image.
            m_images[i]->clear();
        }
    }
    m_feed = window->findChild<QLabel *>(QStringLiteral("lblFeed"));
    if (m_feed) {
        m_feed->setToolTip(tr("Send us your suggestion or question"));
        m_feed->setCursor(LinkCursor());
    }
    if (auto *web = window->findChild<QLabel *>(QStringLiteral("lblWeb")))
        web->setCursor(LinkCursor());

    watch(window);
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *child : children) {
        // Only children that exist now are watched, and of those only background containers, the
        // frame images and lblFeed.
        if (isBackground(child) || child == m_feed
            || std::find(std::begin(m_images), std::end(m_images), child) != std::end(m_images))
            watch(child);
    }
}

void FrameChrome::watch(QWidget *widget)
{
    // Hover must be seen without a button held.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

bool FrameChrome::isBackground(const QWidget *widget) const
{
    // Plain containers (a central widget, a layout holder) are part of the form's background, but
    // not those inside a control, such as a list's viewport.
    if (widget == m_window)
        return true;
    // The recursion climbs the parents: a widget is background only when it is a plain QWidget,
    // not a subclass, and so is every ancestor up to the window. A plain QWidget inside a
    // QTreeView fails at the view.
    return widget->metaObject() == &QWidget::staticMetaObject && widget->parentWidget()
        && isBackground(widget->parentWidget());
}

FrameChrome::Zone FrameChrome::zoneAt(const QPoint &globalPos, QLabel **image) const
{
    // childAt gives the deepest child under the point, so a label inside a plain container is
    // found as the label, not the container.
    QWidget *under = m_window->childAt(m_window->mapFromGlobal(globalPos));
    if (!under || isBackground(under))
        return Zone::Background;
    for (const auto &candidate : m_images) {
        if (candidate && under == candidate) {
            *image = candidate;
            return Zone::Image;
        }
    }
    if (m_feed && under == m_feed)
        return Zone::Feed;
    return Zone::Other;
}

void FrameChrome::pointerOverImage(QLabel *image)
{
    for (int i = 0; i < 3; ++i) {
        if (image && m_images[i] == image && m_twins[i])
            image->setPixmap(m_twins[i]->pixmap());
    }
}

void FrameChrome::pointerOverFeed()
{
    if (!m_feed)
        return;
    QFont font = m_feed->font();
    font.setBold(true);
    m_feed->setFont(font);
}

void FrameChrome::pointerOverBackground()
{
    for (const auto &image : m_images) {
        if (image)
            image->clear();
    }
    if (m_feed) {
        QFont font = m_feed->font();
        font.setBold(false);
        m_feed->setFont(font);
    }
}

void FrameChrome::blankAfterAction(QLabel *image)
{
    if (image)
        image->clear();
}

void FrameChrome::dragTo(const QPoint &globalPos)
{
    if (!m_dragging) {
        m_dragging = true;
        emit dragStarted();
        // The window system moves the window itself where it can (X11, Wayland, Windows).
        QWindow *handle = m_window->window()->windowHandle();
        // startSystemMove returns false where the platform cannot move the window itself; dragTo
        // then moves it by hand on every move.
        m_systemMove = handle && handle->startSystemMove();
    }
    if (!m_systemMove)
        m_window->window()->move(m_pressWindowPos + globalPos - m_pressGlobal);
}

bool FrameChrome::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        QLabel *image = nullptr;
        const QPoint global = mouse->globalPosition().toPoint();
        // A left press on background records where the pointer and the window were; m_dragging is
        // reset so that the next held move starts a fresh drag.
        if (mouse->button() == Qt::LeftButton && zoneAt(global, &image) == Zone::Background) {
            m_dragArmed = true;
            m_dragging = false;
            m_pressGlobal = global;
            m_pressWindowPos = m_window->window()->pos();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        m_dragArmed = false;
        m_dragging = false;
        break;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        // While the left button is held after an armed press, moves only drag and change no
        // lighting.
        if (m_dragArmed && (mouse->buttons() & Qt::LeftButton)) {
            dragTo(global);
            break;
        }
        QLabel *image = nullptr;
        switch (zoneAt(global, &image)) {
        case Zone::Background:
            pointerOverBackground();
            break;
        case Zone::Image:
            pointerOverImage(image);
            break;
        case Zone::Feed:
            pointerOverFeed();
            break;
        case Zone::Other:
            break;
        }
        break;
    }
    case QEvent::Enter: {
        // Entering a frame control counts as moving over it, even where no move follows.
        QLabel *image = nullptr;
        const auto *enter = static_cast<QEnterEvent *>(event);
        const Zone zone = zoneAt(enter->globalPosition().toPoint(), &image);
        if (zone == Zone::Image)
            pointerOverImage(image);
        else if (zone == Zone::Feed)
            pointerOverFeed();
        break;
    }
    default:
        break;
    }
    return false;
}
