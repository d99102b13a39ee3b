/*
 * Holds the fixed list of audio and video suffixes and tests a file name's suffix against it.
 */
#include "mediafiles.h"

#include <QSet>

const QStringList &MediaSuffixes()
{
    // Containers and raw streams people keep: phones, cameras, downloads, discs, music.
    static const QStringList suffixes{
        // video
        "mp4", "mov", "mkv", "webm", "avi", "flv", "f4v", "wmv", "asf", "mpg", "mpeg", "m2v", "vob",
        "ts", "mts", "m2ts", "m2t", "3gp", "3g2", "m4v", "ogv", "ogm", "rm", "rmvb", "dv", "mxf",
        "divx", "nut", "qt", "y4m", "h264", "hevc",
        // audio
        "mp3", "m4a", "m4b", "aac", "ac3", "eac3", "dts", "flac", "wav", "w64", "aif", "aiff",
        "caf", "ogg", "oga", "opus", "spx", "wma", "amr", "ape", "wv", "tta", "mka", "mp2", "mpc",
        "ra", "au", "voc"};
    return suffixes;
}

bool IsMediaFileName(QStringView name)
{
    // Built once from the list; the suffix is lowered before lookup, so "CLIP.MP4" matches.
    static const QSet<QString> known(MediaSuffixes().cbegin(), MediaSuffixes().cend());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A name with no dot, or ending in one, is rejected; ".mp4" alone passes.
    if (dot < 0 || dot + 1 >= name.size())
        return false;
    return known.contains(name.mid(dot + 1).toString().toLower());
}
