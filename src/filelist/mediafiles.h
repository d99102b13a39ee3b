#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The file name extensions of the audio and video FFmpeg reads, lower case and without the dot:
// what the media folder search and the open dialog's media filter look for.
const QStringList &MediaSuffixes();

// True when the name ends in "." and one of the media suffixes, in any letter case.
bool IsMediaFileName(QStringView name);
