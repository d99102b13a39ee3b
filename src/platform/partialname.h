#pragma once

#include <QString>

// Where an encoder adapter writes its output until it is finished:
//   <same folder>/.<stem>.<pid>.part.<ext>
// hidden, with the final extension (so FFmpeg picks the same muxer either way) and with the
// process id of whoever made the file: the program for the runs it starts (it hands the name to
// the adapter), the adapter itself when it runs on its own. The file is created exclusively;
// should that name be taken (a leftover of an earlier process with the same id), the numbered
// variant ".<stem>.<pid>-2.part.<ext>" is made instead, then -3, and so on. The maker keeps the
// name it got (PartialFile), so that a run killed outright is cleaned up by exactly that name
// and a leftover of somebody else is never touched.
//
// The partial name fits wherever the final name fits (FileNameLimit of the folder): the stem is
// shortened, whole characters at a time, never the folder.
QString PartialPathFor(const QString &outputPath, qint64 pid, int variant = 1);

// Whether a file name (without its folder) has the form PartialPathFor gives.
bool HasPartialForm(const QString &fileName);

// Whether a file name (without its folder) has the form of the program's output names, which a
// run claims before its tool fills them: name-HMS.ext, or name-HMS-N.ext when that was taken.
bool HasClaimForm(const QString &fileName);

// True when path is one that PartialPathFor(outputPath, pid, variant) gives for some pid and
// variant: the partial form of this very output, in its folder.
bool IsPartialPathFor(const QString &path, const QString &outputPath);
