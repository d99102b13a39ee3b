/*
 * Builds the encoder command lines for one file. A profile runs as a single adapter command; a
 * format runs one or two stages, where stage one writes an intermediate file at the layout's path
 * and stage two turns it into the output. Each command carries its program, its arguments, the
 * indexes of the arguments that are paths (pathArguments) and its output path. The final name
 * comes from finalOutputPath, which chooses a source-named or clock-named path and then a free
 * variant of it. StageCount, StageOneRunner, OutputExtension and EncoderProcessName each take the
 * same profile-or-format branch the builders take.
 */
#include "commandbuilder.h"

#include "platform/hardwareencoding.h"

namespace {

// One tool name serves a profile both as the program to run and as the name of its process.
const QString ProfileTool = QStringLiteral("coder");

// Source naming keeps the input's name; other naming builds the name from the clock time.
// FreeOutputPath then changes it until isTaken no longer reports it in use.
QString finalOutputPath(const ConversionSettings &settings, const QString &inputPath, QTime clock,
                        const Layout &layout, const PathTaken &isTaken)
{
    const QString extension = OutputExtension(settings);
    const QString named = settings.naming == OutputNaming::Source
        ? MakeSourceNamedPath(settings.outputFolder, inputPath, extension, layout.separator)
        : MakeOutputPath(settings.outputFolder, inputPath, extension, clock, layout.separator);
    return FreeOutputPath(named, extension, layout.separator, isTaken, settings.naming);
}

// Appends the output path as the last, quoted argument.
EncoderCommand withOutput(EncoderCommand command, const QString &outputPath)
{
    // The index is taken before the append, so it points at the output: with four arguments, the
    // output lands at index 4.
    command.pathArguments << command.arguments.size();
    command.arguments << outputPath;
    command.outputPath = outputPath;
    return command;
}

// What the adapter adds to a profile's encoded video: the graphics card's encoder (where it has one
// for the codec) and the measure of the output's quality.
QStringList videoExtras(const ConversionSettings &settings)
{
    const std::optional<VideoRecipe> &video = settings.profile->video;
    // Nothing is added when the profile has no video or only copies it.
    if (!video || video->copies())
        return {};
    QStringList o;
    const HardwareEncoder card = HardwareEncoder::fromText(settings.hardware);
    // -hw is added only when a card is set and it has an encoder name for this codec.
    if (!card.isNull() && !HardwareEncoderName(card.kind, video->codec).isEmpty())
        o << "-hw" << card.text();
    if (settings.measure)
        o << "-measure";
    return o;
}

// A profile's one run: the FFmpeg-syntax adapter from the source to the final file.
EncoderCommand profileCommand(const ConversionSettings &settings, const QString &inputPath,
                              QTime clock, const Layout &layout, const PathTaken &isTaken)
{
    EncoderCommand command;
    command.program = layout.toolPath(ProfileTool);
    command.arguments = QStringList{"-i", inputPath, "-y"}
        + ProfileOptions(*settings.profile, settings.quality) + videoExtras(settings)
        + settings.fit.adapterOptions();
    // Index 1 is the input after "-i"; withOutput then adds the output's index.
    command.pathArguments = {1};
    return withOutput(command, finalOutputPath(settings, inputPath, clock, layout, isTaken));
}

} // namespace

int StageCount(const ConversionSettings &settings)
{
    // A profile is always a single run.
    return settings.profile ? 1 : FormatStageCount(settings.format);
}

RunnerSlot StageOneRunner(const ConversionSettings &settings)
{
    // Profiles always run on the FFmpeg runner.
    return settings.profile ? RunnerSlot::Ffmpeg : RouteOf(settings.format).stageOneRunner;
}

QString OutputExtension(const ConversionSettings &settings)
{
    return settings.profile ? settings.profile->extension() : FormatExtension(settings.format);
}

EncoderCommand BuildStageOneCommand(const ConversionSettings &settings, const QString &inputPath,
                                    QTime clock, const Layout &layout, const PathTaken &isTaken)
{
    const ConversionSettings &s = settings;
    if (s.profile)
        return profileCommand(s, inputPath, clock, layout, isTaken);
    EncoderCommand command;
    command.program = layout.toolPath(RouteOf(s.format).stageOneTool);

    switch (s.format) {
    case OutputFormat::Rmvb:
    case OutputFormat::Rm:
    case OutputFormat::Mov:
    case OutputFormat::Mp4Phone:
    case OutputFormat::Phone3gp:
        // Stage one for these formats ignores the boxes and writes the intermediate AVI with fixed
        // settings; the user's values take effect only in stage two, and only the input is listed
        // among the path arguments.
        command.arguments = {inputPath,
                             "-oac",
                             "mp3lame",
                             "-lameopts",
                             "preset=320",
                             "-ovc",
                             "lavc",
                             "-lavcopts",
                             "vcodec=mpeg4:vbitrate=1200",
                             "-of",
                             "avi",
                             "-o",
                             layout.intermediatePath()};
        command.pathArguments = {0};
        command.outputPath = layout.intermediatePath();
        return command;
    // The user's bitrates and frame rate go to stage one; the arguments end at "-o", and
    // withOutput appends the final file after it.
    case OutputFormat::Mpg:
    case OutputFormat::Avi:
        command.arguments = {inputPath,
                             "-oac",
                             "lavc",
                             "-lavcopts",
                             "acodec=mp2:abitrate=" + s.audioBitrate,
                             "-ovc",
                             "lavc",
                             "-lavcopts",
                             "vcodec=mpeg1video:vbitrate=" + s.videoBitrate + ":vpass=1",
                             "-ofps",
                             s.frameRate,
                             "-of",
                             "lavf",
                             "-lavfopts",
                             "format=yuv4mpeg",
                             "-o"};
        break;
    // The audio bitrate box is passed as the LAME preset, for example "preset=128".
    case OutputFormat::Mp4Hd:
        command.arguments = {inputPath,
                             "-oac",
                             "mp3lame",
                             "-lameopts",
                             "preset=" + s.audioBitrate,
                             "-ovc",
                             "lavc",
                             "-lavcopts",
                             "vcodec=mpeg4:vbitrate=" + s.videoBitrate,
                             "-of",
                             "avi",
                             "-o"};
        break;
    case OutputFormat::Mp3:
        // A single FFmpeg-syntax run straight to the final file, with the input at index 1 and the
        // sample rate, bitrate and channels from the boxes.
        command.arguments = {"-i",  inputPath,       "-y",  "-vn",
                             "-ar", s.sampleRate,    "-ab", s.audioBitrate + "k",
                             "-ac", s.channelCount()};
        command.pathArguments = {1};
        return withOutput(command, finalOutputPath(s, inputPath, clock, layout, isTaken));
    }
    // The formats that break out of the switch put the input first.
    command.pathArguments = {0};
    return withOutput(command, finalOutputPath(s, inputPath, clock, layout, isTaken));
}

EncoderCommand BuildStageTwoCommand(const ConversionSettings &settings, const QString &inputPath,
                                    QTime clock, const Layout &layout, const PathTaken &isTaken)
{
    const ConversionSettings &s = settings;
    const FormatRoute route = RouteOf(s.format);
    // Profiles and formats with no second stage get an empty command.
    if (s.profile || !route.hasStageTwo())
        return {};

    EncoderCommand command;
    command.program = layout.toolPath(route.stageTwoTool);
    // Argument 1 is the intermediate path; BuildOnePassCommand relies on this position.
    command.arguments = {"-i", layout.intermediatePath(), "-y"};
    // The original-size text means no -s is passed, and RMVB and RM then use the fixed branch.
    const bool sized = s.frameSize != OriginalSizeText();

    switch (s.format) {
    case OutputFormat::Rmvb:
    case OutputFormat::Rm:
        // Example: with size "640x480" the command gets -s 640x480 -vcodec rv10 -b followed by the
        // video bitrate with "k" added, then the sample rate, audio bitrate and channels from the
        // boxes.
        if (sized)
            command.arguments << "-s" << s.frameSize << "-vcodec"
                              << "rv10"
                              << "-b" << s.videoBitrate + "k"
                              << "-f"
                              << "rm"
                              << "-ar" << s.sampleRate << "-ab" << s.audioBitrate + "k"
                              << "-ac" << s.channelCount();
        else
            command.arguments << "-vcodec"
                              << "rv10"
                              << "-b"
                              << "1200k"
                              << "-f"
                              << "rm"
                              << "-ab"
                              << "128k"
                              << "-ac"
                              << "2";
        break;
    case OutputFormat::Mov:
        if (sized)
            command.arguments << "-s" << s.frameSize;
        command.arguments << "-ac"
                          << "2"
                          << "-ar"
                          << "48000"
                          << "-ab"
                          << "128k";
        break;
    case OutputFormat::Mp4Phone:
    case OutputFormat::Phone3gp:
        // At the source's size the phone formats still get an explicit 320x240.
        command.arguments << "-s" << (sized ? s.frameSize : QStringLiteral("320x240")) << "-vcodec"
                          << "mpeg4"
                          << "-acodec"
                          << "amr_nb"
                          << "-ac"
                          << "1"
                          << "-ar"
                          << "8000"
                          << "-ab"
                          << "12.2k";
        break;
    default:
        return {};
    }
    return withOutput(command, finalOutputPath(s, inputPath, clock, layout, isTaken));
}

EncoderCommand BuildOnePassCommand(const ConversionSettings &settings, const QString &inputPath,
                                   QTime clock, const Layout &layout, const PathTaken &isTaken)
{
    // One-stage settings simply use stage one.
    if (StageCount(settings) == 1)
        return BuildStageOneCommand(settings, inputPath, clock, layout, isTaken);
    EncoderCommand command = BuildStageTwoCommand(settings, inputPath, clock, layout, isTaken);
    // Stage two's options are applied to the source directly; marking index 1 as a path puts it
    // ahead of the output index that withOutput recorded.
    command.arguments[1] = inputPath; // after "-i", in place of the intermediate
    command.pathArguments.prepend(1);
    return command;
}

QString EncoderProcessName(OutputFormat format, int stage, const Layout &layout)
{
    const FormatRoute route = RouteOf(format);
    // Any stage other than 1 or 2 has no tool, so an empty name is returned.
    const QString tool = stage == 1 ? route.stageOneTool
        : stage == 2                ? route.stageTwoTool
                                    : QString();
    return tool.isEmpty() ? QString() : layout.toolImageName(tool);
}

QString EncoderProcessName(const ConversionSettings &settings, int stage, const Layout &layout)
{
    // A profile has a process only in stage 1.
    if (settings.profile)
        return stage == 1 ? layout.toolImageName(ProfileTool) : QString();
    return EncoderProcessName(settings.format, stage, layout);
}
