#pragma once

#include "app/commandline.h"
#include "settings/batchsetup.h"

#include <QTextStream>

// Prints the command line of every stage of every file, one per line, and converts nothing. The
// files are those --batch would convert from request.files: a missing one is named on err as
// --batch names it, and the status is --batch's (1 when a file would fail, 2 when there is
// none). With --ffmpeg each command is followed by the FFmpeg command its adapter would start,
// as the adapter says.
int RunDryRun(const BatchSetup &setup, const CommandLineRequest &request, QTextStream &out,
              QTextStream &err);
