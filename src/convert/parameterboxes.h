#pragma once

#include "convert/outputformat.h"
#include "convert/profile.h"

#include <QFlags>
#include <QMap>
#include <QString>
#include <QStringList>

// The window's parameter boxes, as the core decides which of them a format or a profile uses:
// the window greys the others.
enum class ParameterBox {
    FrameSize = 0x1,
    VideoBitrate = 0x2,
    FrameRate = 0x4,
    SampleRate = 0x8,
    AudioBitrate = 0x10,
    Channels = 0x20,
    Quality = 0x40, // a profile's quality step
};
Q_DECLARE_FLAGS(ParameterBoxes, ParameterBox)
Q_DECLARE_OPERATORS_FOR_FLAGS(ParameterBoxes)

// The boxes the nine formats have: all but the quality step.
constexpr ParameterBoxes NineBoxes{ParameterBox::FrameSize,    ParameterBox::VideoBitrate,
                                   ParameterBox::FrameRate,    ParameterBox::SampleRate,
                                   ParameterBox::AudioBitrate, ParameterBox::Channels};

// Which boxes the format's commands (and the adapters behind them) really use with the given
// frame size: RMVB and RM take their other boxes only once a size is chosen. None of the nine has
// quality steps.
ParameterBoxes UsedBoxes(OutputFormat format, const QString &frameSize);
// Each box the format does not use with that frame size, with what the output gets in its place
// (a text shown to the user: the box's tooltip, the command line's note).
QMap<ParameterBox, QString> BoxesInstead(OutputFormat format, const QString &frameSize);
// A profile uses the size limit and the quality step when it encodes video, the audio bitrate
// when its audio codec has one, and the channels unless it copies the sound.
ParameterBoxes UsedBoxes(const Profile &profile);

// What a profile puts into the boxes it uses, as language-free values; an empty text (a -1
// channel index) is a box it leaves empty, or, handed to WithBoxValues, a box that changes
// nothing.
struct ProfileBoxValues {
    QString frameSize; // OriginalSizeText() for no limit, else "WxH"
    QString audioBitrate; // kbit/s
    int channelIndex = -1; // 0 mono, 1 stereo; -1: the source's channels
    QString quality; // a step name

    friend bool operator==(const ProfileBoxValues &, const ProfileBoxValues &) = default;
};

// The profile's values, at the quality step given (empty or unknown: its default).
ProfileBoxValues BoxValuesOf(const Profile &profile, const QString &quality);
// The profile with the values the window's boxes or the command line give: a value the profile
// does not use, or that is no valid value for it, leaves the profile's own. The quality step is
// not part of a profile's file and is left to the settings.
Profile WithBoxValues(Profile profile, const ProfileBoxValues &values);

// The profile with the quality step given as its default, as a file keeps the choice (an unknown
// step leaves the default).
Profile WithDefaultStep(Profile profile, const QString &quality);

// A copy of a profile that the user keeps as their own: named as the user says, with an id of
// "my-" and the original's (then "-2", "-3" ... past the taken ones) and the default quality set
// to the step given.
Profile OwnProfile(const Profile &from, const QString &name, const QString &quality,
                   const QStringList &takenIds);
