#pragma once

#include "convert/conversionsettings.h"
#include "platform/layout.h"
#include "settings/recordfields.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// setup.ini: the last used choices, five quoted records with CR LF line ends.
struct SetupRecords {
    int audioBitrateIndex = -1;
    int sampleRateIndex = -1;
    int channelIndex = -1;
    QString outputFolder;
    int formatIndex = -1;
};

namespace SetupFile {

// The five raw fields as the reader takes them, a field missing at the end repeating the last one
// read. An output folder that cannot be the one written (cut at a quote of its own by an earlier
// version's writer) comes back empty, which start-up takes for the default folder.
std::array<QString, 5> ReadFields(const QByteArray &bytes);

// The fields of the file at path; nullopt when there is no file, or only something that counts
// as none (see ReadSettingsFile: a FIFO, a device, a huge file). Never waits.
std::optional<std::array<QString, 5>> Load(const QString &path);

// Every record quoted; a quote in the output folder is doubled, so the folder reads back whole.
QByteArray Format(const SetupRecords &records);

// An index record as a 16-bit integer; nullopt when it is no number or out of range.
std::optional<int> IndexOf(const QString &field);

// Whether a restored output folder can be one: text (no control character, nothing that did not
// decode), an absolute path by the rules of the separator's system, of a length a path can have.
// Anything else (a damaged file, a relative name a tool would resolve against its own folder)
// is no folder to write into.
bool IsPlausibleFolder(const QString &folder, QChar separator);

// Record 4 as start-up applies it: the folder when it is plausible, else the default one.
QString OutputFolderOf(const QString &field, const Layout &layout);

// Writes the records whole through a temporary file, so a crash mid-write keeps the last file;
// says why when it cannot be written.
SaveResult Save(const QString &path, const SetupRecords &records);

} // namespace SetupFile

// The settings the window starts with, before setup.ini: the default selections, then format 0
// with its preset, and the default output folder.
ConversionSettings DefaultSettings(const Layout &layout);

// Applies setup.ini's fields in file order, as start-up does: an unreadable or out-of-range index
// leaves its box alone, -1 clears it, the restored format loads its preset, and a folder that is
// not plausible (an empty one too) falls back to the default.
void ApplySetupFields(ConversionSettings &settings, const std::array<QString, 5> &fields,
                      const Layout &layout);

// The records exit writes for the settings: each box's index as its list holds the value (-1 for
// a value that is no item), the folder as it stands.
SetupRecords RecordsOf(const ConversionSettings &settings);

// Defaults, then setup.ini when the program folder holds one.
ConversionSettings StartupSettings(const Layout &layout);
