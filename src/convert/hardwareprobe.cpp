/*
 * Decides whether a graphics card can encode a codec, and finds the ffmpeg program to run. probe
 * either tries the one kind asked for or walks HardwareKinds() in order. probeKind checks that the
 * kind has an encoder for the codec, then that this user may open a device node, then that an
 * ffmpeg is known, and only then runs a short test encode. Every outcome, failures included, is
 * kept in m_tried, so a later file asking for the same pair gets the first answer without a new
 * run.
 */
#include "hardwareprobe.h"

#include "platform/adaptercontract.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// A working card encodes ten small frames well within this; a stuck driver must not hold the
// start of a batch much longer.
constexpr int ProbeTimeoutMs = 20000;

// A node counts only when it exists and this user may both read and write it.
bool mayOpen(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isReadable() && info.isWritable();
}

} // namespace

HardwareProbe::HardwareProbe(QString ffmpeg, QString deviceRoot)
    : m_ffmpeg(std::move(ffmpeg))
    , m_deviceRoot(std::move(deviceRoot))
{
}

// The environment variable wins even when its path does not exist. The copy in the tools' folder
// is used only when it is executable. The result is empty when PATH has none either, which
// probeKind reports as NoFfmpeg.
QString HardwareProbe::ProgramFfmpeg(const Layout &layout)
{
    const QString configured = qEnvironmentVariable(FfmpegVariable);
    if (!configured.isEmpty())
        return configured;
    const QString beside = layout.toolPath(QStringLiteral("ffmpeg"));
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

// Ten frames of a generated picture go through the same device, upload filter and encoder options
// as a real file, into the null muxer, so nothing is written.
QStringList HardwareProbe::probeArguments(const HardwareEncoder &encoder, const QString &codec)
{
    return QStringList{"-nostdin", "-hide_banner", "-v", "error"} + HardwareDeviceOptions(encoder)
        + QStringList{"-f",        "lavfi", "-i",  "testsrc2=size=640x360:rate=25",
                      "-frames:v", "10",    "-vf", HardwareUploadFilter(encoder.kind)}
    + HardwareEncoderOptions(encoder.kind, codec, 23) + QStringList{"-f", "null", "-"};
}

QString HardwareProbe::deviceFor(const QString &kind) const
{
    // NVENC reaches its card through the driver's control device, not a render node.
    if (kind == QLatin1String("nvenc"))
        return mayOpen(m_deviceRoot + QStringLiteral("/nvidiactl")) ? QStringLiteral("-")
                                                                    : QString();
    // QDir::System is needed to list device nodes, which are not regular files; the first renderD*
    // by name that may be opened is used.
    const QDir dri(m_deviceRoot + QStringLiteral("/dri"));
    for (const QString &name :
         dri.entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files, QDir::Name))
        if (mayOpen(dri.filePath(name)))
            return dri.filePath(name);
    return {};
}

HardwareProbe::Result HardwareProbe::probe(const QString &kind, const QString &codec)
{
    if (kind != QLatin1String("auto"))
        return probeKind(kind, codec);
    Result last;
    for (const QString &each : HardwareKinds()) {
        last = probeKind(each, codec);
        if (!last.encoder.isNull())
            return last;
    }
    return last;
}

HardwareProbe::Result HardwareProbe::probeKind(const QString &kind, const QString &codec)
{
    const QString key = kind + QLatin1Char('/') + codec;
    // The slot is made before the checks and filled on every path, so failures stay cached too.
    if (const auto found = m_tried.constFind(key); found != m_tried.constEnd())
        return *found;
    Result &result = m_tried[key];
    if (HardwareEncoderName(kind, codec).isEmpty()) {
        result = {{}, Failure::NoEncoder, codec};
        return result;
    }
    const QString device = deviceFor(kind);
    if (device.isEmpty()) {
        result = {{},
                  Failure::NoDevice,
                  QDir::toNativeSeparators(m_deviceRoot
                                           + (kind == QLatin1String("nvenc")
                                                  ? QStringLiteral("/nvidiactl")
                                                  : QStringLiteral("/dri")))};
        return result;
    }
    if (m_ffmpeg.isEmpty()) {
        result = {{}, Failure::NoFfmpeg, {}};
        return result;
    }
    // deviceFor's "-" marks NVENC's control device, which is not passed on as a device path.
    const HardwareEncoder encoder{kind, device == QLatin1String("-") ? QString() : device};
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(m_ffmpeg, probeArguments(encoder, codec));
    const bool ended = ffmpeg.waitForFinished(ProbeTimeoutMs);
    if (!ended)
        ffmpeg.kill();
    if (ended && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0) {
        result = {encoder, Failure::None, {}};
        return result;
    }
    if (ffmpeg.error() == QProcess::FailedToStart) {
        result = {{}, Failure::NoFfmpeg, m_ffmpeg};
        return result;
    }
    // Output is merged, so the last non-empty line of either stream is taken; a timeout, and then
    // an empty output, are described instead, as in "no answer within 20 s".
    const QStringList lines
        = QString::fromLocal8Bit(ffmpeg.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString said = !ended ? QStringLiteral("no answer within %1 s").arg(ProbeTimeoutMs / 1000)
        : lines.isEmpty()       ? QStringLiteral("exit code %1").arg(ffmpeg.exitCode())
                                : lines.last().trimmed();
    result = {
        {}, Failure::EncodeFailed, HardwareEncoderName(kind, codec) + QStringLiteral(": ") + said};
    return result;
}
