#include "adaptercontract.h"

#include <QRegularExpression>

namespace {

constexpr QLatin1String WarningMark(": warning: ");
constexpr QLatin1String LeftOutMark(" left out: ");
constexpr QLatin1String ChangedMark(" changed: ");

} // namespace

QString AdapterWarningLine(const QString &tool, const QString &message)
{
    return tool + WarningMark + message;
}

QString LeftOutNote(const QString &what, const QString &why)
{
    return what + LeftOutMark + why;
}

QString ChangedNote(const QString &what, const QString &how)
{
    return what + ChangedMark + how;
}

std::optional<QString> LeftOutNoteIn(const QString &line)
{
    // The tool's name is one word; the note is the rest of the line.
    static const QRegularExpression warning(QStringLiteral(R"(^\w+%1(.*(?:%2|%3).*)$)")
                                                .arg(QRegularExpression::escape(WarningMark),
                                                     QRegularExpression::escape(LeftOutMark),
                                                     QRegularExpression::escape(ChangedMark)));
    const QRegularExpressionMatch match = warning.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}
