/*
 * Gives the window its look from compiled-in resources: the application style sheet, the window
 * and tool-bar icons, the frame-button pictures and a pointer cursor, all drawn from SVG art. Each
 * function that reads resources first calls loadArt, which registers the resources once per
 * process, so any of them may be called first.
 */
#include "skin.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QWidget>

// The art lives in a static library, whose resource registration the linker would otherwise drop.
static void loadArt()
{
    // A function-local static runs its initialiser once, thread-safely, so Q_INIT_RESOURCE is
    // called only on first use.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {

QPixmap renderSvg(const QString &resource, QSize size)
{
    loadArt();
    QSvgRenderer renderer(resource);
    // Missing or unparsable art gives a null pixmap, which LinkCursor checks for.
    if (!renderer.isValid())
        return {};
    if (size.isEmpty())
        size = renderer.defaultSize();
    // Rendered at the screen's pixel density so the art stays sharp on scaled displays.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    // The pixmap holds size times ratio device pixels but reports size in logical pixels: 24x24 at
    // ratio 2 is 48x48 pixels drawn into a 24x24 rectangle.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // Filled transparent because a new QPixmap's contents are undefined.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QString frameResource(FrameButton button, bool lit)
{
    QString name;
    switch (button) {
    case FrameButton::Help:
        name = QStringLiteral("help");
        break;
    case FrameButton::Minimise:
        name = QStringLiteral("min");
        break;
    case FrameButton::Exit:
        name = QStringLiteral("exit");
        break;
    }
    // A lit Help button gives :/art/frame_help_lit.svg, and a quiet Exit button gives
    // :/art/frame_exit.svg.
    return QStringLiteral(":/art/frame_%1%2.svg").arg(name, lit ? QStringLiteral("_lit") : "");
}

} // namespace

void AttachSkin(QWidget *window)
{
    loadArt();
    QFile sheet(QStringLiteral(":/style.qss"));
    // If the sheet cannot be opened, the application keeps Qt's default style without any error.
    if (sheet.open(QIODevice::ReadOnly | QIODevice::Text))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    if (window)
        window->setWindowIcon(ToolBarIcon(0));
}

void MakeFrameless(QWidget *window)
{
    if (window)
        window->setWindowFlag(Qt::FramelessWindowHint, true);
}

void AdjustTranslucency(QWidget *window, int alpha)
{
    // Alpha is clamped to 0..255 and scaled to 0..1 opacity: 128 gives about 0.5, and 300 gives 1.
    if (window)
        window->setWindowOpacity(qBound(0, alpha, 255) / 255.0);
}

QIcon ToolBarIcon(int index)
{
    static const char *const art[]
        = {"tool_addfile", "tool_addfolder", "tool_remove", nullptr, "tool_notify", "tool_exit"};
    // Slot 3 is nullptr, so it, negative indices and 6 or more all give a null icon.
    if (index < 0 || index >= int(std::size(art)) || !art[index])
        return {};
    const QString resource = QStringLiteral(":/art/%1.svg").arg(QLatin1String(art[index]));
    QIcon icon;
    // Each size is rendered from the vector art separately, so the icon stays sharp at whichever
    // size Qt picks.
    for (const int side : {16, 24, 32, 48})
        icon.addPixmap(renderSvg(resource, QSize(side, side)));
    return icon;
}

QPixmap FrameImage(FrameButton button, bool lit, QSize size)
{
    return renderSvg(frameResource(button, lit), size);
}

QCursor LinkCursor()
{
    const QPixmap pointer = renderSvg(QStringLiteral(":/art/pointer.svg"), QSize(32, 32));
    if (pointer.isNull())
        return QCursor(Qt::PointingHandCursor);
    // The hot spot is the arrow's tip.
    return QCursor(pointer, 3, 2);
}
