#pragma once

#include "convert/conversionsettings.h"
#include "platform/layout.h"
#include "settings/appoptions.h"
#include "settings/batchoptions.h"
#include "settings/profilechoice.h"
#include "settings/recordfields.h"

#include <QString>

// The program's settings files, each read once when the program starts and written only here:
// setup.ini (the choices the window was left with), options.ini, batch.ini and profile.ini (the
// profile the window was left with, apart so that setup.ini keeps its form). The window's parts
// and the options dialog change them through this owner; nothing reads a file again to learn a
// value that the program itself set, and a file is always written whole from what is held here.
class SettingsStore {
public:
    explicit SettingsStore(const Layout &layout);

    const Layout &layout() const { return m_layout; }
    // The defaults, then setup.ini, as the program started.
    const ConversionSettings &startupSettings() const { return m_startup; }
    // The record the options dialog edits; saveOptions() writes it.
    AppOptions &options() { return m_options; }
    const AppOptions &options() const { return m_options; }
    const BatchOptions &batchOptions() const { return m_batch; }
    const ProfileChoice &profileChoice() const { return m_profileChoice; }

    SaveResult saveOptions() const;
    // Holds the new choices (also when the file cannot be written) and writes the file.
    SaveResult setBatchOptions(const BatchOptions &options);
    SaveResult saveSetup(const ConversionSettings &settings) const;
    // Holds the new choice (also when the file cannot be written) and writes the file.
    SaveResult setProfileChoice(const ProfileChoice &choice);

    QString setupPath() const;
    QString optionsPath() const;
    QString batchOptionsPath() const;
    QString profileChoicePath() const;

private:
    Layout m_layout;
    ConversionSettings m_startup;
    AppOptions m_options;
    BatchOptions m_batch;
    ProfileChoice m_profileChoice;
};
