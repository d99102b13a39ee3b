#pragma once

#include "convert/destinationfit.h"
#include "convert/outputformat.h"
#include "convert/outputnaming.h"
#include "convert/profile.h"

#include <QString>

// The current format and parameters as the command builders see them: the texts of the
// parameter boxes as they stand, nothing checked.
struct ConversionSettings {
    OutputFormat format = OutputFormat::Rmvb;
    QString frameSize; // OriginalSizeText() or a size such as "320x240", in every language
    QString videoBitrate;
    QString frameRate;
    QString sampleRate;
    QString audioBitrate;
    int channelIndex = 1; // 0 mono, 1 stereo, -1 when no item is selected
    QString outputFolder; // ends in the separator by the time a command is built
    // False when setup.ini cleared the format list's selection: the list then shows no item and
    // exit writes -1, while the commands use format.
    bool formatSelected = true;
    // A profile in place of the nine formats; format then keeps the last of the nine, which is
    // what setup.ini records.
    std::optional<Profile> profile = {};
    QString quality = {}; // the profile's quality step; empty for its default
    // The graphics card's encoder that a profile's video goes to, as the probe found it working
    // (HardwareEncoder::text()); empty for software.
    QString hardware = {};
    bool measure = false; // each video output's SSIM and PSNR against its source
    DestinationFit fit = {}; // a profile's output fitted to a size limit or a loudness
    // A batch choice (batch.ini, not setup.ini): outputs after the source and the time, or after
    // the source alone.
    OutputNaming naming = OutputNaming::Time;

    // ChannelIndex + 1 as text: "1" mono, "2" stereo, "0" with nothing selected.
    QString channelCount() const { return QString::number(channelIndex + 1); }

    // Selects the format and loads its preset into the boxes, as a click on the format list does.
    void selectFormat(OutputFormat newFormat);
    // Converts with the profile from now on, at its default quality; the boxes keep their texts.
    void selectProfile(const Profile &newProfile);

    friend bool operator==(const ConversionSettings &, const ConversionSettings &) = default;
};
