/*
 * Turns a --hw request into the encoder name kept in the settings, and a hardware probe's failure
 * into a translated reason.
 */
#include "hardwarechoice.h"

#include <QCoreApplication>

namespace {

struct HardwareText {
    Q_DECLARE_TR_FUNCTIONS(HardwareChoice)
};

} // namespace

QString HardwareFailureText(const HardwareProbe::Result &result)
{
    switch (result.failure) {
    case HardwareProbe::Failure::None:
        return {};
    case HardwareProbe::Failure::NoDevice:
        return HardwareText::tr("没有当前用户可以打开的显卡设备（%1）").arg(result.detail);
    case HardwareProbe::Failure::NoEncoder:
        return HardwareText::tr("没有 %1 视频的编码器").arg(result.detail);
    case HardwareProbe::Failure::EncodeFailed:
        return HardwareText::tr("试编码失败：%1").arg(result.detail);
    case HardwareProbe::Failure::NoFfmpeg:
        return HardwareText::tr("找不到 ffmpeg %1").arg(result.detail);
    }
    // Reached only for a failure value that none of the cases names.
    return {};
}

QString ChooseHardware(const QString &asked, HardwareProbe &probe, ConversionSettings &settings)
{
    // Cleared first, so every early return leaves no hardware encoder from an earlier call.
    settings.hardware.clear();
    // Off, empty, no profile, no video, or a video that is copied rather than encoded: nothing to
    // probe, and no error.
    if (asked.isEmpty() || asked == QLatin1String("off") || !settings.profile
        || !settings.profile->video || settings.profile->video->copies())
        return {};
    const HardwareProbe::Result result = probe.probe(asked, settings.profile->video->codec);
    if (!result.encoder.isNull()) {
        settings.hardware = result.encoder.text();
        return {};
    }
    // auto falls back quietly when the probe finds nothing; only a named kind that fails gives an
    // error.
    if (asked == QLatin1String("auto"))
        return {};
    return HardwareText::tr("--hw %1 不可用：%2").arg(asked, HardwareFailureText(result));
}
