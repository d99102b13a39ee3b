/*
 * Tells, for each output format, which parameter boxes its commands really read, and for each box
 * they do not read, a translated text of what the output gets instead. Every box starts as used
 * (BoxUse's default) and only the exceptions are marked. The texts match the fixed values written
 * into the stage commands, so the tooltip and the command line's note agree with what is run. For
 * RMVB and RM the answer also depends on the frame size, since their second stage uses fixed
 * values at the source's size.
 */
#include "boxuse.h"

#include <QCoreApplication>

namespace {

// Marks a box as not used, with the text shown in its place.
BoxUse unused(const QString &instead)
{
    return {false, instead};
}

QString sourceSize()
{
    return QCoreApplication::translate("BoxUse", "源文件的画面大小");
}

QString sourceFrameRate()
{
    return QCoreApplication::translate("BoxUse", "源文件的帧率");
}

QString sourceChannels()
{
    return QCoreApplication::translate("BoxUse", "源文件的声道（最多双声道）");
}

// RMVB and RM at the source's size run one fixed stage-two command.
QString fixedUntilSized(const QString &value)
{
    return QCoreApplication::translate("BoxUse", "原始大小时固定为%1；选择画面大小后才用此项")
        .arg(value);
}

} // namespace

BoxUses UsedBoxes(OutputFormat format, const QString &frameSize)
{
    using B = ParameterBox;
    // A format not named in the switch keeps all six boxes used.
    BoxUses uses;
    switch (format) {
    case OutputFormat::Rmvb:
    case OutputFormat::Rm:
        uses[B::FrameRate] = unused(sourceFrameRate());
        // At the source's size, stage two runs a fixed command with no -b, -ar, -ab or -ac taken
        // from the boxes; once a size is chosen, all of them are read and only the frame rate
        // stays unused.
        if (frameSize == OriginalSizeText()) {
            uses[B::VideoBitrate] = unused(fixedUntilSized(QStringLiteral("1200 kbit/s")));
            uses[B::SampleRate] = unused(fixedUntilSized(QCoreApplication::translate(
                "BoxUse", "源文件的采样率（AC-3：32000、44100 或 48000 Hz）")));
            uses[B::AudioBitrate] = unused(fixedUntilSized(QStringLiteral("128 kbit/s (AC-3)")));
            uses[B::Channels]
                = unused(fixedUntilSized(QCoreApplication::translate("BoxUse", "双声道")));
        }
        break;
    // These formats' stage one passes the bitrates and frame rate but no size, sample rate or
    // channel count, so those three come from the source.
    case OutputFormat::Mpg:
    case OutputFormat::Avi:
        uses[B::FrameSize] = unused(sourceSize());
        uses[B::SampleRate] = unused(QCoreApplication::translate(
            "BoxUse", "源文件的采样率（MP2：32000、44100 或 48000 Hz）"));
        uses[B::Channels] = unused(sourceChannels());
        break;
    case OutputFormat::Mp4Hd:
        uses[B::FrameSize] = unused(sourceSize());
        uses[B::FrameRate] = unused(sourceFrameRate());
        uses[B::SampleRate] = unused(QCoreApplication::translate("BoxUse", "源文件的采样率"));
        uses[B::Channels] = unused(sourceChannels());
        break;
    // Stage two passes a size only when one is chosen and fixes the audio at two channels, 48000
    // Hz and 128k, so only the frame size box stays in use.
    case OutputFormat::Mov:
        uses[B::VideoBitrate] = unused(
            QCoreApplication::translate("BoxUse", "恒定画质（H.264，CRF 22），码率随画面而定"));
        uses[B::FrameRate] = unused(sourceFrameRate());
        uses[B::SampleRate] = unused(QStringLiteral("48000 Hz (AAC)"));
        uses[B::AudioBitrate] = unused(QStringLiteral("128 kbit/s (AAC)"));
        uses[B::Channels] = unused(QCoreApplication::translate("BoxUse", "双声道"));
        break;
    // Stage two fixes the audio at one channel, 8000 Hz and 12.2k AMR, and passes no video
    // bitrate, so the encoder's own rate control applies.
    case OutputFormat::Mp4Phone:
    case OutputFormat::Phone3gp:
        uses[B::VideoBitrate] = unused(QCoreApplication::translate(
            "BoxUse", "MPEG-4 编码器的默认码率控制（目标 200 kbit/s）"));
        uses[B::FrameRate] = unused(sourceFrameRate());
        uses[B::SampleRate] = unused(QStringLiteral("8000 Hz (AMR-NB)"));
        uses[B::AudioBitrate] = unused(QStringLiteral("12.2 kbit/s (AMR-NB)"));
        uses[B::Channels] = unused(QCoreApplication::translate("BoxUse", "单声道"));
        break;
    // The MP3 command takes its sample rate, audio bitrate and channels from the boxes; only the
    // three video boxes are unused.
    case OutputFormat::Mp3: {
        const QString soundOnly = QCoreApplication::translate("BoxUse", "MP3 只有声音");
        uses[B::FrameSize] = unused(soundOnly);
        uses[B::VideoBitrate] = unused(soundOnly);
        uses[B::FrameRate] = unused(soundOnly);
        break;
    }
    }
    return uses;
}
