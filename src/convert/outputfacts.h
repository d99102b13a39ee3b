#pragma once

#include "platform/adaptercontract.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the adapter said about an output it made: the encoder of its video (and the card's that
// failed before it, when one did) and its measured quality.
struct OutputFacts {
    QString encoder;
    QString failedEncoder;
    std::optional<MeasuredQuality> quality;

    bool isEmpty() const { return encoder.isEmpty() && !quality; }
    // Read from the adapter's output lines.
    static OutputFacts fromLines(const QStringList &lines);
    // One line for the reports: "encoder libx264 (h264_vaapi failed), SSIM 0.9812, PSNR 38.41 dB".
    QString text() const;

    friend bool operator==(const OutputFacts &, const OutputFacts &) = default;
};
