/*
 * Decides which of the window's parameter boxes a built-in format or a profile actually uses, and
 * moves values between a profile and those boxes. BoxesInstead holds, for each format, the text
 * shown in place of each box the format ignores; UsedBoxes for a format is NineBoxes minus exactly
 * those keys, so the two never disagree. For profiles, UsedBoxes(profile) gates both BoxValuesOf,
 * which fills the boxes, and WithBoxValues, which writes them back only where the box is used and
 * the value valid. OwnProfile copies a profile under a fresh id and sets its default step through
 * WithDefaultStep.
 */
#include "parameterboxes.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

// The ranges a profile file may hold (see ParseProfile).
constexpr int MinAudioBitrate = 6;
// Same bounds ParseProfile accepts for an audio bitrate, so a value typed into the box can never
// give a profile its own file would refuse.
constexpr int MaxAudioBitrate = 512;
// Longest id ParseProfile accepts; OwnProfile trims its base to three less, so a suffix from "-2"
// to "-99" still fits within it.
constexpr qsizetype MaxIdLength = 32;

// True only for a real encode: no video part (sound only) or a stream copy leaves the size and
// quality boxes unused.
bool encodesVideo(const Profile &profile)
{
    return profile.video && !profile.video->copies();
}

// Only AAC and Opus take a bitrate; FLAC and copy have none, so their audio bitrate box stays
// grey.
bool hasAudioBitrate(const Profile &profile)
{
    return profile.audio.codec == QLatin1String("aac")
        || profile.audio.codec == QLatin1String("opus");
}

QString sourceSize()
{
    return QCoreApplication::translate("ParameterBoxes", "源文件的画面大小");
}

QString sourceFrameRate()
{
    return QCoreApplication::translate("ParameterBoxes", "源文件的帧率");
}

QString sourceChannels()
{
    return QCoreApplication::translate("ParameterBoxes", "源文件的声道（最多双声道）");
}

// RMVB and RM at the source's size run one fixed stage-two command.
QString fixedUntilSized(const QString &value)
{
    return QCoreApplication::translate("ParameterBoxes",
                                       "原始大小时固定为%1；选择画面大小后才用此项")
        .arg(value);
}

} // namespace

QMap<ParameterBox, QString> BoxesInstead(OutputFormat format, const QString &frameSize)
{
    using B = ParameterBox;
    // Built on each call, so the texts follow the translation loaded at that moment.
    QMap<ParameterBox, QString> instead;
    switch (format) {
    // RMVB and RM never use the frame rate box, whatever the size.
    case OutputFormat::Rmvb:
    case OutputFormat::Rm:
        instead[B::FrameRate] = sourceFrameRate();
        // Only at the source's size are these four fixed; once a size is picked, every RMVB and RM
        // box counts again except the frame rate.
        if (frameSize == OriginalSizeText()) {
            instead[B::VideoBitrate] = fixedUntilSized(QStringLiteral("1200 kbit/s"));
            instead[B::SampleRate] = fixedUntilSized(QCoreApplication::translate(
                "ParameterBoxes", "源文件的采样率（AC-3：32000、44100 或 48000 Hz）"));
            instead[B::AudioBitrate] = fixedUntilSized(QStringLiteral("128 kbit/s (AC-3)"));
            instead[B::Channels]
                = fixedUntilSized(QCoreApplication::translate("ParameterBoxes", "双声道"));
        }
        break;
    case OutputFormat::Mpg:
    case OutputFormat::Avi:
        instead[B::FrameSize] = sourceSize();
        instead[B::SampleRate] = QCoreApplication::translate(
            "ParameterBoxes", "源文件的采样率（MP2：32000、44100 或 48000 Hz）");
        instead[B::Channels] = sourceChannels();
        break;
    case OutputFormat::Mp4Hd:
        instead[B::FrameSize] = sourceSize();
        instead[B::FrameRate] = sourceFrameRate();
        instead[B::SampleRate] = QCoreApplication::translate("ParameterBoxes", "源文件的采样率");
        instead[B::Channels] = sourceChannels();
        break;
    // MOV encodes at constant quality, so the video bitrate box has no effect and its audio is
    // fixed.
    case OutputFormat::Mov:
        instead[B::VideoBitrate] = QCoreApplication::translate(
            "ParameterBoxes", "恒定画质（H.264，CRF 22），码率随画面而定");
        instead[B::FrameRate] = sourceFrameRate();
        instead[B::SampleRate] = QStringLiteral("48000 Hz (AAC)");
        instead[B::AudioBitrate] = QStringLiteral("128 kbit/s (AAC)");
        instead[B::Channels] = QCoreApplication::translate("ParameterBoxes", "双声道");
        break;
    // Both phone formats share the same fixed audio and the encoder's default rate control.
    case OutputFormat::Mp4Phone:
    case OutputFormat::Phone3gp:
        instead[B::VideoBitrate] = QCoreApplication::translate(
            "ParameterBoxes", "MPEG-4 编码器的默认码率控制（目标 200 kbit/s）");
        instead[B::FrameRate] = sourceFrameRate();
        instead[B::SampleRate] = QStringLiteral("8000 Hz (AMR-NB)");
        instead[B::AudioBitrate] = QStringLiteral("12.2 kbit/s (AMR-NB)");
        instead[B::Channels] = QCoreApplication::translate("ParameterBoxes", "单声道");
        break;
    case OutputFormat::Mp3: {
        // One text for all three video boxes; sample rate, audio bitrate and channels stay used.
        const QString soundOnly = QCoreApplication::translate("ParameterBoxes", "MP3 只有声音");
        instead[B::FrameSize] = soundOnly;
        instead[B::VideoBitrate] = soundOnly;
        instead[B::FrameRate] = soundOnly;
        break;
    }
    }
    return instead;
}

ParameterBoxes UsedBoxes(OutputFormat format, const QString &frameSize)
{
    // Example: Mp4Hd removes frame size, frame rate, sample rate and channels, leaving the video
    // and audio bitrate. Quality is not in NineBoxes, so no format reports it.
    ParameterBoxes used = NineBoxes;
    for (const ParameterBox box : BoxesInstead(format, frameSize).keys())
        used &= ~ParameterBoxes(box);
    return used;
}

ParameterBoxes UsedBoxes(const Profile &profile)
{
    // Video bitrate, frame rate and sample rate are never set for a profile, so those boxes are
    // always grey for one.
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
        // A limit of 0 means none and is shown as the original size; 1280 and 720 give "1280x720".
        values.frameSize = video.maxWidth > 0
            ? QStringLiteral("%1x%2").arg(video.maxWidth).arg(video.maxHeight)
            : OriginalSizeText();
        // An empty or unknown step falls back to the profile's default.
        values.quality = video.stepValue(quality) ? quality : video.defaultStep;
    }
    if (hasAudioBitrate(profile) && profile.audio.bitrate > 0)
        values.audioBitrate = QString::number(profile.audio.bitrate);
    // Channel counts other than 1 or 2 (a file may hold up to 8) leave the index at -1, an empty
    // box.
    if (profile.audio.codec != QLatin1String("copy")
        && (profile.audio.channels == 1 || profile.audio.channels == 2))
        values.channelIndex = profile.audio.channels - 1;
    return values;
}

Profile WithBoxValues(Profile profile, const ProfileBoxValues &values)
{
    // Writing is gated by the same set the window greys by, so a box the profile ignores changes
    // nothing; FrameSize is in it only when the profile encodes video, so profile.video is present
    // below.
    const ParameterBoxes used = UsedBoxes(profile);
    if (used.testFlag(ParameterBox::FrameSize)) {
        // The form a profile file's maxSize takes.
        static const QRegularExpression size(
            QStringLiteral("^([1-9][0-9]{1,4})x([1-9][0-9]{1,4})$"));
        const QRegularExpressionMatch match = size.match(values.frameSize.trimmed());
        // The original-size text is checked before the pattern and clears the limit; any other
        // text not of the WxH form (each side 2 to 5 digits, no leading zero) keeps the old limit.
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
        // Non-numeric or out-of-range text, such as "abc" or "600", keeps the profile's bitrate.
        if (number && bitrate >= MinAudioBitrate && bitrate <= MaxAudioBitrate)
            profile.audio.bitrate = bitrate;
    }
    // Index -1 leaves the channels as they are; it does not set them back to the source's.
    if (used.testFlag(ParameterBox::Channels)
        && (values.channelIndex == 0 || values.channelIndex == 1))
        profile.audio.channels = values.channelIndex + 1;
    return profile;
}

Profile OwnProfile(const Profile &from, const QString &name, const QString &quality,
                   const QStringList &takenIds)
{
    Profile own = from;
    // Trace: "web" gives "my-web", then "my-web-2", "my-web-3" and so on while taken; an id
    // already starting with "my-" is not prefixed again.
    const QString base
        = (from.id.startsWith(QLatin1String("my-")) ? from.id : QStringLiteral("my-") + from.id)
              .left(MaxIdLength - 3);
    own.id = base;
    for (int n = 2; takenIds.contains(own.id); ++n)
        own.id = base + QLatin1Char('-') + QString::number(n);
    // Both names take the user's single text.
    own.nameZh = name.trimmed();
    own.nameEn = name.trimmed();
    return WithDefaultStep(own, quality);
}

Profile WithDefaultStep(Profile profile, const QString &quality)
{
    // A profile without encoded video, or an unknown step, comes back unchanged.
    if (encodesVideo(profile) && profile.video->stepValue(quality))
        profile.video->defaultStep = quality;
    return profile;
}
