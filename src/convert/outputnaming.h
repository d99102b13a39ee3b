#pragma once

#include <QChar>
#include <QString>
#include <QTime>

#include <functional>

// The part of a path after its last separator; the whole text when it holds none.
QString FileNameOf(const QString &path, QChar separator);
// FileNameOf up to, not including, its first dot.
QString BaseNameOf(const QString &path, QChar separator);

// folder (ending in the separator) + base name + "-" + hour, minute and second without leading
// zeros + extension: E:\out\ and E:\clips\party.2019.flv at 09:05:30 give E:\out\party-9530.mpg.
QString MakeOutputPath(const QString &folder, const QString &inputPath, const QString &extension,
                       QTime clock, QChar separator);

// How outputs are named: after the source and the time (the default), or after the source alone.
enum class OutputNaming { Time, Source };

// folder (ending in the separator) + the source's file name without its last extension +
// extension: E:\clips\party.2019.flv gives E:\out\party.2019.mpg.
QString MakeSourceNamedPath(const QString &folder, const QString &inputPath,
                            const QString &extension, QChar separator);

using PathTaken = std::function<bool(const QString &)>;

// The path itself when it is free, else the first free one of name-2.ext, name-3.ext, ... (of
// a source-named path: name (2).ext, name (3).ext, ...); a name longer than the folder's file
// system takes (FileNameLimit) loses characters from the end of its base name, the part before
// the time, so that it is made before any work starts.
QString FreeOutputPath(const QString &path, const QString &extension, QChar separator,
                       const PathTaken &isTaken, OutputNaming naming = OutputNaming::Time);

// The folder with the separator appended when it does not already end in one.
QString WithTrailingSeparator(const QString &folder, QChar separator);

// Claims an output name by creating it, empty, only when nothing holds it yet, so that two
// batches (or anyone else) never end up with the same name. The adapter replaces the empty file
// with the finished one; false when the name is taken.
bool ClaimOutputPath(const QString &path);
// Removes a claim that was never filled (the conversion failed or was stopped).
void ReleaseOutputClaim(const QString &path);
