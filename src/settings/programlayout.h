#pragma once

#include "platform/layout.h"

#include <QString>

// Portable: one program folder holds the adapters' data/ folder, the shared files and the
// settings (the build tree, an unpacked folder, or --home). Installed: the executable runs from
// the install layout (bin/velkarin beside the private adapter folder), and the settings live in
// the user's configuration folder. The layout decides, not write permission: root can write
// anywhere.
enum class ProgramMode { Portable, Installed };

ProgramMode ModeFor(const QString &home, const QString &executableFolder);

// The program folder of one start: the folder given by --home (when not empty), else the
// executable's folder; absolute, cleaned, with native separators.
QString ProgramFolder(const QString &home, const QString &executableFolder);

// The layout of one start, for the program folder above and the running program's work folder,
// with the installed folders filled in for the installed mode. Nothing is created: the settings
// folder of the installed mode appears with the first save into it.
Layout ProgramLayout(const QString &home, const QString &executableFolder,
                     const QString &workFolder);

// The install layout, relative to the executable's folder (set by the build).
QString InstalledToolFolder(const QString &executableFolder);
QString InstalledSharedFolder(const QString &executableFolder);
