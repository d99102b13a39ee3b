// Figures for the conversion engine: per-file batch overhead, progress parsing throughput and
// queue operations. Prints figures and goals; it asserts nothing.
#include "convert/batchengine.h"
#include "convert/progress.h"
#include "filelist/filelist.h"
#include "process/dosoutputs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int BatchFiles = 200;

// 200 direct starts of the fake encoder, one after another, each awaited through the event loop.
double directStartsMs()
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    for (int i = 0; i < BatchFiles; ++i) {
        QEventLoop loop; // a benchmark harness may wait; the product never does
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        process.start(VELKARIN_FAKE_ENCODER, {});
        loop.exec();
    }
    return timer.nsecsElapsed() / 1e6;
}

double engineBatchMs()
{
    QTemporaryDir home;
    QDir(home.path()).mkpath("data");
    QDir(home.path()).mkpath("work"); // the engine starts only with its work folder in place
    QFile::link(VELKARIN_FAKE_ENCODER, home.filePath("data/coder"));
    FileList queue;
    BatchEngine engine(queue);
    engine.setLayout(Layout::posix(home.path(), home.filePath("work")));
    ConversionSettings settings;
    settings.selectFormat(OutputFormat::Mp3);
    settings.outputFolder = home.filePath("out/");
    engine.setSettings(settings);
    for (int i = 0; i < BatchFiles; ++i)
        queue.AddPath(QStringLiteral("/in/clip%1.flv").arg(i));

    QEventLoop loop;
    QObject::connect(&engine, &BatchEngine::finished, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    if (!engine.Start())
        return qQNaN(); // no batch to wait for
    loop.exec();
    return timer.nsecsElapsed() / 1e6;
}

QString recorded(const char *name)
{
    QFile file(QStringLiteral(VELKARIN_SOURCE_DIR "/tests/data/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// Runs a parser over 64 MB of recorded output cut into 1024-character chunks; MB/s.
template<typename Parser> double parseRate(const QString &sample, Parser parse)
{
    constexpr qsizetype Target = 64 * 1024 * 1024;
    QString text;
    text.reserve(Target + sample.size());
    while (text.size() < Target)
        text += sample;
    QElapsedTimer timer;
    timer.start();
    ProgressState state;
    qsizetype shown = 0;
    for (qsizetype at = 0; at < text.size(); at += 1024) {
        const ProgressUpdate update = parse(QStringView(text).mid(at, 1024), state);
        state = update.state;
        shown += update.display.has_value();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("    (%lld displays)\n", static_cast<long long>(shown));
    return text.size() / (1024.0 * 1024.0) / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    const double direct = directStartsMs();
    const double batch = engineBatchMs();
    std::printf("batch overhead: %d files, engine %.1f ms, direct starts %.1f ms, "
                "overhead %.2f ms per file (goal <= 5 ms)\n",
                BatchFiles, batch, direct, (batch - direct) / BatchFiles);

    std::printf("progress parsing, stage one (conv output):\n");
    const double one = parseRate(recorded("conv-output.txt"), ParseStageOneChunk);
    std::printf("  %.0f MB/s (goal >= 200 MB/s)\n", one);
    std::printf("progress parsing, stage two (coder output):\n");
    const double two
        = parseRate(recorded("coder-output.txt"), [](QStringView chunk, ProgressState s) {
              s.durationSeconds = 0; // keep the length search busy too
              return ParseStageTwoChunk(chunk, s);
          });
    std::printf("  %.0f MB/s (goal >= 200 MB/s)\n", two);

    FileList queue;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 100000; ++i)
        queue.AddPath(QStringLiteral("/videos/folder/clip%1.flv").arg(i));
    const double addMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    queue.RemoveAll();
    const double removeMs = timer.nsecsElapsed() / 1e6;
    std::printf("queue: 100000 AddPath %.1f ms, RemoveAll %.1f ms (goal <= 500 ms each)\n", addMs,
                removeMs);
    return 0;
}
