#include "setupfile.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace {

bool isLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Reads one field in the manner of comma-separated text; returns false at the end of the text.
bool readField(const QString &text, qsizetype &pos, QString &field)
{
    const qsizetype size = text.size();
    // Blank lines and leading spaces are passed over.
    while (pos < size && (text[pos] == QLatin1Char(' ') || isLineEnd(text[pos])))
        ++pos;
    if (pos >= size)
        return false;
    if (text[pos] == QLatin1Char('"')) {
        const qsizetype close = text.indexOf(QLatin1Char('"'), pos + 1);
        const qsizetype end = close < 0 ? size : close;
        field = text.mid(pos + 1, end - pos - 1);
        pos = end + 1;
        while (pos < size && text[pos] != QLatin1Char(',') && !isLineEnd(text[pos]))
            ++pos;
    } else {
        qsizetype end = pos;
        while (end < size && text[end] != QLatin1Char(',') && !isLineEnd(text[end]))
            ++end;
        field = text.mid(pos, end - pos).trimmed();
        pos = end;
    }
    if (pos < size && text[pos] == QLatin1Char(','))
        ++pos;
    else if (pos < size && text[pos] == QLatin1Char('\r'))
        pos += (pos + 1 < size && text[pos + 1] == QLatin1Char('\n')) ? 2 : 1;
    else if (pos < size)
        ++pos;
    return true;
}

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
    const QString text = QString::fromLocal8Bit(bytes);
    std::array<QString, 5> fields;
    QString last;
    qsizetype pos = 0;
    for (QString &field : fields) {
        readField(text, pos, last);
        field = last;
    }
    return fields;
}

QByteArray SetupFile::Format(const SetupRecords &r)
{
    QByteArray out;
    const auto record = [&out](const QString &value) {
        out += '"' + value.toLocal8Bit() + "\"\r\n";
    };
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
    const double rounded = std::nearbyint(value); // halves to even, as the integer conversion does
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

QString SetupFile::PathIn(const Layout &layout)
{
    return layout.inProgramFolder(QStringLiteral("setup.ini"));
}

ConversionSettings DefaultSettings(const Layout &layout)
{
    ConversionSettings settings;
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
    if (const std::optional<int> channel = SetupFile::IndexOf(fields[2]);
        channel && *channel >= -1 && *channel < ChannelItems().size())
        settings.channelIndex = *channel;
    settings.outputFolder = fields[3];
    if (const std::optional<int> index = SetupFile::IndexOf(fields[4]))
        if (const std::optional<OutputFormat> format = FormatFromIndex(*index))
            settings.selectFormat(*format);
    if (settings.outputFolder.isEmpty())
        settings.outputFolder = layout.defaultOutputFolder();
}

ConversionSettings StartupSettings(const Layout &layout)
{
    ConversionSettings settings = DefaultSettings(layout);
    QFile file(SetupFile::PathIn(layout));
    if (file.open(QIODevice::ReadOnly))
        ApplySetupFields(settings, SetupFile::ReadFields(file.readAll()), layout);
    return settings;
}
