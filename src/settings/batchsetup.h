#pragma once

#include "convert/conversionsettings.h"
#include "platform/layout.h"
#include "settings/batchoptions.h"

#include <QString>

class BatchEngine;
class SettingsStore;

// What a batch runs with, one value for the window, --batch and --dry-run alike: where the
// program's files are, the settings every file is converted with and how batches run.
struct BatchSetup {
    Layout layout;
    ConversionSettings settings;
    BatchOptions options;
    QString workFolderError; // why the layout has no work folder, when it has none
    bool jobsChosen = false; // the number of jobs was asked for now, not only kept in batch.ini

    // As the program started: the defaults, then setup.ini and batch.ini, as their owner holds
    // them.
    static BatchSetup Of(const SettingsStore &store);

    // The settings as the batch uses them: the output folder ends with the separator, the outputs
    // are named as the options say.
    ConversionSettings batchSettings() const;
    // How many files run at once in a batch of this many: batch.ini's number, but a profile
    // batch shares the processors out over its files unless the number was asked for now.
    int jobCount(int files) const;
    // Gives the engine all of it, for its next Start of this many files.
    void applyTo(BatchEngine &engine, int files) const;
};
