/*
 * Reads and writes setup.ini as five quoted records in the local 8-bit encoding. Load turns the
 * file into five raw strings. ApplySetupFields checks each string against its list or the folder
 * rules and changes only what passes. RecordsOf and Format turn settings back into the same five
 * records for Save.
 */
#include "setupfile.h"

#include "convert/numbertext.h"
#include "settings/recordfields.h"

#include <cmath>
#include <limits>

namespace {

// Longer than any path Linux takes (PATH_MAX), and far beyond Windows' usual limit.
constexpr qsizetype MaxFolderLength = 4096;

void selectItem(QString &boxText, const QString &field, const QStringList &items)
{
    // An index must name an item or be -1. With a list of 10, 3 selects item 3, -1 clears the box,
    // and 10 or -2 leave the text as it was.
    const std::optional<int> index = SetupFile::IndexOf(field);
    if (!index || *index < -1 || *index >= items.size())
        return;
    boxText = *index == -1 ? QString() : items.at(*index);
}

} // namespace

std::array<QString, 5> SetupFile::ReadFields(const QByteArray &bytes)
{
    const QList<RecordField> read = ReadRecords(QString::fromLocal8Bit(bytes), 5);
    // A folder field that was not read whole is dropped here, so it never reaches the plausibility
    // test.
    const QString folder = read[3].whole ? read[3].text : QString();
    return {read[0].text, read[1].text, read[2].text, folder, read[4].text};
}

std::optional<std::array<QString, 5>> SetupFile::Load(const QString &path)
{
    const std::optional<QByteArray> bytes = ReadSettingsFile(path);
    if (!bytes)
        return std::nullopt;
    return ReadFields(*bytes);
}

QByteArray SetupFile::Format(const SetupRecords &r)
{
    QByteArray out;
    // Every record, numbers included, goes through QuotedField and the same local 8-bit encoding
    // that ReadFields decodes with.
    const auto record
        = [&out](const QString &value) { out += QuotedField(value).toLocal8Bit() + "\r\n"; };
    record(QString::number(r.audioBitrateIndex));
    record(QString::number(r.sampleRateIndex));
    record(QString::number(r.channelIndex));
    record(r.outputFolder);
    record(QString::number(r.formatIndex));
    return out;
}

std::optional<int> SetupFile::IndexOf(const QString &field)
{
    bool ok = false;
    const double value = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // The range check is made on the rounded value, so any field that falls within -32768 to 32767
    // after rounding comes back as an int.
    const double rounded = RoundHalfEven(value); // as the integer conversion rounds
    if (rounded < std::numeric_limits<qint16>::min()
        || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

bool SetupFile::IsPlausibleFolder(const QString &folder, QChar separator)
{
    // An empty or blank record fails the absolute-path test below.
    if (folder.size() > MaxFolderLength)
        return false;
    // A control character, or the U+FFFD a failed decode leaves, marks the record as damaged.
    for (const QChar c : folder) {
        if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter)
            return false;
    }
    // Any separator other than a backslash follows Unix rules, where only a leading separator
    // makes a path absolute: with '/', /home/x passes and home/x fails.
    if (separator != QLatin1Char('\\'))
        return folder.startsWith(separator);
    // D:\out, D:/out or \\server\share; a drive-relative D:out or a rooted \out is not absolute.
    const bool drive = folder.size() >= 3 && folder.at(0).isLetter() && folder.at(0).unicode() < 128
        && folder.at(1) == QLatin1Char(':')
        && (folder.at(2) == QLatin1Char('\\') || folder.at(2) == QLatin1Char('/'));
    return drive || folder.startsWith(QStringLiteral("\\\\"));
}

QString SetupFile::OutputFolderOf(const QString &field, const Layout &layout)
{
    return IsPlausibleFolder(field, layout.separator) ? field
                                                      : layout.location(Location::DefaultOutput);
}

ConversionSettings DefaultSettings(const Layout &layout)
{
    ConversionSettings settings;
    settings.audioBitrate = AudioBitrateItems().at(7);
    settings.sampleRate = SampleRateItems().at(1);
    settings.channelIndex = 1;
    settings.selectFormat(OutputFormat::Rmvb);
    settings.outputFolder = layout.location(Location::DefaultOutput);
    return settings;
}

void ApplySetupFields(ConversionSettings &settings, const std::array<QString, 5> &fields,
                      const Layout &layout)
{
    selectItem(settings.audioBitrate, fields[0], AudioBitrateItems());
    selectItem(settings.sampleRate, fields[1], SampleRateItems());
    if (const std::optional<int> channel = SetupFile::IndexOf(fields[2]);
        channel && *channel >= -1 && *channel < ChannelItems().size())
        settings.channelIndex = *channel;
    // Unlike the index fields, the folder is always overwritten, so a rejected record yields the
    // default folder.
    settings.outputFolder = SetupFile::OutputFolderOf(fields[3], layout);
    // A valid format index selects that format and its preset. A -1 that names no format marks no
    // format chosen, and any other number leaves the default format.
    if (const std::optional<int> index = SetupFile::IndexOf(fields[4])) {
        if (const std::optional<OutputFormat> format = FormatFromIndex(*index))
            settings.selectFormat(*format);
        else if (*index == -1)
            settings.formatSelected = false;
    }
}

SetupRecords RecordsOf(const ConversionSettings &settings)
{
    SetupRecords records;
    // indexOf gives -1 for a value that is not in its list, and ApplySetupFields later reads that
    // -1 as clearing the box.
    records.audioBitrateIndex = int(AudioBitrateItems().indexOf(settings.audioBitrate));
    records.sampleRateIndex = int(SampleRateItems().indexOf(settings.sampleRate));
    records.channelIndex = settings.channelIndex;
    records.outputFolder = settings.outputFolder;
    records.formatIndex = settings.formatSelected ? int(settings.format) : -1;
    return records;
}

ConversionSettings StartupSettings(const Layout &layout)
{
    ConversionSettings settings = DefaultSettings(layout);
    if (const std::optional<std::array<QString, 5>> fields
        = SetupFile::Load(layout.location(Location::Setup)))
        ApplySetupFields(settings, *fields, layout);
    return settings;
}

SaveResult SetupFile::Save(const QString &path, const SetupRecords &records)
{
    return WriteSettingsFile(path, Format(records));
}
