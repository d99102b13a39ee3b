#pragma once

#include "settings/batchsetup.h"

#include <QStringList>
#include <QTextStream>

// Prints the command line of every stage of every file, one per line, and runs nothing.
int RunDryRun(const BatchSetup &setup, const QStringList &files, QTextStream &out);
