#pragma once

#include "convert/outputnaming.h"
#include "settings/recordfields.h"

#include <QString>

// What the window does once a batch has converted every file (not after a stop). The numbers
// are batch.ini's.
enum class AfterBatchAction { Nothing = 0, Quit = 1, Suspend = 2, PowerOff = 3 };

// How batches run: several files at once, two-stage formats in one pass, and what follows a
// batch. Kept in a file of their own beside options.ini, so that options.ini keeps its form.
struct BatchOptions {
    int jobs = 1; // files converted at once
    bool onePass = false; // two-stage formats straight from the source
    AfterBatchAction afterBatch = AfterBatchAction::Nothing;
    bool keepDate = true; // outputs take their source's modification time
    OutputNaming naming = OutputNaming::Time;

    friend bool operator==(const BatchOptions &, const BatchOptions &) = default;
};

constexpr int MaxJobs = 16;

struct Layout;

// What the layout's batch.ini holds.
BatchOptions LoadBatchOptions(const Layout &layout);

// The defaults, then what the file holds ("jobs=N", "onepass=0|1", "afterbatch=0..3",
// "keepdate=0|1" and "sourcename=0|1" lines); a missing file, an unknown line or a value out of
// range leaves that default.
BatchOptions LoadBatchOptions(const QString &path);

// Rewrites the file whole through a temporary file; says why when it cannot be written. The
// source-name line is written only when it is chosen, so the file stays as it was by default.
SaveResult SaveBatchOptions(const BatchOptions &options, const QString &path);
