// Figures for the console runner: how much reading and parsing a chatty encoder's output costs
// against the same encoder writing to /dev/null, and how soon after a child exits its run is
// declared over. Prints figures and goals; it asserts nothing.
#include "process/dosoutputs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 DrainBytes = 64LL * 1024 * 1024;
constexpr int Rounds = 5;
constexpr int LatencyRuns = 500;

Command fake(const QStringList &arguments)
{
    return {VELKARIN_FAKE_ENCODER, arguments, {}};
}

// Enough progress lines for the drain volume (every line has the same length).
QString lineCount()
{
    QProcess probe;
    probe.start(VELKARIN_FAKE_ENCODER, {"--flood-lines", "1000"});
    probe.waitForFinished();
    const qint64 perLine = probe.readAll().size() / 1000;
    return QString::number(DrainBytes / perLine);
}

double toNullMs(const QString &lines)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(VELKARIN_FAKE_ENCODER, {"--flood-lines", lines});
    process.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e6;
}

// The floor any reader of a pipe pays: the same child read through QProcess and thrown away,
// with the pipe as large as the runner makes it.
double discardedMs(const QString &lines)
{
    QProcess process;
    process.setChildProcessModifier([] { ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20); });
    QObject::connect(&process, &QProcess::readyRead, &process, [&process] { process.readAll(); });
    QEventLoop loop; // a benchmark harness may wait; the product never does
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    process.start(VELKARIN_FAKE_ENCODER, {"--flood-lines", lines});
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

// What a progress handler does with a chunk: find the percentages and the time fields, also a
// field that a chunk border cuts in two.
struct Scan
{
    qint64 characters = 0;
    qint64 percentages = 0;
    qint64 times = 0;
    char16_t tail[4] = {}; // the last characters of the previous chunk

    void parse(const QString &chunk)
    {
        characters += chunk.size();
        const QStringView view(chunk);
        for (qsizetype at = view.indexOf(u'('); at >= 0; at = view.indexOf(u'(', at + 1))
            ++percentages;
        for (qsizetype at = view.indexOf(u'='); at >= 0; at = view.indexOf(u'=', at + 1)) {
            if (fourBefore(view, at) == u"time")
                ++times;
        }
        const QString last = fourBefore(view, view.size());
        for (qsizetype i = 0; i < 4; ++i)
            tail[i] = last[i].unicode();
    }

    QString fourBefore(QStringView view, qsizetype at) const
    {
        if (at >= 4)
            return QString::fromRawData(view.data() + at - 4, 4);
        QString four(4, QChar());
        for (qsizetype i = 0; i < 4; ++i) {
            const qsizetype from = at - 4 + i;
            four[i] = from >= 0 ? view[from] : QChar(tail[4 + from]);
        }
        return four;
    }
};

double throughRunnerMs(const QString &lines, Scan &scan)
{
    DOSOutputs runner;
    QObject::connect(&runner, &DOSOutputs::ReceiveOutputs, &runner,
                     [&scan](const QString &chunk) { scan.parse(chunk); });
    QEventLoop loop; // a benchmark harness may wait; the product never does
    QObject::connect(&runner, &DOSOutputs::CommandOver, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    runner.ExecuteCommand(fake({"--flood-lines", lines}));
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

qint64 monotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Processor time, user and system, of this process (the runner and the parsing slot) or of its
// ended children.
double cpuMs(int who)
{
    rusage usage;
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Back-to-back runs of a child that prints its clock and exits; each CommandOver compares.
std::vector<double> exitToOverMs()
{
    std::vector<double> delays;
    DOSOutputs runner;
    QEventLoop loop;
    QObject::connect(&runner, &DOSOutputs::CommandOver, &loop, [&] {
        const qint64 now = monotonicNs();
        const QString output = runner.Outputs();
        const qsizetype at = output.lastIndexOf(QLatin1String("clock="));
        if (at >= 0)
            delays.push_back((now - output.mid(at + 6).trimmed().toLongLong()) / 1e6);
        if (static_cast<int>(delays.size()) < LatencyRuns && at >= 0)
            runner.ExecuteCommand();
        else
            loop.quit();
    });
    runner.setCommandLine(fake({"--clock"}));
    runner.ExecuteCommand();
    loop.exec();
    return delays;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    const QString lines = lineCount();
    double best = 1e300;
    double bestNull = 1e300;
    double bestCpu = 1e300;
    Scan scan;
    double bestChildNull = 1e300;
    double bestChild = 1e300;
    double bestDiscarded = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        double child = cpuMs(RUSAGE_CHILDREN);
        bestNull = std::min(bestNull, toNullMs(lines));
        bestChildNull = std::min(bestChildNull, cpuMs(RUSAGE_CHILDREN) - child);
        bestDiscarded = std::min(bestDiscarded, discardedMs(lines));
        scan = Scan();
        const double own = cpuMs(RUSAGE_SELF);
        child = cpuMs(RUSAGE_CHILDREN);
        best = std::min(best, throughRunnerMs(lines, scan));
        bestCpu = std::min(bestCpu, cpuMs(RUSAGE_SELF) - own);
        bestChild = std::min(bestChild, cpuMs(RUSAGE_CHILDREN) - child);
    }
    std::printf("drain: %s progress lines, %.1f MiB, %lld percentages, %lld time fields\n",
                qPrintable(lines), scan.characters / 1048576.0, scan.percentages, scan.times);
    std::printf("drain: to /dev/null %.1f ms, through DOSOutputs and a parsing slot %.1f ms "
                "(best of %d)\n",
                bestNull, best, Rounds);
    std::printf("drain: ratio %.2f (goal <= 1.10)\n", best / bestNull);
    std::printf("drain: a bare pipe, read and thrown away, %.1f ms: ratio %.2f to /dev/null; "
                "the runner %.2f to the bare pipe\n",
                bestDiscarded, bestDiscarded / bestNull, best / bestDiscarded);
    // The wall-clock ratio needs a free core for each side; the runner's own processor time
    // shows what it costs whatever else the machine is doing.
    std::printf("drain: processor time of the runner side %.1f ms (%.0f MiB/s); of the child "
                "%.1f ms into the pipe, %.1f ms to /dev/null\n",
                bestCpu, scan.characters / 1048576.0 / (bestCpu / 1e3), bestChild, bestChildNull);

    std::vector<double> delays = exitToOverMs();
    if (delays.empty()) {
        std::printf("latency: no run reported its clock\n");
        return 1;
    }
    double sum = 0;
    for (double delay : delays)
        sum += delay;
    std::sort(delays.begin(), delays.end());
    std::printf("latency: %zu runs, child exit to CommandOver mean %.3f ms, median %.3f ms, "
                "max %.3f ms (goal: mean <= 2 ms)\n",
                delays.size(), sum / delays.size(), delays[delays.size() / 2], delays.back());
    return 0;
}
