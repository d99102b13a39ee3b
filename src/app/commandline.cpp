/*
 * Parses the argument list with QCommandLineParser into a CommandLineRequest, checks each value
 * and how the options combine, and turns the request into settings. ParseCommandLine builds its
 * options from the optionRows table, rewords the parser's errors, checks the valued options in the
 * order given, then applies the rules of each mode. ResolveProfile then looks up or loads the
 * profile and checks the request's fit and quality. The applyTo overloads copy the given values
 * into ConversionSettings or BatchSetup. LanguageOption reads --lang straight from the raw
 * arguments, apart from the parser, and HelpText is built from the same optionRows table the
 * parser uses.
 */
#include "commandline.h"

#include "app/terminaltext.h"
#include "convert/parameterboxes.h"
#include "platform/hardwareencoding.h"
#include "settings/batchoptions.h"
#include "settings/valueranges.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The texts' translation context.
struct CommandLine {
    // Gives the struct a static tr() that looks texts up in the "CommandLine" context, the same
    // context the QT_TRANSLATE_NOOP markers in optionRows use.
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

// --format's words for the nine formats, in their order.
const QStringList &formatWords()
{
    // Each word's index is cast straight to OutputFormat, so the list order must follow the
    // enum's: "mp4hd" at index 4 becomes OutputFormat 4.
    static const QStringList names{"rmvb", "rm",       "mpg", "avi", "mp4hd",
                                   "mov",  "mp4phone", "3gp", "mp3"};
    return names;
}

// A known word wins, in any letter case ("MP3" gives index 8). Otherwise a whole number goes
// through FormatFromIndex, and anything else gives nullopt, which ParseCommandLine then keeps as a
// possible profile id.
std::optional<OutputFormat> formatFromWord(const QString &word)
{
    const qsizetype named = formatWords().indexOf(word.toLower());
    if (named >= 0)
        return static_cast<OutputFormat>(named);
    bool ok = false;
    const int index = word.toInt(&ok);
    return ok ? FormatFromIndex(index) : std::nullopt;
}

// Accepts digits with an optional fractional part, such as "25" or "29.97". Signs, exponents, ".5"
// and "5." are refused, while "0" passes here and is left to ValueRangeError.
bool isPositiveNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

// Width and height of one to five digits each, with no leading zero, joined by a lower-case x:
// "1280x720" passes, while "0x720", "1280X720" and "123456x1" do not.
bool isFrameSize(const QString &text)
{
    static const QRegularExpression size(QStringLiteral("^[1-9][0-9]{0,4}x[1-9][0-9]{0,4}$"));
    return size.match(text).hasMatch();
}

// Every other field of the returned request keeps its default; callers only read mode and error
// from it.
CommandLineRequest usageError(const QString &message)
{
    CommandLineRequest request;
    request.mode = CommandLineRequest::Mode::UsageError;
    request.error = message;
    return request;
}

// Every option, in the order the help lists them; a name of one letter is a short form.
struct OptionRow {
    // A null second entry is skipped by optionOf and HelpText, so options with one name leave it
    // null.
    std::array<const char *, 2> names;
    const char *valueName; // nullptr for a switch
    const char *description;
};

// The descriptions are only marked for translation here: optionOf hands them to the parser
// untranslated, and HelpText translates them through CommandLine::tr.
const OptionRow optionRows[] = {
    {{"batch", nullptr},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine", "不打开窗口直接转换，进度输出到 stderr")},
    {{"dry-run", nullptr},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine", "列出批量转换将运行的每条命令，不运行")},
    {{"ffmpeg", nullptr},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine", "与 --dry-run 一起使用：每条命令下列出它运行的 FFmpeg 命令")},
    {{"format", nullptr},
     "N|rmvb|rm|mpg|avi|mp4hd|mov|mp4phone|3gp|mp3|ID",
     QT_TRANSLATE_NOOP("CommandLine", "输出格式，按序号或名称，或配置的标识（见 --formats）")},
    {{"formats", nullptr},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine", "列出每种格式和配置，每行一个，标识在前")},
    {{"profile", nullptr}, "FILE", QT_TRANSLATE_NOOP("CommandLine", "使用配置文件转换")},
    {{"quality", nullptr},
     "small|good|high|best",
     QT_TRANSLATE_NOOP("CommandLine", "配置的画质：小文件、标准、高画质、最佳画质")},
    {{"export-profile", nullptr},
     "ID FILE",
     QT_TRANSLATE_NOOP("CommandLine", "把配置写入文件，供另一台电脑使用")},
    {{"output", nullptr}, "DIR", QT_TRANSLATE_NOOP("CommandLine", "输出目录")},
    {{"size", nullptr}, "WxH|original", QT_TRANSLATE_NOOP("CommandLine", "画面大小")},
    {{"vbitrate", nullptr}, "N", QT_TRANSLATE_NOOP("CommandLine", "视频码率，单位 kbit/s")},
    {{"fps", nullptr}, "N", QT_TRANSLATE_NOOP("CommandLine", "帧率")},
    {{"rate", nullptr}, "N", QT_TRANSLATE_NOOP("CommandLine", "音频采样率，单位 Hz")},
    {{"abitrate", nullptr}, "N", QT_TRANSLATE_NOOP("CommandLine", "音频码率，单位 kbit/s")},
    {{"channels", nullptr}, "mono|stereo", QT_TRANSLATE_NOOP("CommandLine", "声道")},
    {{"target-size", nullptr},
     "SIZE",
     QT_TRANSLATE_NOOP(
         "CommandLine",
         "输出文件不超过此大小（K、M、G 以 1000 计，KiB、MiB、GiB 以 1024 计），两遍编码视频")},
    {{"loudness", nullptr},
     "LUFS|off",
     QT_TRANSLATE_NOOP("CommandLine",
                       "把每条音轨的响度调整到此值（LUFS，如 -23、-14），先测量再调整")},
    {{"jobs", nullptr},
     "N",
     QT_TRANSLATE_NOOP("CommandLine", "同时转换的文件数，1 到 16（默认 1）")},
    {{"one-pass", nullptr},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine", "两步转换的格式改为从源文件一次转换完成")},
    {{"hw", nullptr},
     "off|auto|vaapi|qsv|nvenc",
     QT_TRANSLATE_NOOP("CommandLine",
                       "用显卡编码 H.264、H.265 配置（VA-API 也编码 VP9）：off 不用（默认），"
                       "auto 用试编码成功的第一块")},
    {{"measure", nullptr},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine", "每个视频输出完成后，测量它与源文件相比的 SSIM 和 PSNR")},
    {{"progress", nullptr},
     "json",
     QT_TRANSLATE_NOOP("CommandLine",
                       "与 --batch 一起使用：每个文件的进度以 JSON 行输出到 stdout")},
    {{"no-keep-date", nullptr},
     nullptr,
     QT_TRANSLATE_NOOP("CommandLine", "输出文件的日期取转换之时，而非源文件的日期")},
    {{"name", nullptr},
     "source|time",
     QT_TRANSLATE_NOOP("CommandLine", "输出文件名：源文件名，或源文件名加时间（默认）")},
    {{"home", nullptr}, "DIR", QT_TRANSLATE_NOOP("CommandLine", "程序目录，用于便携版")},
    {{"lang", nullptr}, "zh|en", QT_TRANSLATE_NOOP("CommandLine", "界面和消息的语言：中文或英文")},
    {{"h", "help"}, nullptr, QT_TRANSLATE_NOOP("CommandLine", "显示本帮助")},
    {{"v", "version"}, nullptr, QT_TRANSLATE_NOOP("CommandLine", "显示版本")},
};

// Width of the help's name column; an entry at least this long puts its description on the next
// line.
constexpr qsizetype HelpColumn = 30;

// Must list every row of optionRows that has a valueName (both hold the same nineteen options).
// The value loop skips any name missing here, and parseError uses the list to tell a missing value
// from a switch given one.
const QStringList valuedOptions{"home", "format",      "output",   "size",     "vbitrate",
                                "fps",  "rate",        "abitrate", "channels", "jobs",
                                "lang", "progress",    "profile",  "quality",  "export-profile",
                                "hw",   "target-size", "loudness", "name"};

// One-letter names become short forms under QCommandLineParser's own rules; setting a value name
// makes the option take a value.
QCommandLineOption optionOf(const OptionRow &row)
{
    QStringList names;
    for (const char *name : row.names)
        if (name)
            names << QLatin1String(name);
    QCommandLineOption option(names, QString::fromUtf8(row.description));
    if (row.valueName)
        option.setValueName(QLatin1String(row.valueName));
    return option;
}

// The parser's complaint in the words the command line has always used.
QString parseError(const QCommandLineParser &parser, const QStringList &arguments)
{
    // The parser reports an unknown name without dashes, so the raw arguments are searched to show
    // it as the user wrote it: "--foo" or "--foo=1" is reported as "--foo", otherwise as "-foo".
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString name = unknown.constFirst();
        const QString asLong = QStringLiteral("--") + name;
        const bool long_ = std::any_of(arguments.cbegin(), arguments.cend(), [&](const QString &a) {
            return a == asLong || a.startsWith(asLong + QLatin1Char('='));
        });
        return CommandLine::tr("未知选项 %1").arg(long_ ? asLong : QStringLiteral("-") + name);
    }
    // A valued option as the last argument.
    const QString last = arguments.isEmpty() ? QString() : arguments.constLast();
    // Only the last argument can lack a value: a valued option in the middle takes the next
    // argument as its value. For example, arguments ending in "--jobs" give the needs-a-value
    // message for --jobs.
    if (last.startsWith(QLatin1String("--")) && valuedOptions.contains(last.mid(2)))
        return CommandLine::tr("%1 需要一个值").arg(last);
    // A switch given a value (--batch=1): no option of that form exists.
    const auto withValue = std::find_if(arguments.cbegin(), arguments.cend(), [](const QString &a) {
        // section keeps the part before the first '='. So "--batch=1" checks "batch", which takes
        // no value, and the whole argument is reported as unknown.
        return a.startsWith(QLatin1String("--")) && a.contains(QLatin1Char('='))
            && !valuedOptions.contains(a.mid(2).section(QLatin1Char('='), 0, 0));
    });
    if (withValue != arguments.cend())
        return CommandLine::tr("未知选项 %1").arg(*withValue);
    // Anything else keeps the parser's own wording.
    return parser.errorText();
}

// The usage lines shared by UsageText and HelpText.
QString synopsis()
{
    return CommandLine::tr("用法：velkarin [--home DIR] [--lang zh|en] [文件|文件夹...]\n"
                           "      velkarin --batch   [选项] 文件|文件夹...\n"
                           "      velkarin --dry-run [--ffmpeg] [选项] 文件|文件夹...\n"
                           "      velkarin --formats\n"
                           "      velkarin --export-profile ID 文件\n");
}

} // namespace

// Only values the user gave replace settings: each optional is copied only when set. The format is
// applied before the profile, and quality is set only together with a profile.
void CommandLineRequest::applyTo(ConversionSettings &settings) const
{
    if (format)
        settings.selectFormat(*format);
    if (profile) {
        settings.selectProfile(*profile);
        settings.quality = quality;
    }
    if (outputFolder)
        settings.outputFolder = *outputFolder;
    if (frameSize)
        settings.frameSize = *frameSize;
    if (videoBitrate)
        settings.videoBitrate = *videoBitrate;
    if (frameRate)
        settings.frameRate = *frameRate;
    if (sampleRate)
        settings.sampleRate = *sampleRate;
    if (audioBitrate)
        settings.audioBitrate = *audioBitrate;
    if (channelIndex)
        settings.channelIndex = *channelIndex;
    // A profile takes the size limit, the audio bitrate and the channels as its boxes in the
    // window do.
    if (settings.profile) {
        // Options not given reach WithBoxValues as an empty text or a channel index of -1.
        ProfileBoxValues values;
        values.frameSize = frameSize.value_or(QString());
        values.audioBitrate = audioBitrate.value_or(QString());
        values.channelIndex = channelIndex.value_or(-1);
        settings.profile = WithBoxValues(*settings.profile, values);
    }
    // Unlike the optional fields, measure is always copied, so a request without --measure
    // switches it off.
    settings.measure = measure;
    if (sizeLimit)
        settings.fit.sizeLimit = *sizeLimit;
    if (loudness)
        settings.fit.loudness = *loudness;
}

// The stored options combine with the flags: --one-pass can only switch one-pass on, and
// --no-keep-date can only switch date keeping off. jobsChosen records that the job count came from
// the command line.
void CommandLineRequest::applyTo(BatchSetup &setup) const
{
    applyTo(setup.settings);
    if (jobs) {
        setup.options.jobs = *jobs;
        setup.jobsChosen = true;
    }
    setup.options.onePass = setup.options.onePass || onePass;
    setup.options.keepDate = setup.options.keepDate && !noKeepDate;
    if (naming)
        setup.options.naming = *naming;
}

QStringList CommandLineRequest::unusedOptionNotes(const ConversionSettings &settings) const
{
    // With a profile there are no notes, since applyTo feeds these values into the profile's boxes
    // instead.
    if (settings.profile)
        return {};
    using B = ParameterBox;
    const struct {
        bool given;
        const char *option;
        ParameterBox box;
    } options[] = {
        {frameSize.has_value(), "--size", B::FrameSize},
        {videoBitrate.has_value(), "--vbitrate", B::VideoBitrate},
        {frameRate.has_value(), "--fps", B::FrameRate},
        {sampleRate.has_value(), "--rate", B::SampleRate},
        {audioBitrate.has_value(), "--abitrate", B::AudioBitrate},
        {channelIndex.has_value(), "--channels", B::Channels},
    };
    // BoxesInstead maps some boxes to a text for this format and frame size. Each given option
    // whose box is in the map yields one note naming the format word, the option and that text.
    const QMap<ParameterBox, QString> instead = BoxesInstead(settings.format, settings.frameSize);
    QStringList notes;
    for (const auto &option : options) {
        if (option.given && instead.contains(option.box))
            notes << CommandLine::tr("注意：%1 格式不用 %2，转换时用：%3")
                         .arg(formatWords().value(int(settings.format)),
                              QLatin1String(option.option), instead.value(option.box));
    }
    return notes;
}

CommandLineRequest ParseCommandLine(const QStringList &arguments)
{
    using Mode = CommandLineRequest::Mode;
    // Every row is registered, including help and version, so the parser itself recognises -h,
    // --help, -v and --version.
    QCommandLineParser parser;
    for (const OptionRow &row : optionRows)
        parser.addOption(optionOf(row));
    // The parser wants the program's name first; "--" ends the options as it always has.
    if (!parser.parse(QStringList{QStringLiteral("velkarin")} + arguments))
        return usageError(parseError(parser, arguments));

    CommandLineRequest request;
    // --help is checked before --version. Either one returns the request at once, with every other
    // option and file ignored; otherwise the mode is still its default, Window.
    if (parser.isSet(QStringLiteral("help")))
        request.mode = Mode::Help;
    else if (parser.isSet(QStringLiteral("version")))
        request.mode = Mode::Version;
    if (request.mode != Mode::Window)
        return request;
    const bool batch = parser.isSet(QStringLiteral("batch"));
    const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
    const bool formats = parser.isSet(QStringLiteral("formats"));
    const bool exportProfile = parser.isSet(QStringLiteral("export-profile"));
    // Adding the flags as ints counts how many mode switches were given; two or more is a usage
    // error.
    if (int(batch) + int(dryRun) + int(formats) + int(exportProfile) > 1)
        return usageError(
            CommandLine::tr("--batch、--dry-run、--formats 和 --export-profile 只能用其一"));
    request.mode = batch ? Mode::Batch
        : dryRun         ? Mode::DryRun
        : formats        ? Mode::Formats
        : exportProfile  ? Mode::ExportProfile
                         : Mode::Window;
    request.onePass = parser.isSet(QStringLiteral("one-pass"));
    request.noKeepDate = parser.isSet(QStringLiteral("no-keep-date"));
    request.measure = parser.isSet(QStringLiteral("measure"));
    request.showFfmpeg = parser.isSet(QStringLiteral("ffmpeg"));

    // Values in the order given, so the first bad one is the one reported and a repeated
    // option's last value wins.
    QHash<QString, qsizetype> seen;
    // Starts true for the conversion switches. The loop then adds every valued option except
    // --home, --lang and --progress, so in Window mode "--fps 25" is refused while "--lang en" is
    // not.
    bool conversionOptions = request.onePass || request.noKeepDate || request.measure;
    // optionNames lists names in argument order, repeating a name each time it appears. seen
    // counts how often each name has been met, so "--fps 25 --fps 30" checks 25, then 30, and 30
    // is kept.
    for (const QString &name : parser.optionNames()) {
        if (!valuedOptions.contains(name))
            continue;
        const QString arg = QStringLiteral("--") + name;
        // The post-increment reads the count before it rises: the first occurrence reads index 0.
        const QString value = parser.values(name).at(seen[name]++);
        const auto badValue
            = [&] { return usageError(CommandLine::tr("%1 的值无效：%2").arg(arg, value)); };
        conversionOptions = conversionOptions
            || (name != QLatin1String("home") && name != QLatin1String("lang")
                && name != QLatin1String("progress"));

        if (arg == QLatin1String("--home")) {
            if (value.isEmpty())
                return badValue();
            // Stored as an absolute, cleaned path, resolved against the current folder.
            request.home = QDir::cleanPath(QFileInfo(value).absoluteFilePath());
        } else if (arg == QLatin1String("--lang")) {
            if (value != QLatin1String("zh") && value != QLatin1String("en"))
                return badValue();
            request.language = value;
        } else if (arg == QLatin1String("--progress")) {
            if (value != QLatin1String("json"))
                return badValue();
            request.jsonProgress = true;
        } else if (arg == QLatin1String("--format")) {
            // A word of none of the nine may name a profile, which only the loaded ones tell.
            request.format = formatFromWord(value);
            // A value that gives no format, whether an unknown word or a number FormatFromIndex
            // refuses, becomes profileId, which ResolveProfile checks against the loaded profiles.
            request.profileId = request.format ? QString() : value;
            // An empty value falls through both branches above, so it is refused here as an
            // unknown format.
            if (value.isEmpty())
                return usageError(CommandLine::tr("未知格式 %1").arg(value));
        } else if (arg == QLatin1String("--profile")) {
            if (value.isEmpty())
                return badValue();
            request.profileFile = QFileInfo(value).absoluteFilePath();
        } else if (arg == QLatin1String("--quality")) {
            // Checked against QualityStepNames here; whether the chosen profile has that step is
            // checked later in ResolveProfile.
            if (!QualityStepNames().contains(value))
                return badValue();
            request.quality = value;
        } else if (arg == QLatin1String("--hw")) {
            if (value != QLatin1String("off") && value != QLatin1String("auto")
                && !HardwareKinds().contains(value))
                return badValue();
            request.hardware = value;
        } else if (arg == QLatin1String("--export-profile")) {
            request.exportId = value;
        } else if (arg == QLatin1String("--target-size")) {
            // ParseSizeLimit's result is stored and tested in one step; an empty result is
            // refused.
            if (!(request.sizeLimit = ParseSizeLimit(value)))
                return badValue();
        } else if (arg == QLatin1String("--loudness")) {
            if (value == QLatin1String("off"))
                request.loudness = std::optional<double>();
            else if (const std::optional<double> lufs = ParseLoudness(value))
                request.loudness = lufs;
            else
                return badValue();
        } else if (arg == QLatin1String("--output")) {
            if (value.isEmpty())
                return badValue();
            // Stored absolute and with native separators, so later output paths match the
            // platform's form.
            request.outputFolder = QDir::toNativeSeparators(QFileInfo(value).absoluteFilePath());
        } else if (arg == QLatin1String("--size")) {
            // "original" is stored as OriginalSizeText(). Any other value must match the WxH
            // pattern and then pass the range check.
            if (value == QLatin1String("original"))
                request.frameSize = OriginalSizeText();
            else if (!isFrameSize(value))
                return badValue();
            else if (const QString error = ValueRangeError(arg, value); !error.isEmpty())
                return usageError(error);
            else
                request.frameSize = value;
        } else if (arg == QLatin1String("--jobs")) {
            bool ok = false;
            const int jobs = value.toInt(&ok);
            // Only whole numbers from 1 to MaxJobs pass; "0" or "abc" is refused with a message
            // that states the allowed range.
            if (!ok || jobs < 1 || jobs > MaxJobs)
                return usageError(CommandLine::tr("--jobs 的值无效：%1（同时转换 1 到 %2 个文件）")
                                      .arg(value)
                                      .arg(MaxJobs));
            request.jobs = jobs;
        } else if (arg == QLatin1String("--name")) {
            if (value == QLatin1String("source"))
                request.naming = OutputNaming::Source;
            else if (value == QLatin1String("time"))
                request.naming = OutputNaming::Time;
            else
                return badValue();
        } else if (arg == QLatin1String("--channels")) {
            // mono becomes channel index 0 and stereo becomes 1.
            if (value == QLatin1String("mono"))
                request.channelIndex = 0;
            else if (value == QLatin1String("stereo"))
                request.channelIndex = 1;
            else
                return badValue();
        } else {
            // Only --vbitrate, --fps, --rate and --abitrate reach this branch. Each must be a
            // plain number within its range, and is kept as text.
            if (!isPositiveNumber(value))
                return badValue();
            if (const QString error = ValueRangeError(arg, value); !error.isEmpty())
                return usageError(error);
            if (arg == QLatin1String("--vbitrate"))
                request.videoBitrate = value;
            else if (arg == QLatin1String("--fps"))
                request.frameRate = value;
            else if (arg == QLatin1String("--rate"))
                request.sampleRate = value;
            else
                request.audioBitrate = value;
        }
    }

    // Files are stored as absolute paths; an empty argument is refused outright.
    for (const QString &file : parser.positionalArguments()) {
        if (file.isEmpty())
            return usageError(CommandLine::tr("文件名为空"));
        request.files << QFileInfo(file).absoluteFilePath();
    }
    // These checks run after every value is read, so their outcome does not depend on the order of
    // the arguments.
    if (request.jsonProgress && request.mode != Mode::Batch)
        return usageError(CommandLine::tr("--progress 需要与 --batch 一起使用"));
    if (request.showFfmpeg && request.mode != Mode::DryRun)
        return usageError(CommandLine::tr("--ffmpeg 需要与 --dry-run 一起使用"));
    // A profile file conflicts with --format whether --format named one of the nine formats or a
    // profile id.
    if (!request.profileFile.isEmpty() && (request.format || !request.profileId.isEmpty()))
        return usageError(CommandLine::tr("--format 和 --profile 不能同时使用"));
    // Rules by mode: --formats takes no files, and --export-profile takes exactly one (the id
    // comes with the option). Window mode takes files but no conversion options, while --batch and
    // --dry-run need at least one file.
    if (request.mode == Mode::Formats) {
        if (!request.files.isEmpty())
            return usageError(CommandLine::tr("--formats 不需要文件"));
    } else if (request.mode == Mode::ExportProfile) {
        if (request.files.size() != 1)
            return usageError(CommandLine::tr("--export-profile 需要一个配置标识和一个文件名"));
    } else if (request.mode == Mode::Window) {
        // Files open the window with them queued; the conversion values belong to a batch.
        if (conversionOptions)
            return usageError(CommandLine::tr("转换选项需要与 --batch 或 --dry-run 一起使用"));
    } else if (request.files.isEmpty()) {
        return usageError(CommandLine::tr("没有输入文件"));
    }
    return request;
}

// Returns an empty text on success, otherwise the first problem found. A profileId is looked up in
// the store; otherwise a profile file is loaded. The destination fit is then checked, and finally
// --quality, which needs a profile with a default step that has the named step.
QString ResolveProfile(CommandLineRequest &request, const ProfileStore &store)
{
    if (!request.profileId.isEmpty()) {
        request.profile = store.find(request.profileId);
        if (!request.profile)
            return CommandLine::tr("未知格式 %1").arg(request.profileId);
    } else if (!request.profileFile.isEmpty()) {
        ProfileRefusal refusal;
        request.profile = LoadProfileFile(request.profileFile, &refusal);
        if (!request.profile)
            return CommandLine::tr("配置文件无效：%1").arg(refusal.text());
    }
    // A fresh ConversionSettings holds only what the request gives, so the fit check sees the
    // command line's values and not any stored ones.
    ConversionSettings fitted;
    request.applyTo(fitted);
    if (const QString refusal = DestinationFitRefusal(fitted); !refusal.isEmpty())
        return refusal;
    if (request.quality.isEmpty())
        return {};
    if (!request.profile || request.profile->defaultStep().isEmpty())
        return CommandLine::tr("--quality 只用于有视频画质的配置");
    // When the step is missing, the message lists the profile's step names: "best" on a profile
    // with steps small and good lists "small, good".
    if (!request.profile->video->stepValue(request.quality)) {
        QStringList steps;
        for (const QualityStep &step : request.profile->video->steps)
            steps << step.name;
        return CommandLine::tr("配置 %1 没有画质 %2（可用：%3）")
            .arg(request.profile->id, request.quality, steps.join(QStringLiteral(", ")));
    }
    return {};
}

// Stops at the first argument that is not valid UTF-8 and reports it through TerminalText; returns
// an empty text when every argument decodes.
QString UndecodableArgumentError(const QList<QByteArray> &arguments)
{
    for (const QByteArray &argument : arguments)
        if (!IsUtf8Text(argument))
            return CommandLine::tr("名称不是有效的 UTF-8 文本，无法按名称打开：%1")
                .arg(TerminalText(argument));
    return {};
}

// Scans up to "--" and accepts both "--lang en" and "--lang=en". The last valid value wins, and
// any other value is skipped rather than refused; with no valid value the result is empty.
// Skipping the consumed value keeps it from being read again as an option.
QString LanguageOption(const QStringList &arguments)
{
    QString language;
    const QString option = QStringLiteral("--lang");
    for (qsizetype i = 0; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i) {
        QString value;
        if (arguments.at(i) == option && i + 1 < arguments.size())
            value = arguments.at(++i);
        else if (arguments.at(i).startsWith(option + QLatin1Char('=')))
            value = arguments.at(i).mid(option.size() + 1);
        if (value == QLatin1String("zh") || value == QLatin1String("en"))
            language = value;
    }
    return language;
}

// A fixed text, kept apart from optionRows, so a new option must be added here by hand.
QString UsageText()
{
    return synopsis()
        + CommandLine::tr(
               "选项：--format N|rmvb|rm|mpg|avi|mp4hd|mov|mp4phone|3gp|mp3|ID  --output DIR\n"
               "      --profile FILE  --quality small|good|high|best  --formats\n"
               "      --export-profile ID FILE  --name source|time\n"
               "      --size WxH|original  --vbitrate N  --fps N  --rate N  --abitrate N\n"
               "      --channels mono|stereo  --jobs N  --one-pass  --no-keep-date  --home DIR\n"
               "      --lang zh|en  --progress json  --ffmpeg  -h, --help  -v, --version\n"
               "      --target-size SIZE  --loudness LUFS|off  --hw off|auto|vaapi|qsv|nvenc  "
               "--measure\n");
}

// One entry per row of optionRows: one-letter names get "-" and others "--". For example, "  -h,
// --help" is 12 characters and is padded to 30, while the --format entry is longer than 30, so its
// description starts on a new line indented by 30 spaces.
QString HelpText()
{
    QString text = synopsis() + QLatin1Char('\n');
    text += CommandLine::tr(
        "不带 --batch 或 --dry-run 时打开窗口并把文件加入列表（文件夹则搜索其中的\n"
        "FLV 文件）；同一程序目录的窗口已在运行时，文件交给该窗口。\n");
    text += QLatin1Char('\n') + CommandLine::tr("选项：") + QLatin1Char('\n');
    for (const OptionRow &row : optionRows) {
        QStringList forms;
        for (const char *name : row.names)
            if (name)
                forms << (std::strlen(name) == 1 ? QStringLiteral("-") : QStringLiteral("--"))
                        + QLatin1String(name);
        QString left = QStringLiteral("  ") + forms.join(QStringLiteral(", "));
        if (row.valueName)
            left += QLatin1Char(' ') + QLatin1String(row.valueName);
        // A long value list puts its description on a line of its own.
        text += left.size() < HelpColumn ? left.leftJustified(HelpColumn)
                                         : left + QLatin1Char('\n') + QString(HelpColumn, u' ');
        // Translates the texts that optionRows only marked.
        text += CommandLine::tr(row.description) + QLatin1Char('\n');
    }
    text += QLatin1Char('\n')
        + CommandLine::tr("退出状态：0 全部转换成功，1 有文件转换失败，2 用法错误，128+N 被信号 N "
                          "结束。\n"
                          "设置文件和环境变量见 velkarin(1)。\n");
    return text;
}

QString VersionText()
{
    // The version macro must expand to a string literal, since it is joined to the other literals
    // at compile time.
    return QStringLiteral("Velkarin " VELKARIN_VERSION "\n");
}
