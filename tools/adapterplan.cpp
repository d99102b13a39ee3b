#include "adapterplan.h"

#include "platform/adaptercontract.h"

AdapterPlan asIntermediate(AdapterPlan plan)
{
    plan.intermediate = true;
    if (!plan.intermediateMuxer.isEmpty())
        plan.muxer = plan.intermediateMuxer;
    return plan;
}

AdapterPlan withRepair(AdapterPlan plan, const Repair &repair)
{
    plan.videoFilters << repair.videoFilters;
    plan.outputOptions << repair.outputOptions;
    return plan;
}

QStringList ffmpegArguments(const AdapterPlan &plan, const QString &writePath)
{
    // "file:" keeps a name such as "-a.flv" or "x:y.avi" from reading as an option or protocol.
    QStringList args{"-nostdin", "-hide_banner", "-y", "-stats_period", "0.25"};
    // -threads before the input sets the decoder's threads, after it the encoder's.
    QStringList threads;
    if (plan.threads > 0) {
        threads = QStringList{"-threads", QString::number(plan.threads)};
        args << "-filter_threads" << QString::number(plan.threads);
    }
    if (plan.hardware)
        args << plan.hardware->deviceOptions;
    args << threads << "-i" << QStringLiteral("file:") + plan.inputPath;
    const bool mapped = !plan.streamOptions.isEmpty();
    if (mapped && !plan.sourcePath.isEmpty())
        args << threads << "-i" << QStringLiteral("file:") + plan.sourcePath;
    args << (plan.hardware ? plan.hardware->outputOptions : plan.outputOptions) << threads;
    QStringList filters = plan.videoFilters;
    if (plan.hardware)
        filters << plan.hardware->uploadFilter;
    if (!filters.isEmpty())
        args << "-vf" << filters.join(QLatin1Char(','));
    // Without a description of the source no subtitle or data stream is taken: an encoder for
    // them is no sure thing (a bitmap subtitle into MOV fails).
    if (mapped)
        args << plan.streamOptions;
    else
        args << "-sn"
             << "-dn";
    // A source's container brand is no tag of the user's, yet FFmpeg copies it, and ID3 or
    // Matroska would keep it as text.
    for (const char *brandTag : {"major_brand", "minor_version", "compatible_brands"})
        args << "-metadata" << QLatin1String(brandTag) + QLatin1Char('=');
    if (!plan.muxer.isEmpty())
        args << "-f" << plan.muxer;
    args << QStringLiteral("file:") + writePath;
    for (const SideFile &side : plan.sideFiles)
        args << side.options << "-f"
             << "srt" << QStringLiteral("file:") + side.writePath;
    return args;
}

QString commandText(const QString &program, const QStringList &arguments)
{
    QStringList parts;
    for (const QString &part : QStringList{program} + arguments) {
        const bool plain = !part.isEmpty() && !part.contains(QLatin1Char(' '))
            && !part.contains(QLatin1Char('"')) && !part.contains(QLatin1Char('\t'));
        parts << (plain ? part
                        : QLatin1Char('"')
                          + QString(part).replace(QLatin1Char('"'), QLatin1String("\"\""))
                          + QLatin1Char('"'));
    }
    return parts.join(QLatin1Char(' '));
}

QString ffmpegRunLine(const QString &toolName, const QString &program, const QStringList &arguments)
{
    return AdapterRunLine(toolName, commandText(program, arguments));
}

int threadsFromSetting(const QString &text)
{
    bool ok = false;
    const int threads = text.trimmed().toInt(&ok);
    return ok && threads >= 1 && threads <= 64 ? threads : 0;
}

QString videoEncoderOf(const AdapterPlan &plan)
{
    if (plan.hardware)
        return plan.hardware->encoder;
    if (plan.audioOnly || plan.copiesVideo)
        return {};
    const qsizetype at = plan.outputOptions.indexOf(QStringLiteral("-c:v"));
    return at >= 0 ? plan.outputOptions.value(at + 1) : QString();
}
