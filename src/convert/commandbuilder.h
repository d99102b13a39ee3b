#pragma once

#include "convert/conversionsettings.h"
#include "convert/encodercommand.h"
#include "convert/outputnaming.h"
#include "platform/layout.h"

#include <QTime>

// Stage one of a file: the intermediate for two-stage formats, the final file for the others.
// The output folder of the settings must already end in the layout's separator.
EncoderCommand BuildStageOneCommand(const ConversionSettings &settings, const QString &inputPath,
                                    QTime clock, const Layout &layout,
                                    const PathTaken &isTaken = {});

// Stage two of a two-stage format, transcoding the intermediate into the final file; an empty
// command for one-stage formats.
EncoderCommand BuildStageTwoCommand(const ConversionSettings &settings, const QString &inputPath,
                                    QTime clock, const Layout &layout,
                                    const PathTaken &isTaken = {});

// The one command of one-pass mode: a two-stage format's stage-two command run on the source file
// itself, with no intermediate; the stage-one command for one-stage formats.
EncoderCommand BuildOnePassCommand(const ConversionSettings &settings, const QString &inputPath,
                                   QTime clock, const Layout &layout,
                                   const PathTaken &isTaken = {});

// How many stages a file takes (1 or 2), and the runner of its first: a profile is one FFmpeg run.
int StageCount(const ConversionSettings &settings);
RunnerSlot StageOneRunner(const ConversionSettings &settings);
// The final file's extension, with its dot.
QString OutputExtension(const ConversionSettings &settings);

// The image name of the tool that runs the given stage (1 or 2), "conv.exe" on Windows; empty
// when the format has no such stage.
QString EncoderProcessName(OutputFormat format, int stage, const Layout &layout);
QString EncoderProcessName(const ConversionSettings &settings, int stage, const Layout &layout);
