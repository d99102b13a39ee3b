/*
 * Checks the size-limit and loudness fits against a profile and turns them into adapter options
 * and a plain description of the passes they cost. ParseSizeLimit and ParseLoudness range-check
 * the typed texts. DestinationFitRefusal says why a fit cannot apply, and DestinationFitPasses
 * lists the runs it adds.
 */
#include "destinationfit.h"

#include "convert/conversionsettings.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

namespace {

struct FitText {
    Q_DECLARE_TR_FUNCTIONS(DestinationFit)
};

// Twelve significant digits keep a loudness such as -23.5 as typed, without trailing zeros.
QString number(double value)
{
    return QString::number(value, 'g', 12);
}

bool encodesVideo(const Profile &profile)
{
    return profile.video && !profile.video->copies();
}

bool encodesAudio(const Profile &profile)
{
    return profile.audio.codec != QLatin1String("copy");
}

} // namespace

QStringList DestinationFit::adapterOptions() const
{
    QStringList options;
    // A limit of zero or less means no limit, so the option is left out.
    if (sizeLimit > 0)
        options << "-target-size" << QString::number(sizeLimit);
    if (loudness)
        options << "-loudness" << number(*loudness);
    return options;
}

std::optional<qint64> ParseSizeLimit(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d+(?:\.\d+)?)\s*(|K|M|G|KiB|MiB|GiB|KB|MB|GB)$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString unit = match.captured(2).toLower();
    // For "1.5 MiB" the unit "mib" ends in "ib", giving base 1024 and power 2, so 1572864 bytes.
    // "2M" gives 2000000, and an empty unit means plain bytes.
    const double base = unit.endsWith(QLatin1String("ib")) ? 1024 : 1000;
    const int power = unit.isEmpty()        ? 0
        : unit.startsWith(QLatin1Char('k')) ? 1
        : unit.startsWith(QLatin1Char('m')) ? 2
                                            : 3;
    const double bytes = match.captured(1).toDouble() * std::pow(base, power);
    // A limit below a few kilobytes holds no file; above a terabyte is no limit.
    if (!(bytes >= 1000 && bytes <= 1e12))
        return std::nullopt;
    return qint64(bytes);
}

std::optional<double> ParseLoudness(const QString &text)
{
    bool ok = false;
    const double lufs = text.trimmed().toDouble(&ok);
    // Accepts -70 to -5 LUFS inclusive; text that is not a number fails the ok test.
    if (!ok || !(lufs >= -70 && lufs <= -5))
        return std::nullopt;
    return lufs;
}

QString DestinationFitRefusal(const ConversionSettings &settings)
{
    const DestinationFit &fit = settings.fit;
    // An empty result means nothing is refused.
    if (fit.isEmpty())
        return {};
    if (!settings.profile)
        return FitText::tr(
            "--target-size 和 --loudness 只用于配置格式（见 --formats）；九种固定格式的命令行不变");
    // The checks run in order, so only the first reason is given when several apply.
    if (fit.sizeLimit > 0 && !encodesVideo(*settings.profile))
        return FitText::tr("--target-size 只用于编码视频的配置：%1 的大小由音频或复制的流决定")
            .arg(settings.profile->id);
    if (fit.loudness && !encodesAudio(*settings.profile))
        return FitText::tr("--loudness 只用于编码音频的配置：%1 复制音频")
            .arg(settings.profile->id);
    return {};
}

QStringList DestinationFitPasses(const ConversionSettings &settings)
{
    const DestinationFit &fit = settings.fit;
    if (fit.isEmpty() || !settings.profile)
        return {};
    QStringList passes;
    if (fit.loudness)
        passes << QStringLiteral("measure the loudness of every kept audio track (loudnorm)");
    // Two video passes only when the profile has video in a codec other than av1; otherwise a size
    // limit costs a single pass.
    const bool twoPass = fit.sizeLimit > 0 && settings.profile->video
        && settings.profile->video->codec != QLatin1String("av1");
    if (twoPass)
        passes << QStringLiteral("video pass 1 of 2 at the bitrate the limit leaves");
    // The last entry always describes the output run, with each requested fit appended. For
    // example, limit 5000000 and loudness -16 on a non-av1 profile end in "...video pass 2 of 2,
    // each audio track brought to -16 LUFS; encoded again...".
    QString output = QStringLiteral("the output");
    if (fit.sizeLimit > 0)
        output += twoPass ? QStringLiteral(": video pass 2 of 2")
                          : QStringLiteral(": one pass at the bitrate the limit leaves");
    if (fit.loudness)
        output
            += QStringLiteral(", each audio track brought to %1 LUFS").arg(number(*fit.loudness));
    if (fit.sizeLimit > 0)
        output += QStringLiteral("; encoded again at a lower bitrate while over %1 bytes")
                      .arg(fit.sizeLimit);
    return passes << output;
}
