#include "hardwareencoding.h"

#include <algorithm>

HardwareEncoder HardwareEncoder::fromText(const QString &text)
{
    const QString kind = text.section(QLatin1Char(':'), 0, 0);
    if (!HardwareKinds().contains(kind))
        return {};
    return {kind, text.section(QLatin1Char(':'), 1)};
}

QStringList HardwareKinds()
{
    return {"vaapi", "qsv", "nvenc"};
}

QString HardwareEncoderName(const QString &kind, const QString &codec)
{
    if (!HardwareKinds().contains(kind))
        return {};
    // VP9 is encoded by VA-API only (Intel and AMD cards since 2017); FFmpeg's Quick Sync and
    // NVENC have no VP9 encoder.
    if (codec == QLatin1String("vp9"))
        return kind == QLatin1String("vaapi") ? QStringLiteral("vp9_vaapi") : QString();
    if (codec == QLatin1String("h264") || codec == QLatin1String("hevc"))
        return codec + QLatin1Char('_') + kind;
    return {};
}

QString CodecOfSoftwareEncoder(const QString &encoder)
{
    if (encoder == QLatin1String("libx264"))
        return QStringLiteral("h264");
    if (encoder == QLatin1String("libx265"))
        return QStringLiteral("hevc");
    if (encoder == QLatin1String("libvpx-vp9"))
        return QStringLiteral("vp9");
    return {};
}

QStringList HardwareDeviceOptions(const HardwareEncoder &encoder)
{
    if (encoder.device.isEmpty())
        return {};
    if (encoder.kind == QLatin1String("vaapi"))
        return {"-vaapi_device", encoder.device};
    if (encoder.kind == QLatin1String("qsv"))
        return {"-qsv_device", encoder.device};
    return {};
}

QString HardwareUploadFilter(const QString &kind)
{
    // VA-API encodes frames in the card's memory; Quick Sync uploads NV12 itself; NVENC takes
    // 8-bit 4:2:0 from the processor's memory.
    if (kind == QLatin1String("vaapi"))
        return QStringLiteral("format=nv12,hwupload");
    if (kind == QLatin1String("qsv"))
        return QStringLiteral("format=nv12");
    return QStringLiteral("format=yuv420p");
}

QStringList HardwareEncoderOptions(const QString &kind, const QString &codec, int crf)
{
    const QString name = HardwareEncoderName(kind, codec);
    if (name.isEmpty())
        return {};
    QStringList o{"-c:v", name};
    // Each encoder's constant-quality mode, on the quantiser scale the software step names;
    // VP9's card scale runs to 255 where libvpx's runs to 63.
    if (codec == QLatin1String("vp9"))
        o << "-rc_mode"
          << "CQP"
          << "-global_quality" << QString::number(std::clamp(crf * 4, 1, 255));
    else if (kind == QLatin1String("vaapi"))
        o << "-rc_mode"
          << "CQP"
          << "-qp" << QString::number(std::clamp(crf, 1, 51));
    else if (kind == QLatin1String("qsv"))
        o << "-global_quality" << QString::number(std::clamp(crf, 1, 51));
    else
        o << "-preset"
          << "p4"
          << "-rc"
          << "vbr"
          << "-cq" << QString::number(std::clamp(crf, 1, 51)) << "-b:v"
          << "0";
    return o;
}

int HardwareSessionCap(const QString &kind)
{
    return kind == QLatin1String("nvenc") ? 3 : 4;
}
