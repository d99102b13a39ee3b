#include "adaptermain.h"

#include "platform/adaptercontract.h"
#include "platform/parentwatch.h"
#include "platform/stopsignals.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

int runAdapter(int argc, char *argv[], AdapterPlan (*plan)(const QStringList &),
               FfmpegJob::ProgressStyle style)
{
    QCoreApplication app(argc, argv);
    const QString toolName = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    // Write errors on stdout and stderr are handled (the run stops and cleans up) instead.
    IgnoreBrokenPipes();
    StopSignals signals_;
    // A program that ends, killed outright or not, while this adapter runs or is paused, ends it
    // as a stop request does: FFmpeg quits or is killed, the partial file goes.
    ParentWatch parentWatch;

    AdapterPlan adapterPlan = plan(app.arguments().mid(1));
    adapterPlan.threads = threadsFromSetting(qEnvironmentVariable(FfmpegThreadsVariable));
    // Stage two reads an intermediate; what that cannot hold comes from the source.
    adapterPlan.sourcePath = qEnvironmentVariable(SourceVariable);
    if (qEnvironmentVariable(IntermediateVariable) == QLatin1String("1"))
        adapterPlan = asIntermediate(adapterPlan);
    if (!adapterPlan.isValid()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(toolName),
                     adapterPlan.error.toLocal8Bit().constData());
        return AdapterBadFile;
    }
    FfmpegJob job(toolName, adapterPlan, style);
    QObject::connect(&signals_, &StopSignals::stopRequested, &job, &FfmpegJob::stop);
    QObject::connect(&parentWatch, &ParentWatch::parentGone, &job, [&job] { job.stop(SIGTERM); });
    QObject::connect(&job, &FfmpegJob::finished, &app, &QCoreApplication::exit);
    if (qEnvironmentVariable(PlanOnlyVariable) == QLatin1String("1"))
        job.printPlan();
    else
        job.start();
    return app.exec();
}
