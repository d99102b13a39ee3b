#include "commandline.h"

#include "options/batchoptions.h"
#include "valueranges.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

std::optional<OutputFormat> formatFromWord(const QString &word)
{
    static const QStringList names{"rmvb", "rm",       "mpg", "avi", "mp4hd",
                                   "mov",  "mp4phone", "3gp", "mp3"};
    const qsizetype named = names.indexOf(word.toLower());
    if (named >= 0)
        return static_cast<OutputFormat>(named);
    bool ok = false;
    const int index = word.toInt(&ok);
    return ok ? FormatFromIndex(index) : std::nullopt;
}

bool isPositiveNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return number.match(text).hasMatch();
}

bool isFrameSize(const QString &text)
{
    static const QRegularExpression size(QStringLiteral("^[1-9][0-9]{0,4}x[1-9][0-9]{0,4}$"));
    return size.match(text).hasMatch();
}

CommandLineRequest usageError(const QString &message)
{
    CommandLineRequest request;
    request.mode = CommandLineRequest::Mode::UsageError;
    request.error = message;
    return request;
}

// Every option, in the order the help lists them; a name of one letter is a short form.
struct OptionRow {
    std::array<const char *, 2> names;
    const char *valueName; // nullptr for a switch
    const char *description;
};

const OptionRow optionRows[] = {
    {{"batch", nullptr}, nullptr, "convert without a window, progress on stderr"},
    {{"dry-run", nullptr}, nullptr, "print every command line a batch would run, run nothing"},
    {{"format", nullptr},
     "N|rmvb|rm|mpg|avi|mp4hd|mov|mp4phone|3gp|mp3",
     "the output format, by index or name"},
    {{"output", nullptr}, "DIR", "the output folder"},
    {{"size", nullptr}, "WxH|original", "the frame size"},
    {{"vbitrate", nullptr}, "N", "the video bitrate in kbit/s"},
    {{"fps", nullptr}, "N", "the frame rate"},
    {{"rate", nullptr}, "N", "the audio sample rate in Hz"},
    {{"abitrate", nullptr}, "N", "the audio bitrate in kbit/s"},
    {{"channels", nullptr}, "mono|stereo", "the audio channels"},
    {{"jobs", nullptr}, "N", "files converted at once, 1 to 16 (default 1)"},
    {{"one-pass", nullptr}, nullptr, "run a two-stage format as one command from the source"},
    {{"no-keep-date", nullptr}, nullptr, "date the outputs now, not as their sources"},
    {{"home", nullptr}, "DIR", "the program folder, for a portable program"},
    {{"lang", nullptr}, "zh|en", "the language of the window: Chinese or English"},
    {{"h", "help"}, nullptr, "print this help"},
    {{"v", "version"}, nullptr, "print the version"},
};

constexpr qsizetype HelpColumn = 30;

const QStringList valuedOptions{"home", "format",   "output",   "size", "vbitrate", "fps",
                                "rate", "abitrate", "channels", "jobs", "lang"};

QCommandLineOption optionOf(const OptionRow &row)
{
    QStringList names;
    for (const char *name : row.names)
        if (name)
            names << QLatin1String(name);
    QCommandLineOption option(names, QLatin1String(row.description));
    if (row.valueName)
        option.setValueName(QLatin1String(row.valueName));
    return option;
}

// The parser's complaint in the words the command line has always used.
QString parseError(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString name = unknown.constFirst();
        const QString asLong = QStringLiteral("--") + name;
        const bool long_ = std::any_of(arguments.cbegin(), arguments.cend(), [&](const QString &a) {
            return a == asLong || a.startsWith(asLong + QLatin1Char('='));
        });
        return QStringLiteral("unknown option %1").arg(long_ ? asLong : QStringLiteral("-") + name);
    }
    // A valued option as the last argument.
    const QString last = arguments.isEmpty() ? QString() : arguments.constLast();
    if (last.startsWith(QLatin1String("--")) && valuedOptions.contains(last.mid(2)))
        return QStringLiteral("%1 needs a value").arg(last);
    // A switch given a value (--batch=1): no option of that form exists.
    const auto withValue = std::find_if(arguments.cbegin(), arguments.cend(), [](const QString &a) {
        return a.startsWith(QLatin1String("--")) && a.contains(QLatin1Char('='))
            && !valuedOptions.contains(a.mid(2).section(QLatin1Char('='), 0, 0));
    });
    if (withValue != arguments.cend())
        return QStringLiteral("unknown option %1").arg(*withValue);
    return parser.errorText();
}

} // namespace

void CommandLineRequest::applyTo(ConversionSettings &settings) const
{
    if (format)
        settings.selectFormat(*format);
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
}

CommandLineRequest ParseCommandLine(const QStringList &arguments)
{
    using Mode = CommandLineRequest::Mode;
    QCommandLineParser parser;
    for (const OptionRow &row : optionRows)
        parser.addOption(optionOf(row));
    // The parser wants the program's name first; "--" ends the options as it always has.
    if (!parser.parse(QStringList{QStringLiteral("velkarin")} + arguments))
        return usageError(parseError(parser, arguments));

    CommandLineRequest request;
    if (parser.isSet(QStringLiteral("help")))
        request.mode = Mode::Help;
    else if (parser.isSet(QStringLiteral("version")))
        request.mode = Mode::Version;
    if (request.mode != Mode::Window)
        return request;
    const bool batch = parser.isSet(QStringLiteral("batch"));
    const bool dryRun = parser.isSet(QStringLiteral("dry-run"));
    if (batch && dryRun)
        return usageError(QStringLiteral("--batch and --dry-run exclude each other"));
    request.mode = batch ? Mode::Batch : dryRun ? Mode::DryRun : Mode::Window;
    request.onePass = parser.isSet(QStringLiteral("one-pass"));
    request.noKeepDate = parser.isSet(QStringLiteral("no-keep-date"));

    // Values in the order given, so the first bad one is the one reported and a repeated
    // option's last value wins.
    QHash<QString, qsizetype> seen;
    bool conversionOptions = request.onePass || request.noKeepDate;
    for (const QString &name : parser.optionNames()) {
        if (!valuedOptions.contains(name))
            continue;
        const QString arg = QStringLiteral("--") + name;
        const QString value = parser.values(name).at(seen[name]++);
        const auto badValue
            = [&] { return usageError(QStringLiteral("bad value for %1: %2").arg(arg, value)); };
        conversionOptions
            = conversionOptions || (name != QLatin1String("home") && name != QLatin1String("lang"));

        if (arg == QLatin1String("--home")) {
            if (value.isEmpty())
                return badValue();
            request.home = QDir::cleanPath(QFileInfo(value).absoluteFilePath());
        } else if (arg == QLatin1String("--lang")) {
            if (value != QLatin1String("zh") && value != QLatin1String("en"))
                return badValue();
            request.language = value;
        } else if (arg == QLatin1String("--format")) {
            request.format = formatFromWord(value);
            if (!request.format)
                return usageError(QStringLiteral("unknown format %1").arg(value));
        } else if (arg == QLatin1String("--output")) {
            if (value.isEmpty())
                return badValue();
            request.outputFolder = QDir::toNativeSeparators(QFileInfo(value).absoluteFilePath());
        } else if (arg == QLatin1String("--size")) {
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
            if (!ok || jobs < 1 || jobs > MaxJobs)
                return usageError(QStringLiteral("bad value for --jobs: %1 (1 to %2 files at once)")
                                      .arg(value)
                                      .arg(MaxJobs));
            request.jobs = jobs;
        } else if (arg == QLatin1String("--channels")) {
            if (value == QLatin1String("mono"))
                request.channelIndex = 0;
            else if (value == QLatin1String("stereo"))
                request.channelIndex = 1;
            else
                return badValue();
        } else {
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

    for (const QString &file : parser.positionalArguments()) {
        if (file.isEmpty())
            return usageError(QStringLiteral("an empty file name"));
        request.files << QFileInfo(file).absoluteFilePath();
    }
    if (request.mode == Mode::Window) {
        // Files open the window with them queued; the conversion values belong to a batch.
        if (conversionOptions)
            return usageError(QStringLiteral("conversion options need --batch or --dry-run"));
    } else if (request.files.isEmpty()) {
        return usageError(QStringLiteral("no input files"));
    }
    return request;
}

QString UsageText()
{
    return QStringLiteral(
        "usage: velkarin [--home DIR] [--lang zh|en] [FILE|FOLDER...]\n"
        "       velkarin --batch   [options] FILE|FOLDER...\n"
        "       velkarin --dry-run [options] FILE...\n"
        "options: --format N|rmvb|rm|mpg|avi|mp4hd|mov|mp4phone|3gp|mp3  --output DIR\n"
        "         --size WxH|original  --vbitrate N  --fps N  --rate N  --abitrate N\n"
        "         --channels mono|stereo  --jobs N  --one-pass  --no-keep-date\n"
        "         --home DIR  --lang zh|en\n"
        "         -h, --help  -v, --version\n");
}

QString HelpText()
{
    QString text = UsageText().section(QLatin1String("options:"), 0, 0) + QLatin1Char('\n');
    text += QStringLiteral(
        "Without --batch or --dry-run the window opens, with the files queued (a folder is\n"
        "searched for FLV files); when a window already runs on the same program folder, the\n"
        "files are handed to it.\n\noptions:\n");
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
        text += QLatin1String(row.description) + QLatin1Char('\n');
    }
    text += QStringLiteral("\nexit status: 0 all converted, 1 some file failed, 2 bad usage, 128+N "
                           "ended by signal N.\n"
                           "See velkarin(1) for the settings files and the environment.\n");
    return text;
}

QString VersionText()
{
    return QStringLiteral("Velkarin " VELKARIN_VERSION "\n");
}
