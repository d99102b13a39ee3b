#pragma once

#include "platform/hardwareencoding.h"
#include "platform/layout.h"

#include <QHash>
#include <QString>

// Whether the graphics card encodes, tried once per codec and kind for the program's run: a
// device node this user may open, then a 10-frame encode of a generated picture with the very
// FFmpeg and options a file runs with. "auto" takes the first kind that works.
class HardwareProbe {
public:
    enum class Failure {
        None,
        NoDevice, // no render node (for NVENC: no control device) this user may open
        NoEncoder, // the kind has no encoder for the codec (the detail)
        EncodeFailed, // the test encode failed; detail holds FFmpeg's last line
        NoFfmpeg,
    };
    struct Result {
        HardwareEncoder encoder; // null: software
        Failure failure = Failure::None; // why, for the kind asked for (the last tried for "auto")
        QString detail; // the device, the codec, or FFmpeg's own words
    };

    // deviceRoot is the folder that holds dri/renderD* and nvidiactl ("/dev").
    HardwareProbe(QString ffmpeg, QString deviceRoot = QStringLiteral("/dev"));

    // kind: "auto" or one of HardwareKinds(); codec: a profile's video codec word.
    Result probe(const QString &kind, const QString &codec);

    // The ffmpeg the adapters run: VELKARIN_FFMPEG, then the one in the tools' folder, then PATH.
    static QString ProgramFfmpeg(const Layout &layout);
    static QStringList probeArguments(const HardwareEncoder &encoder, const QString &codec);

private:
    Result probeKind(const QString &kind, const QString &codec);
    QString deviceFor(const QString &kind) const;

    QString m_ffmpeg;
    QString m_deviceRoot;
    QHash<QString, Result> m_tried; // by kind and codec
};
