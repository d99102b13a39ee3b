/*
 * Gathers the encoder and the measured quality that the adapter reported in its output lines, and
 * joins them into one report line.
 */
#include "outputfacts.h"

OutputFacts OutputFacts::fromLines(const QStringList &lines)
{
    OutputFacts facts;
    // Later notes win: for lines naming h264_vaapi, then libx264, encoder is libx264 and
    // failedEncoder is h264_vaapi; the same encoder twice sets no failure.
    for (const QString &line : lines) {
        if (const std::optional<QString> encoder = EncoderNoteIn(line)) {
            // A run again with another encoder follows a card's failure.
            if (!facts.encoder.isEmpty() && facts.encoder != *encoder)
                facts.failedEncoder = facts.encoder;
            facts.encoder = *encoder;
        } else if (const std::optional<MeasuredQuality> quality = QualityNoteIn(line)) {
            facts.quality = quality;
        }
    }
    return facts;
}

QString OutputFacts::text() const
{
    QStringList parts;
    if (!encoder.isEmpty())
        parts << (failedEncoder.isEmpty()
                      ? QStringLiteral("encoder %1").arg(encoder)
                      : QStringLiteral("encoder %1 (%2 failed)").arg(encoder, failedEncoder));
    if (quality)
        parts << QStringLiteral("SSIM %1").arg(QString::number(quality->ssim, 'f', 4))
              << QStringLiteral("PSNR %1 dB").arg(QString::number(quality->psnr, 'f', 2));
    // Empty when neither an encoder nor a quality was reported.
    return parts.join(QStringLiteral(", "));
}
