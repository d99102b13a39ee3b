#pragma once

#include "convert/profilestore.h"

#include <QString>
#include <QTextStream>

// velkarin --formats: every format of the nine, then every profile (the user's own last), one a
// line: the id (the word --format takes), a tab, and the name in the shown language ("zh" or
// "en"); a profile with quality steps adds them after another tab, the default one first.
void ListFormats(const ProfileStore &store, const QString &language, QTextStream &out);

// velkarin --export-profile ID FILE: writes the profile to FILE; 0, or 1 with the reason on err.
int ExportProfileCommand(const ProfileStore &store, const QString &id, const QString &file,
                         QTextStream &err);
