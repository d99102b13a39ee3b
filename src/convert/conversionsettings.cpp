/*
 * Applies a format-list or profile choice to the settings; either choice clears the quality step,
 * leaving the profile at its default.
 */
#include "conversionsettings.h"

void ConversionSettings::selectFormat(OutputFormat newFormat)
{
    format = newFormat;
    profile.reset();
    quality.clear();
    formatSelected = true;
    const Preset preset = PresetOf(newFormat);
    if (preset.videoBitrate)
        videoBitrate = *preset.videoBitrate;
    if (preset.frameRate)
        frameRate = *preset.frameRate;
    if (preset.frameSize)
        frameSize = *preset.frameSize;
    // Unlike the three video values above, these are always overwritten.
    sampleRate = preset.sampleRate;
    audioBitrate = preset.audioBitrate;
    channelIndex = preset.channelIndex;
}

void ConversionSettings::selectProfile(const Profile &newProfile)
{
    profile = newProfile;
    quality.clear();
}
