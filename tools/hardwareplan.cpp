#include "hardwareplan.h"

namespace {

// The software encoder's settings that a card's encoder has no use for or reads otherwise.
QStringList softwareOnlyOptions(const QString &kind)
{
    QStringList options{"-c:v", "-preset", "-crf", "-pix_fmt", "-row-mt", "-deadline", "-cpu-used"};
    // Quick Sync takes the level as a number only; VA-API's constant quantiser has no rate cap.
    if (kind == QLatin1String("qsv"))
        options << "-level:v";
    if (kind == QLatin1String("vaapi"))
        options << "-maxrate"
                << "-bufsize";
    return options;
}

} // namespace

void planHardware(AdapterPlan &plan, const HardwareEncoder &encoder)
{
    const QString software = videoEncoderOf(plan);
    if (software.isEmpty())
        return; // no video is encoded
    const QString codec = CodecOfSoftwareEncoder(software);
    const QString name = HardwareEncoderName(encoder.kind, codec);
    if (name.isEmpty()) {
        plan.warnings << QStringLiteral("%1 has no %2 encoder; encoding with %3")
                             .arg(encoder.kind, codec.isEmpty() ? software : codec, software);
        return;
    }
    const QStringList &o = plan.outputOptions;
    const qsizetype crfAt = o.indexOf(QStringLiteral("-crf"));
    // libvpx's -b:v 0 makes its quality constant; a card encoder reads it as no bitrate at all.
    const bool vp9 = codec == QLatin1String("vp9");
    const QStringList dropped
        = softwareOnlyOptions(encoder.kind) + (vp9 ? QStringList{"-b:v"} : QStringList{});
    HardwareRun run{name, HardwareDeviceOptions(encoder), HardwareUploadFilter(encoder.kind), {}};
    for (qsizetype i = 0; i < o.size(); ++i) {
        if (o[i] == QLatin1String("-c:v"))
            run.outputOptions << HardwareEncoderOptions(
                encoder.kind, codec, crfAt >= 0 ? o.value(crfAt + 1).toInt() : 23);
        if (dropped.contains(o[i]) && i + 1 < o.size())
            ++i;
        else
            run.outputOptions << o[i];
    }
    plan.hardware = run;
}
