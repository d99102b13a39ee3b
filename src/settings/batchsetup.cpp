/*
 * Gathers what a batch runs with from the settings store and hands it to a BatchEngine. applyTo
 * pushes the layout, settings, job count and pass options into the engine before a start.
 */
#include "batchsetup.h"

#include "convert/batchengine.h"
#include "convert/jobplan.h"
#include "convert/outputnaming.h"
#include "settings/settingsstore.h"

#include <QThread>

BatchSetup BatchSetup::Of(const SettingsStore &store)
{
    return {store.layout(), store.startupSettings(), store.batchOptions(), {}};
}

ConversionSettings BatchSetup::batchSettings() const
{
    ConversionSettings cleaned = settings;
    cleaned.outputFolder = WithTrailingSeparator(settings.outputFolder, layout.separator);
    cleaned.naming = options.naming;
    return cleaned;
}

int BatchSetup::jobCount(int files) const
{
    // Of leaves jobsChosen false, so a profile batch takes its count from ProfileJobCount with the
    // processor count, unless jobsChosen was set afterwards.
    if (settings.profile && !jobsChosen)
        return ProfileJobCount(QThread::idealThreadCount(), files);
    return options.jobs;
}

void BatchSetup::applyTo(BatchEngine &engine, int files) const
{
    engine.setLayout(layout);
    engine.setWorkFolderError(workFolderError);
    engine.setSettings(batchSettings());
    engine.setJobCount(jobCount(files));
    engine.setOnePass(options.onePass);
    engine.setKeepDate(options.keepDate);
}
