// Window start to first paint: the main window built on a fresh program folder (defaults,
// setup.ini, options.ini) and shown, until its first paint event. Prints the median and the
// spread of several starts; it asserts nothing.
#include "ui/frmmain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Starts = 25;

// Ends the harness's wait at the window's first paint.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QEventLoop &loop)
        : m_loop(loop)
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_loop.quit();
        return false;
    }

private:
    QEventLoop &m_loop;
};

double startToPaintMs(const QString &home)
{
    QElapsedTimer timer;
    timer.start();
    frmMain window(home);
    QEventLoop loop; // a benchmark harness may wait; the product never does
    FirstPaint firstPaint(loop);
    window.installEventFilter(&firstPaint);
    window.show();
    loop.exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir root;
    const QString home = root.path() + QStringLiteral("/home");
    qputenv("VELKARIN_WORK_DIR", (root.path() + QStringLiteral("/work")).toLocal8Bit());
    QDir().mkpath(home);
    QFile setup(home + QStringLiteral("/setup.ini"));
    if (setup.open(QIODevice::WriteOnly))
        setup.write("\"9\"\r\n\"0\"\r\n\"1\"\r\n\"/tmp/out\"\r\n\"6\"\r\n");
    setup.close();

    startToPaintMs(home); // the first start loads fonts and styles once for the process
    std::vector<double> times;
    for (int i = 0; i < Starts; ++i)
        times.push_back(startToPaintMs(home));
    std::sort(times.begin(), times.end());
    std::printf("window start to first paint: median %.1f ms, min %.1f ms, max %.1f ms "
                "(%d starts after a warm-up)\n",
                times[times.size() / 2], times.front(), times.back(), Starts);
    return 0;
}
