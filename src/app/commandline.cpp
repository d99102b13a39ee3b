#include "commandline.h"

#include "options/batchoptions.h"
#include "valueranges.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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
    CommandLineRequest request;
    bool filesOnly = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (filesOnly || !arg.startsWith(QLatin1String("--"))) {
            if (arg.isEmpty())
                return usageError(QStringLiteral("an empty file name"));
            request.files << QFileInfo(arg).absoluteFilePath();
            continue;
        }
        if (arg == QLatin1String("--")) {
            filesOnly = true;
            continue;
        }
        if (arg == QLatin1String("--one-pass")) {
            request.onePass = true;
            continue;
        }
        if (arg == QLatin1String("--batch") || arg == QLatin1String("--dry-run")) {
            const auto mode = arg == QLatin1String("--batch") ? Mode::Batch : Mode::DryRun;
            if (request.mode != Mode::Window && request.mode != mode)
                return usageError(QStringLiteral("--batch and --dry-run exclude each other"));
            request.mode = mode;
            continue;
        }
        static const QStringList valued{"--home",     "--format", "--output", "--size",
                                        "--vbitrate", "--fps",    "--rate",   "--abitrate",
                                        "--channels", "--jobs"};
        if (!valued.contains(arg))
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        if (i + 1 >= arguments.size())
            return usageError(QStringLiteral("%1 needs a value").arg(arg));
        const QString value = arguments.at(++i);
        const auto badValue
            = [&] { return usageError(QStringLiteral("bad value for %1: %2").arg(arg, value)); };

        if (arg == QLatin1String("--home")) {
            if (value.isEmpty())
                return badValue();
            request.home = QDir::cleanPath(QFileInfo(value).absoluteFilePath());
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

    if (request.mode == Mode::Window) {
        if (!request.files.isEmpty() || request.format || request.outputFolder || request.jobs
            || request.onePass)
            return usageError(
                QStringLiteral("files and conversion options need --batch or --dry-run"));
    } else if (request.files.isEmpty()) {
        return usageError(QStringLiteral("no input files"));
    }
    return request;
}

QString UsageText()
{
    return QStringLiteral(
        "usage: velkarin [--home DIR]\n"
        "       velkarin --batch   [options] FILE...\n"
        "       velkarin --dry-run [options] FILE...\n"
        "options: --format N|rmvb|rm|mpg|avi|mp4hd|mov|mp4phone|3gp|mp3  --output DIR\n"
        "         --size WxH|original  --vbitrate N  --fps N  --rate N  --abitrate N\n"
        "         --channels mono|stereo  --jobs N  --one-pass  --home DIR\n");
}
