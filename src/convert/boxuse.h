#pragma once

#include "convert/outputformat.h"

#include <QString>

#include <array>

// The six parameter boxes, in the order the window shows them.
enum class ParameterBox { FrameSize, VideoBitrate, FrameRate, SampleRate, AudioBitrate, Channels };

constexpr int ParameterBoxCount = 6;

// Whether a format's commands take a box's value, and when they do not, what the output gets in
// its place (a text shown to the user: the box's tooltip, the command line's note).
struct BoxUse {
    bool used = true;
    QString instead;
};

struct BoxUses {
    std::array<BoxUse, ParameterBoxCount> boxes;

    const BoxUse &operator[](ParameterBox box) const { return boxes[size_t(box)]; }
    BoxUse &operator[](ParameterBox box) { return boxes[size_t(box)]; }
};

// Which boxes the format's commands (and the adapters behind them) really use with the given
// frame size: RMVB and RM take their other boxes only once a size is chosen.
BoxUses UsedBoxes(OutputFormat format, const QString &frameSize);
