#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The files a batch converts, from what its command line names: a folder gives every media file
// below it (found as the window's media folder command finds them), each keeping its place below
// the folder in the output folder; anything else is taken as named, so a file that is missing
// fails as its turn comes. --batch and --dry-run take their files from here alike.
struct BatchFiles {
    QStringList paths;
    QStringList subfolders; // one per path: where below the output folder its output goes
    QStringList messages; // one per named folder that holds nothing to convert

    static BatchFiles Of(const QStringList &named, QChar separator);
};
