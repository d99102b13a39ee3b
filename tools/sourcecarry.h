#pragma once

#include "adapterplan.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// What ffprobe says a source holds beyond its picture and sound: its streams with their
// languages and flags, its chapters and its global tags.
struct SourceStream {
    int index = 0;
    QString type; // "video", "audio", "subtitle", ...
    QString codec;
    bool isDefault = false;
    bool attachedPic = false; // a cover picture, not a video
    qint64 area = 0; // width x height of a video stream
    QString language;
    QString title; // the track's name: a title tag, or QuickTime's handler name
    int sampleRate = 0; // of an audio stream, Hz; 0 when not said
};

struct SourceDescription {
    QList<SourceStream> streams;
    int chapters = 0;
    double startTime = 0; // seconds; FFmpeg moves every output's timestamps by minus this
    double seconds = 0; // the container's length; 0 when not said
    QMap<QString, QString> tags; // global tags, keys in lower case

    QList<SourceStream> ofType(const QString &type) const;
};

// A stream's language tag as the LANG of a NAME.LANG.srt file name: the tag when it is 1 to 16
// ASCII letters, digits and hyphens (what language codes are made of), else "und".
QString fileNameLanguage(const QString &language);

// Parses `ffprobe -show_format -show_streams -show_chapters -of json`; nothing when the text is
// no such description.
std::optional<SourceDescription> describeSource(const QByteArray &json);

// The arguments that ask ffprobe for that description.
QStringList describeArguments(const QString &path);

// An intermediate of a source with several audio tracks hands every one on, in order, beside
// the source's first picture; the rest comes from the source in stage two.
void keepEveryAudioTrack(AdapterPlan &plan);

// True when FFmpeg's own choice of streams and tags (what an undescribed plan gets) writes what
// carryAlong would: a source of one picture and at most one sound, with no tags, languages,
// subtitles, chapters or cover to take along. Such a file is converted without waiting for its
// description.
bool ownChoiceKeepsAll(const AdapterPlan &plan, const SourceDescription &source);

// Adds to the plan what the source carries beyond picture and sound, as far as the output's
// container holds it: every audio track (or the default one), tags, chapters, text subtitles
// (embedded, or as NAME.LANG.srt beside the output) and an MP3's cover picture. When the plan
// reads an intermediate (plan.sourcePath set), the description is of the source and everything
// but picture and sound comes from there. A container not known here is left to FFmpeg's own
// choice. Sets plan.error when the output cannot be made from this source at all.
void carryAlong(AdapterPlan &plan, const SourceDescription &source);
