#include "adaptermain.h"

#include "platform/stopsignals.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

// A program killed outright takes its adapters with it: SIGTERM, which runs the usual stop
// (FFmpeg quits or is killed, the partial file goes).
void stopWithParent()
{
#ifdef Q_OS_LINUX
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        std::raise(SIGTERM);
#endif
}

} // namespace

int runAdapter(int argc, char *argv[], AdapterPlan (*plan)(const QStringList &),
               FfmpegJob::ProgressStyle style)
{
    QCoreApplication app(argc, argv);
    const QString toolName = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    // Write errors on stdout and stderr are handled (the run stops and cleans up) instead.
    IgnoreBrokenPipes();
    StopSignals signals_;
    stopWithParent();

    AdapterPlan adapterPlan = plan(app.arguments().mid(1));
    adapterPlan.threads = threadsFromSetting(qEnvironmentVariable("VELKARIN_FFMPEG_THREADS"));
    // Stage two reads an intermediate; what that cannot hold comes from the source.
    adapterPlan.sourcePath = qEnvironmentVariable("VELKARIN_SOURCE");
    if (qEnvironmentVariable("VELKARIN_INTERMEDIATE") == QLatin1String("1"))
        adapterPlan = asIntermediate(adapterPlan);
    if (!adapterPlan.isValid()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(toolName),
                     adapterPlan.error.toLocal8Bit().constData());
        return 2;
    }
    FfmpegJob job(toolName, adapterPlan, style);
    QObject::connect(&signals_, &StopSignals::stopRequested, &job, &FfmpegJob::stop);
    QObject::connect(&job, &FfmpegJob::finished, &app, &QCoreApplication::exit);
    job.start();
    return app.exec();
}
