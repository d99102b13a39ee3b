/*
 * Holds, for each of the nine output formats, its list text, file extension and the tools of its
 * one or two stages. It answers the window's questions from these rows: texts, extensions, runner
 * routes, stage counts and the presets its boxes take. List texts are kept as untranslated source
 * text and translated each time they are read. The original-size frame value is likewise stored
 * untranslated and is only mapped to and from the translated text that the frame-size box shows.
 */
#include "outputformat.h"

#include <QCoreApplication>

#include <array>

namespace {

// An empty stageTwoTool means the format has a single stage.
struct FormatRow {
    const char *itemText;
    const char *extension;
    const char *stageOneTool;
    const char *stageTwoTool;
};

// Indexed by OutputFormat.
const std::array<FormatRow, OutputFormatCount> formatRows{{
    {QT_TRANSLATE_NOOP("OutputFormat", "RMVB(RealPlayerRMVB)"), ".rmvb", "conv", "coder"},
    {QT_TRANSLATE_NOOP("OutputFormat", "RM(RealPlayerRM)"), ".rm", "conv", "coder"},
    {QT_TRANSLATE_NOOP("OutputFormat", "MPG(MPEG2)"), ".mpg", "conv", ""},
    {QT_TRANSLATE_NOOP("OutputFormat", "AVI(Windows Media Player格式)"), ".avi", "conv", ""},
    {QT_TRANSLATE_NOOP("OutputFormat", "MP4(高清MPEG4格式)"), ".mp4", "conv", ""},
    {QT_TRANSLATE_NOOP("OutputFormat", "MOV(QuickTime格式)"), ".mov", "conv", "coder"},
    {QT_TRANSLATE_NOOP("OutputFormat", "MP4(手机MP4格式)"), ".mp4", "conv", "coder2"},
    {QT_TRANSLATE_NOOP("OutputFormat", "3GP(手机3GP格式)"), ".3gp", "conv", "coder2"},
    {QT_TRANSLATE_NOOP("OutputFormat", "MP3(纯音频格式)"), ".mp3", "coder", ""},
}};

// There is no range check: the argument is an enumerator, and integers from the list come through
// FormatFromIndex, which turns any index outside 0..8 into nothing.
const FormatRow &rowOf(OutputFormat format)
{
    return formatRows[static_cast<std::size_t>(format)];
}

// The texts shown in the lists are translated where they are read, as the window shows them.
QString translated(const char *text)
{
    return QCoreApplication::translate("OutputFormat", text);
}

QStringList listOf(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

} // namespace

QString FormatItemText(OutputFormat format)
{
    return translated(rowOf(format).itemText);
}

QStringList FormatItems()
{
    QStringList items;
    for (const FormatRow &row : formatRows)
        items << translated(row.itemText);
    return items;
}

QString FormatExtension(OutputFormat format)
{
    return QString::fromLatin1(rowOf(format).extension);
}

// Rmvb, Rm, Mov and both phone formats give 2; Mpg, Avi, Mp4Hd and Mp3 give 1.
int FormatStageCount(OutputFormat format)
{
    return RouteOf(format).hasStageTwo() ? 2 : 1;
}

FormatRoute RouteOf(OutputFormat format)
{
    const FormatRow &row = rowOf(format);
    // Only Mp3 runs its single stage, the coder tool, on the Ffmpeg runner; every other format
    // starts on the Dos runner.
    return {format == OutputFormat::Mp3 ? RunnerSlot::Ffmpeg : RunnerSlot::Dos,
            QString::fromLatin1(row.stageOneTool), QString::fromLatin1(row.stageTwoTool)};
}

std::optional<OutputFormat> FormatFromIndex(int index)
{
    if (index < 0 || index >= OutputFormatCount)
        return std::nullopt;
    return static_cast<OutputFormat>(index);
}

namespace {
const char OriginalSize[] = QT_TRANSLATE_NOOP("OutputFormat", "原始大小");
} // namespace

QString OriginalSizeText()
{
    return QString::fromUtf8(OriginalSize);
}

QString ShownFrameSize(const QString &frameSize)
{
    // A value other than the original-size text, such as "640x360", is shown unchanged, and the
    // reverse mapping keeps any typed text that is not the translated item.
    return frameSize == OriginalSizeText() ? translated(OriginalSize) : frameSize;
}

QString FrameSizeFromShown(const QString &shown)
{
    return shown == translated(OriginalSize) ? OriginalSizeText() : shown;
}

QStringList ShownFrameSizeItems()
{
    QStringList items = FrameSizeItems();
    // Relies on FrameSizeItems putting the original-size value first.
    items.first() = ShownFrameSize(items.first());
    return items;
}

QStringList FrameSizeItems()
{
    return QStringList{OriginalSizeText()}
    + listOf({"128x96", "160x120", "176x144", "320x180", "320x240", "352x288", "640x272", "480x480",
              "640x360", "640x480", "720x306", "720x320"});
}

QStringList VideoBitrateItems()
{
    return listOf({"40", "80", "120", "128", "256", "384", "512", "600", "640", "768", "800", "900",
                   "1000", "1500"});
}

QStringList FrameRateItems()
{
    return listOf({"15", "23", "29"});
}

QStringList SampleRateItems()
{
    return listOf({"48000", "44100", "32000", "24000", "22050", "16000", "12050", "8000"});
}

QStringList AudioBitrateItems()
{
    return listOf({"10.2", "12.2", "32", "48", "56", "64", "80", "96", "112", "128", "192", "224",
                   "256", "320"});
}

QStringList ChannelItems()
{
    return {translated(QT_TRANSLATE_NOOP("OutputFormat", "单声道")),
            translated(QT_TRANSLATE_NOOP("OutputFormat", "双声道"))};
}

Preset PresetOf(OutputFormat format)
{
    const QString original = OriginalSizeText();
    // The fields run video bitrate, frame rate, frame size, sample rate, audio bitrate, channel
    // index; the index picks from ChannelItems, 0 for the first item and 1 for the second.
    switch (format) {
    case OutputFormat::Rmvb:
    case OutputFormat::Rm:
        return {"1200", "29", original, "44100", "320", 1};
    case OutputFormat::Mpg:
    case OutputFormat::Avi:
        return {"600", "24", original, "28000", "64", 1};
    case OutputFormat::Mp4Hd:
        return {"1200", "29", original, "48000", "320", 1};
    case OutputFormat::Mov:
        return {"256", "29", original, "48000", "64", 1};
    case OutputFormat::Mp4Phone:
    case OutputFormat::Phone3gp:
        return {"128", "29", QStringLiteral("320x240"), "8000", "12.2", 0};
    case OutputFormat::Mp3:
        // Mp3 leaves the three video boxes as they are.
        return {std::nullopt, std::nullopt, std::nullopt, "48000", "320", 1};
    }
    // Reached only by a value outside the enumerators, which gets an empty preset.
    return {};
}
