/*
 * Makes the hidden partial-output name beside an output file and recognises such names.
 * PartialPathFor builds the name; HasPartialForm and HasClaimForm test bare file names against
 * fixed patterns. IsPartialPathFor reads the pid and variant back from a path and accepts it only
 * when PartialPathFor rebuilds exactly that path.
 */
#include "partialname.h"

#include "namelimit.h"

#include <QRegularExpression>

#include <algorithm>

bool HasPartialForm(const QString &fileName)
{
    // A leading dot, any stem, the pid digits, an optional "-variant", ".part", then an optional
    // extension without further dots.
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
    // For ".profile" the dot is at 0, so the whole name is the stem and there is no extension.
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();

    QString tag = QLatin1Char('.') + QString::number(pid);
    if (variant > 1)
        tag += QLatin1Char('-') + QString::number(variant);
    tag += QStringLiteral(".part");
    // "/out/clip.mp4" with pid 4242 and variant 2 gives "/out/.clip.4242-2.part.mp4"; only ".clip"
    // is shortened.
    return folder + FittedFileName(QLatin1Char('.') + stem, tag + extension, FileNameLimit(folder));
}

bool IsPartialPathFor(const QString &path, const QString &outputPath)
{
    // ".<stem>.<pid>[-<variant>].part<ext>": the pid and variant are read back from the name,
    // then the name is made again from them and must come out the same.
    static const QRegularExpression form(
        QStringLiteral(R"(\.([0-9]{1,18})(?:-([0-9]{1,9}))?\.part(?:\.[^./]*)?$)"));
    const QRegularExpressionMatch match = form.match(path);
    if (!match.hasMatch())
        return false;
    const qint64 pid = match.captured(1).toLongLong();
    const int variant = match.hasCaptured(2) ? match.captured(2).toInt() : 1;
    // An explicit "-1" is refused, because PartialPathFor writes variant 1 without a number.
    if (match.hasCaptured(2) && variant < 2)
        return false;
    // Rebuilding also checks the folder and the stem, including any shortening, so a different
    // output's partial file never matches.
    return PartialPathFor(outputPath, pid, variant) == path;
}
