#include "valueranges.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>

namespace {

// The texts' translation context.
struct ValueRanges {
    Q_DECLARE_TR_FUNCTIONS(ValueRanges)
};

struct ValueRange {
    const char *option;
    const char *what;
    double min;
    double max;
    const char *unit;
};

// 16: one macroblock, the smallest frame the block-based video encoders code. 4096: DCI 4K;
// H.264 level 5.1 holds 4096x2304, and the RealVideo adapter scales what is larger down.
// 16000 kbit/s: above it the MEncoder syntax of the stage-one tool reads a bitrate as bit/s.
// 60 fps: the highest rate MPEG-1 stores (the only encoder given a rate; it rounds a lower one
// up to 24). 8000-48000 Hz and 8-320 kbit/s: the MP3 encoder's rates and bitrates; MPEG-1 Layer
// II and AC-3 take 32 kbit/s and more, and the adapters fit a lower value to them.
constexpr std::array ranges{
    ValueRange{"--size", QT_TRANSLATE_NOOP("ValueRanges", "宽和高"), 16, 4096,
               QT_TRANSLATE_NOOP("ValueRanges", "像素")},
    ValueRange{"--vbitrate", QT_TRANSLATE_NOOP("ValueRanges", "视频码率"), 16, 16000, "kbit/s"},
    ValueRange{"--fps", QT_TRANSLATE_NOOP("ValueRanges", "帧率"), 1, 60,
               QT_TRANSLATE_NOOP("ValueRanges", "帧/秒")},
    ValueRange{"--rate", QT_TRANSLATE_NOOP("ValueRanges", "采样率"), 8000, 48000, "Hz"},
    ValueRange{"--abitrate", QT_TRANSLATE_NOOP("ValueRanges", "音频码率"), 8, 320, "kbit/s"},
};

bool within(const ValueRange &range, double value)
{
    return value >= range.min && value <= range.max;
}

} // namespace

QString ValueRangeError(const QString &option, const QString &value)
{
    for (const ValueRange &range : ranges) {
        if (option != QLatin1String(range.option))
            continue;
        const QStringList parts = option == QLatin1String("--size") ? value.split(QLatin1Char('x'))
                                                                    : QStringList{value};
        bool fits = true;
        for (const QString &part : parts)
            fits = fits && within(range, part.toDouble());
        if (fits)
            return {};
        return ValueRanges::tr("%1 %2 超出范围：%3应为 %4 到 %5 %6")
            .arg(option, value, ValueRanges::tr(range.what))
            .arg(range.min)
            .arg(range.max)
            .arg(ValueRanges::tr(range.unit));
    }
    return {};
}
