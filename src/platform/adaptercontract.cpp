#include "adaptercontract.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

constexpr QLatin1String WarningMark(": warning: ");
constexpr QLatin1String LeftOutMark(" left out: ");
constexpr QLatin1String RunMark(": runs ");

} // namespace

QString InputFileProblem(const QString &path)
{
    const QFileInfo input(path);
    if (!input.exists())
        return QStringLiteral("input file not found: %1").arg(path);
    if (!input.isFile())
        return QStringLiteral("input is not a file: %1").arg(path);
    return {};
}

QString AdapterRunLine(const QString &tool, const QString &command)
{
    return tool + RunMark + command;
}

QString AdapterWarningLine(const QString &tool, const QString &message)
{
    return tool + WarningMark + message;
}

QString LeftOutNote(const QString &what, const QString &why)
{
    return what + LeftOutMark + why;
}

std::optional<QString> LeftOutNoteIn(const QString &line)
{
    // The tool's name is one word; the note is the rest of the line.
    static const QRegularExpression warning(
        QStringLiteral(R"(^\w+%1(.*%2.*)$)")
            .arg(QRegularExpression::escape(WarningMark), QRegularExpression::escape(LeftOutMark)));
    const QRegularExpressionMatch match = warning.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}
