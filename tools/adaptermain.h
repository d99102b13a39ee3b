#pragma once

#include "ffmpegjob.h"

// The whole of an adapter's main(): plan from the arguments, run, exit code.
int runAdapter(int argc, char *argv[], AdapterPlan (*plan)(const QStringList &),
               FfmpegJob::ProgressStyle style);
