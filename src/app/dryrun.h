#pragma once

#include "app/commandline.h"
#include "platform/layout.h"

#include <QTextStream>

// Prints the command line of every stage of every file, one per line, and runs nothing.
int RunDryRun(const CommandLineRequest &request, const Layout &layout, QTextStream &out);
