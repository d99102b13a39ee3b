/*
 * Reads and writes setup.ini as five quoted records in the local 8-bit encoding, each ending in
 * CRLF: audio bitrate index, sample rate index, channel index, output folder and format index.
 * StartupSettings starts from DefaultSettings and lays the stored fields over them with
 * ApplySetupFields, which ignores any field that is not a usable index. RecordsOf and Save go the
 * other way, and -1 stands for "nothing selected".
 */
#include "setupfile.h"

#include "convert/numbertext.h"
#include "options/recordfields.h"

#include <cmath>
#include <limits>

namespace {

// An index of -1 clears the box text; an unreadable or out-of-range one leaves it as it was. With
// 8 items, "7" picks the last and "8" changes nothing.
void selectItem(QString &boxText, const QString &field, const QStringList &items)
{
    const std::optional<int> index = SetupFile::IndexOf(field);
    if (!index || *index < -1 || *index >= items.size())
        return;
    boxText = *index == -1 ? QString() : items.at(*index);
}

} // namespace

std::array<QString, 5> SetupFile::ReadFields(const QByteArray &bytes)
{
    const QList<RecordField> read = ReadRecords(QString::fromLocal8Bit(bytes), 5);
    // The folder is kept only when its record was read whole; otherwise it stays empty and
    // ApplySetupFields falls back to the default folder.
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
    // Decimal text is accepted after trimming, so " 2.5 " is read as a number before rounding.
    const double value = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = RoundHalfEven(value); // as the integer conversion rounds
    // Only 16-bit values count: "40000" gives no index.
    if (rounded < std::numeric_limits<qint16>::min()
        || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

QString SetupFile::PathIn(const Layout &layout)
{
    return layout.inSettingsFolder(QStringLiteral("setup.ini"));
}

ConversionSettings DefaultSettings(const Layout &layout)
{
    ConversionSettings settings;
    // The defaults are the eighth bitrate item, the second sample rate item, channel 1 and RMVB.
    settings.audioBitrate = AudioBitrateItems().at(7);
    settings.sampleRate = SampleRateItems().at(1);
    settings.channelIndex = 1;
    settings.selectFormat(OutputFormat::Rmvb);
    settings.outputFolder = layout.defaultOutputFolder();
    return settings;
}

void ApplySetupFields(ConversionSettings &settings, const std::array<QString, 5> &fields,
                      const Layout &layout)
{
    selectItem(settings.audioBitrate, fields[0], AudioBitrateItems());
    selectItem(settings.sampleRate, fields[1], SampleRateItems());
    // Any channel from -1 up to the last item is taken; anything else keeps the default.
    if (const std::optional<int> channel = SetupFile::IndexOf(fields[2]);
        channel && *channel >= -1 && *channel < ChannelItems().size())
        settings.channelIndex = *channel;
    // Copied even when empty; the default folder is filled in at the end.
    settings.outputFolder = fields[3];
    // A known format index selects that format, -1 marks none selected, and any other number keeps
    // the default.
    if (const std::optional<int> index = SetupFile::IndexOf(fields[4])) {
        if (const std::optional<OutputFormat> format = FormatFromIndex(*index))
            settings.selectFormat(*format);
        else if (*index == -1)
            settings.formatSelected = false;
    }
    if (settings.outputFolder.isEmpty())
        settings.outputFolder = layout.defaultOutputFolder();
}

SetupRecords RecordsOf(const ConversionSettings &settings)
{
    SetupRecords records;
    // indexOf gives -1 for text not in the list, which selectItem reads back as clearing the box.
    records.audioBitrateIndex = int(AudioBitrateItems().indexOf(settings.audioBitrate));
    records.sampleRateIndex = int(SampleRateItems().indexOf(settings.sampleRate));
    records.channelIndex = settings.channelIndex;
    records.outputFolder = settings.outputFolder;
    // -1 when no format is selected, the value ApplySetupFields reads as none.
    records.formatIndex = settings.formatSelected ? int(settings.format) : -1;
    return records;
}

ConversionSettings StartupSettings(const Layout &layout)
{
    ConversionSettings settings = DefaultSettings(layout);
    // A missing or unreadable file leaves the defaults as they are.
    if (const std::optional<std::array<QString, 5>> fields
        = SetupFile::Load(SetupFile::PathIn(layout)))
        ApplySetupFields(settings, *fields, layout);
    return settings;
}

bool SetupFile::Save(const QString &path, const SetupRecords &records)
{
    return WriteSettingsFile(path, Format(records));
}
