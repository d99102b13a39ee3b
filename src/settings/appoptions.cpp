/*
 * Reads and writes the four numbers of options.ini: LoadOptions parses the record's fields and
 * keeps each value only when it fits its field's integer type; saving formats them as CR LF lines
 * and hands them to WriteSettingsFile.
 */
#include "appoptions.h"

#include "convert/numbertext.h"
#include "settings/recordfields.h"

#include <limits>

namespace {

template<typename Field> void storeIfFits(Field &field, const QString &text)
{
    // The range is checked before the cast, as casting an out-of-range double is undefined; a
    // value of 40000 leaves a qint16 field as it was.
    const double value = RoundHalfEven(LeadingNumber(text));
    if (value >= std::numeric_limits<Field>::min() && value <= std::numeric_limits<Field>::max())
        field = static_cast<Field>(value);
}

} // namespace

void LoadOptions(AppOptions &options, const QString &path)
{
    const std::optional<QByteArray> bytes = ReadSettingsFile(path);
    if (!bytes) {
        options.SoundPrompt = 0;
        options.MusicCutter = 0;
        return;
    }
    const QStringList fields = ReadRecordFields(QString::fromLocal8Bit(*bytes), 4);
    storeIfFits(options.SoundPrompt, fields[0]);
    storeIfFits(options.MusicCutter, fields[1]);
    storeIfFits(options.CutFromSeconds, fields[2]);
    storeIfFits(options.CutToSeconds, fields[3]);
}

QByteArray FormatOptions(const AppOptions &options)
{
    return QByteArray::number(options.SoundPrompt) + "\r\n"
        + QByteArray::number(options.MusicCutter) + "\r\n"
        + QByteArray::number(options.CutFromSeconds) + "\r\n"
        + QByteArray::number(options.CutToSeconds) + "\r\n";
}

SaveResult SaveOptions(const AppOptions &options, const QString &path)
{
    return WriteSettingsFile(path, FormatOptions(options));
}
