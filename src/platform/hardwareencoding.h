#pragma once

#include <QString>
#include <QStringList>

// The graphics cards' video encoders as both the program (which probes them) and the coder
// adapter (which runs them) use them, so that the probe tries exactly what a file will run.
// Kinds: "vaapi" (VA-API), "qsv" (Quick Sync), "nvenc"; codecs: the profiles' words "h264",
// "hevc", "vp9".

// A working encoder as the program hands it to the adapter: "vaapi:/dev/dri/renderD128"; the
// device is empty for NVENC, which finds its card itself.
struct HardwareEncoder {
    QString kind;
    QString device;

    bool isNull() const { return kind.isEmpty(); }
    QString text() const { return device.isEmpty() ? kind : kind + QLatin1Char(':') + device; }
    // The text read back; null for anything that is no known kind.
    static HardwareEncoder fromText(const QString &text);
};

QStringList HardwareKinds(); // in the order "auto" tries them

// FFmpeg's encoder of that kind for the codec ("h264_vaapi"); empty when there is none.
QString HardwareEncoderName(const QString &kind, const QString &codec);
// The profile's codec word of a software encoder ("libx264" -> "h264"); empty for others.
QString CodecOfSoftwareEncoder(const QString &encoder);

// Global options, before the input: the device the frames are uploaded to.
QStringList HardwareDeviceOptions(const HardwareEncoder &encoder);
// The end of the filter chain: the frames in the form the encoder takes them.
QString HardwareUploadFilter(const QString &kind);
// The encoder and its constant-quality setting, crf being the software scale's value (0-51 for
// H.264 and H.265, 0-63 for VP9).
QStringList HardwareEncoderOptions(const QString &kind, const QString &codec, int crf);

// Hardware sessions a batch runs at once: consumer NVIDIA cards refuse more than a few.
int HardwareSessionCap(const QString &kind);
