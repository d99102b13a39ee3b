#pragma once

#include "process/command.h"

#include <QString>

// One encoder run of the batch: the command and the file it writes, which the batch claims,
// names in its reports and cleans up after.
struct EncoderCommand : Command {
    QString outputPath;

    friend bool operator==(const EncoderCommand &, const EncoderCommand &) = default;
};
