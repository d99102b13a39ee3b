#pragma once

#include "adapterplan.h"
#include "codeclimits.h"

#include <QString>
#include <QStringList>

#include <optional>

// The values both option syntaxes are written with, read from their text.

// The value after the option at args[i] (i moves on to it); false with plan.error set when the
// command line ends there.
bool takeValue(const QStringList &args, qsizetype &i, QString &value, AdapterPlan &plan);

// "1200k", "12.2k", "64000", "1M" in bits per second; nothing for empty or malformed text.
std::optional<qint64> parseBitrate(const QString &text);
// A plain positive decimal number ("29", "23.976", "44100"); nothing otherwise.
std::optional<double> parsePositiveNumber(const QString &text);
// "320x240"; nothing for anything else.
std::optional<FrameSize> parseFrameSize(const QString &text);
