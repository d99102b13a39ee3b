#include "parameterboxes.h"

#include <QRegularExpression>

namespace {

constexpr ParameterBoxes NineBoxes{ParameterBox::FrameSize,    ParameterBox::VideoBitrate,
                                   ParameterBox::FrameRate,    ParameterBox::SampleRate,
                                   ParameterBox::AudioBitrate, ParameterBox::Channels};

// The ranges a profile file may hold (see ParseProfile).
constexpr int MinAudioBitrate = 6;
constexpr int MaxAudioBitrate = 512;
constexpr qsizetype MaxIdLength = 32;

bool encodesVideo(const Profile &profile)
{
    return profile.video && !profile.video->copies();
}

bool hasAudioBitrate(const Profile &profile)
{
    return profile.audio.codec == QLatin1String("aac")
        || profile.audio.codec == QLatin1String("opus");
}

} // namespace

ParameterBoxes UsedBoxes(OutputFormat)
{
    return NineBoxes;
}

ParameterBoxes UsedBoxes(const Profile &profile)
{
    ParameterBoxes used;
    if (encodesVideo(profile))
        used |= ParameterBox::FrameSize | ParameterBox::Quality;
    if (hasAudioBitrate(profile))
        used |= ParameterBox::AudioBitrate;
    if (profile.audio.codec != QLatin1String("copy"))
        used |= ParameterBox::Channels;
    return used;
}

ProfileBoxValues BoxValuesOf(const Profile &profile, const QString &quality)
{
    ProfileBoxValues values;
    if (encodesVideo(profile)) {
        const VideoRecipe &video = *profile.video;
        values.frameSize = video.maxWidth > 0
            ? QStringLiteral("%1x%2").arg(video.maxWidth).arg(video.maxHeight)
            : OriginalSizeText();
        values.quality = video.stepValue(quality) ? quality : video.defaultStep;
    }
    if (hasAudioBitrate(profile) && profile.audio.bitrate > 0)
        values.audioBitrate = QString::number(profile.audio.bitrate);
    if (profile.audio.codec != QLatin1String("copy")
        && (profile.audio.channels == 1 || profile.audio.channels == 2))
        values.channelIndex = profile.audio.channels - 1;
    return values;
}

Profile WithBoxValues(Profile profile, const ProfileBoxValues &values)
{
    const ParameterBoxes used = UsedBoxes(profile);
    if (used.testFlag(ParameterBox::FrameSize)) {
        // The form a profile file's maxSize takes.
        static const QRegularExpression size(
            QStringLiteral("^([1-9][0-9]{1,4})x([1-9][0-9]{1,4})$"));
        const QRegularExpressionMatch match = size.match(values.frameSize.trimmed());
        if (values.frameSize == OriginalSizeText()) {
            profile.video->maxWidth = 0;
            profile.video->maxHeight = 0;
        } else if (match.hasMatch()) {
            profile.video->maxWidth = match.captured(1).toInt();
            profile.video->maxHeight = match.captured(2).toInt();
        }
    }
    if (used.testFlag(ParameterBox::AudioBitrate)) {
        bool number = false;
        const int bitrate = values.audioBitrate.trimmed().toInt(&number);
        if (number && bitrate >= MinAudioBitrate && bitrate <= MaxAudioBitrate)
            profile.audio.bitrate = bitrate;
    }
    if (used.testFlag(ParameterBox::Channels)
        && (values.channelIndex == 0 || values.channelIndex == 1))
        profile.audio.channels = values.channelIndex + 1;
    return profile;
}

Profile OwnProfile(const Profile &from, const QString &name, const QString &quality,
                   const QStringList &takenIds)
{
    Profile own = from;
    const QString base
        = (from.id.startsWith(QLatin1String("my-")) ? from.id : QStringLiteral("my-") + from.id)
              .left(MaxIdLength - 3);
    own.id = base;
    for (int n = 2; takenIds.contains(own.id); ++n)
        own.id = base + QLatin1Char('-') + QString::number(n);
    own.nameZh = name.trimmed();
    own.nameEn = name.trimmed();
    return WithDefaultStep(own, quality);
}

Profile WithDefaultStep(Profile profile, const QString &quality)
{
    if (encodesVideo(profile) && profile.video->stepValue(quality))
        profile.video->defaultStep = quality;
    return profile;
}
