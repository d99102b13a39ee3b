/*
 * Owns the program's four settings files. The constructor reads each file once through its loader,
 * and the set and save methods write from the copies held here.
 */
#include "settingsstore.h"

#include "settings/setupfile.h"

// Members are built in declaration order, so m_layout is built first and is ready when the batch
// and profile paths are derived from it.
SettingsStore::SettingsStore(const Layout &layout)
    : m_layout(layout)
    , m_startup(StartupSettings(layout))
    , m_batch(LoadBatchOptions(batchOptionsPath()))
    , m_profileChoice(LoadProfileChoice(profileChoicePath()))
{
    // AppOptions starts default-constructed, and LoadOptions then fills it in from options.ini.
    LoadOptions(m_options, optionsPath());
}

QString SettingsStore::setupPath() const
{
    return m_layout.location(Location::Setup);
}

QString SettingsStore::optionsPath() const
{
    return m_layout.location(Location::Options);
}

QString SettingsStore::batchOptionsPath() const
{
    return m_layout.location(Location::Batch);
}

QString SettingsStore::profileChoicePath() const
{
    return m_layout.location(Location::ChosenProfile);
}

SaveResult SettingsStore::saveOptions() const
{
    return SaveOptions(m_options, optionsPath());
}

SaveResult SettingsStore::setBatchOptions(const BatchOptions &options)
{
    m_batch = options;
    return SaveBatchOptions(m_batch, batchOptionsPath());
}

SaveResult SettingsStore::setProfileChoice(const ProfileChoice &choice)
{
    m_profileChoice = choice;
    return SaveProfileChoice(m_profileChoice, profileChoicePath());
}

SaveResult SettingsStore::saveSetup(const ConversionSettings &settings) const
{
    return SetupFile::Save(setupPath(), RecordsOf(settings));
}
