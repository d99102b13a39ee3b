/*
 * Builds a Command's display text, quoting the program and each argument by its position.
 */
#include "command.h"

namespace {

QString rendered(const QString &text, bool forceQuotes)
{
    if (forceQuotes || text.contains(QLatin1Char(' ')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

} // namespace

QString Command::toText() const
{
    QString text = rendered(program, false);
    // Example: arguments -i and in.wav with pathArguments {1} give -i "in.wav".
    for (int i = 0; i < arguments.size(); ++i)
        text += QLatin1Char(' ') + rendered(arguments.at(i), pathArguments.contains(i));
    return text;
}
