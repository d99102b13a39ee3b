#pragma once

#include <QString>

// Where an encoder adapter writes its output until it is finished:
//   <same folder>/.<stem>.<pid>.part.<ext>
// hidden, with the final extension (so FFmpeg picks the same muxer either way) and with the
// adapter's process id. The adapter creates the file exclusively; should that name be taken (a
// leftover of an earlier process with the same id), it takes the numbered variant
// ".<stem>.<pid>-2.part.<ext>", then -3, and so on.
//
// The pid is in the name for whoever has to kill an adapter outright (SIGKILL leaves it no chance
// to clean up): knowing the adapter's pid and the output path, the caller removes exactly
// PartialPathFor(outputPath, pid) afterwards, and never anybody else's file.
//
// The partial name fits wherever the final name fits (255 bytes per name on Linux, 255 UTF-16
// units on Windows): the stem is shortened, whole characters at a time, never the folder.
QString PartialPathFor(const QString &outputPath, qint64 adapterPid, int variant = 1);
