#include "adaptermain.h"

#include "stopsignals.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int runAdapter(int argc, char *argv[], AdapterPlan (*plan)(const QStringList &),
               FfmpegJob::ProgressStyle style)
{
    QCoreApplication app(argc, argv);
    const QString toolName = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    StopSignals signals_;

    const AdapterPlan adapterPlan = plan(app.arguments().mid(1));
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
