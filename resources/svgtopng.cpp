// Renders an SVG file into a square PNG of the given size: svgtopng IN.svg OUT.png SIZE.
// The build uses it for the application icon's bitmap, so only the SVG is kept in the project.
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char **argv)
{
    // No GUI application: painting into an image needs no window system.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int size = args.value(3).toInt(&ok);
    QTextStream err(stderr);
    if (args.size() != 4 || !ok || size <= 0) {
        err << "usage: svgtopng IN.svg OUT.png SIZE\n";
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        err << "svgtopng: cannot read " << args.at(1) << '\n';
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    if (!image.save(args.at(2), "PNG")) {
        err << "svgtopng: cannot write " << args.at(2) << '\n';
        return 1;
    }
    return 0;
}
