#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The nine output formats, valued as the items of the format list.
enum class OutputFormat : int { Rmvb, Rm, Mpg, Avi, Mp4Hd, Mov, Mp4Phone, Phone3gp, Mp3 };

constexpr int OutputFormatCount = 9;

// The two runners of the main window: objDOS runs stage one, objffmpeg stage two and Mp3.
enum class RunnerSlot { Dos, Ffmpeg };

struct FormatRoute {
    RunnerSlot stageOneRunner;
    QString stageOneTool; // "conv" or "coder", without the executable suffix
    QString stageTwoTool; // "coder", "coder2", or empty for one-stage formats
    bool hasStageTwo() const { return !stageTwoTool.isEmpty(); }
};

QString FormatItemText(OutputFormat format);
QStringList FormatItems();
QString FormatExtension(OutputFormat format); // with its dot: ".rmvb"
int FormatStageCount(OutputFormat format);
FormatRoute RouteOf(OutputFormat format);
std::optional<OutputFormat> FormatFromIndex(int index);

// Design-time item lists of the parameter boxes, as values (language-free).
QStringList FrameSizeItems();
QStringList VideoBitrateItems();
QStringList FrameRateItems();
QStringList SampleRateItems();
QStringList AudioBitrateItems();
QStringList ChannelItems();

// The frame-size value that keeps the source's size. It is the same in every language: the
// settings and the commands carry it, and only the frame-size box shows it translated.
QString OriginalSizeText();
// The frame-size box's text for a value, and the value for the box's text (a typed text that
// names no translated item is a value as it stands).
QString ShownFrameSize(const QString &frameSize);
QString FrameSizeFromShown(const QString &shown);
// FrameSizeItems as the box lists them.
QStringList ShownFrameSizeItems();

// What selecting a format puts into the boxes; an empty optional leaves that box alone.
struct Preset {
    std::optional<QString> videoBitrate;
    std::optional<QString> frameRate;
    std::optional<QString> frameSize;
    QString sampleRate;
    QString audioBitrate;
    int channelIndex;
};

Preset PresetOf(OutputFormat format);
