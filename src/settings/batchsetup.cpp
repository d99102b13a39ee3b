#include "batchsetup.h"

#include "convert/batchengine.h"
#include "convert/outputnaming.h"
#include "settings/settingsstore.h"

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

void BatchSetup::applyTo(BatchEngine &engine) const
{
    engine.setLayout(layout);
    engine.setWorkFolderError(workFolderError);
    engine.setSettings(batchSettings());
    engine.setJobCount(options.jobs);
    engine.setOnePass(options.onePass);
    engine.setKeepDate(options.keepDate);
}
