#include "partialname.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qsizetype MaxNameLength = 255;

qsizetype nameLength(const QString &name)
{
#ifdef Q_OS_WIN
    return name.size();
#else
    return QFile::encodeName(name).size();
#endif
}

// The text without its last character (a surrogate pair counts as one).
QString withoutLastCharacter(const QString &text)
{
    const qsizetype cut = text.size() >= 2 && text.back().isLowSurrogate()
            && text.at(text.size() - 2).isHighSurrogate()
        ? 2
        : 1;
    return text.left(text.size() - cut);
}

} // namespace

bool HasPartialForm(const QString &fileName)
{
    static const QRegularExpression form(QStringLiteral(R"(^\..+\.\d+(-\d+)?\.part(\.[^.]*)?$)"));
    return form.match(fileName).hasMatch();
}

bool HasClaimForm(const QString &fileName)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^.+-\d{1,6}(-\d+)?\.[A-Za-z0-9]{1,8}$)"));
    return form.match(fileName).hasMatch();
}

QString PartialPathFor(const QString &outputPath, qint64 pid, int variant)
{
    qsizetype slash = outputPath.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    slash = std::max(slash, outputPath.lastIndexOf(QLatin1Char('\\')));
#endif
    const QString folder = outputPath.left(slash + 1);
    const QString name = outputPath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();

    QString tag = QLatin1Char('.') + QString::number(pid);
    if (variant > 1)
        tag += QLatin1Char('-') + QString::number(variant);
    tag += QStringLiteral(".part");
    const auto partialName = [&] { return QLatin1Char('.') + stem + tag + extension; };
    while (stem.size() > 1 && nameLength(partialName()) > MaxNameLength)
        stem = withoutLastCharacter(stem);
    return folder + partialName();
}
