#include "sourcecarry.h"

#include "platform/adaptercontract.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

enum class SubtitleWay {
    None, // an audio file: subtitles have no place
    Embed, // as mov_text tracks
    Beside, // as NAME.LANG.srt beside the output
    AsTheyAre, // every one as it is (Matroska), text that cannot be so as SubRip
    WebVtt // text ones as WebVTT (WebM)
};

// What a container keeps of the source besides picture and sound.
struct ContainerKeeps {
    bool chapters = false;
    bool manyAudio = false;
    SubtitleWay subtitles = SubtitleWay::None;
    bool cover = false;
    bool attachments = false; // fonts and other attached files
};

std::optional<ContainerKeeps> keepsOf(const QString &muxer)
{
    if (muxer == QLatin1String("matroska"))
        return ContainerKeeps{true, true, SubtitleWay::AsTheyAre, false, true};
    if (muxer == QLatin1String("webm"))
        return ContainerKeeps{true, true, SubtitleWay::WebVtt, false};
    if (muxer == QLatin1String("ipod") || muxer == QLatin1String("flac"))
        return ContainerKeeps{true, false, SubtitleWay::None, true};
    if (muxer == QLatin1String("opus") || muxer == QLatin1String("ogg"))
        return ContainerKeeps{true, false, SubtitleWay::None, false};
    if (muxer == QLatin1String("mov") || muxer == QLatin1String("mp4")
        || muxer == QLatin1String("3gp"))
        return ContainerKeeps{true, true, SubtitleWay::Embed, false};
    if (muxer == QLatin1String("avi") || muxer == QLatin1String("mpeg")
        || muxer == QLatin1String("vob"))
        return ContainerKeeps{false, true, SubtitleWay::Beside, false};
    if (muxer == QLatin1String("rm"))
        return ContainerKeeps{false, false, SubtitleWay::Beside, false};
    if (muxer == QLatin1String("mp3"))
        return ContainerKeeps{true, false, SubtitleWay::None, true};
    return std::nullopt;
}

// Subtitles FFmpeg can turn into mov_text and SubRip; the rest are pictures (DVD, Blu-ray, DVB).
bool isTextSubtitle(const QString &codec)
{
    static const QSet<QString> text{"subrip", "srt",      "ass",      "ssa",       "mov_text",
                                    "webvtt", "text",     "microdvd", "subviewer", "subviewer1",
                                    "sami",   "realtext", "jacosub",  "mpl2",      "pjs",
                                    "stl",    "vplayer"};
    return text.contains(codec);
}

// What MP4 holds of what a copy may bring; a stream of any other codec cannot be copied there.
bool mp4Holds(const SourceStream &s)
{
    static const QSet<QString> video{"h264",       "hevc",       "av1",   "vp9", "mpeg4",
                                     "mpeg2video", "mpeg1video", "mjpeg", "png"};
    static const QSet<QString> audio{"aac", "mp3", "mp2", "ac3", "eac3", "alac", "opus"};
    if (s.type == QLatin1String("video"))
        return video.contains(s.codec);
    if (s.type == QLatin1String("audio"))
        return audio.contains(s.codec);
    return true; // subtitles are converted, the rest is not taken
}

bool writesMp4(const AdapterPlan &plan)
{
    return plan.muxer == QLatin1String("mp4") || plan.muxer == QLatin1String("mov")
        || plan.muxer == QLatin1String("ipod");
}

// Apple's players take H.265 in MP4 only under the hvc1 tag; a copy keeps the source's tag
// (hev1, or none from Matroska, which FFmpeg writes as hev1).
bool needsAppleTag(const AdapterPlan &plan, const SourceStream &s)
{
    return plan.copiesVideo && writesMp4(plan) && s.codec == QLatin1String("hevc");
}

// The first stream a copy into this container cannot hold.
std::optional<SourceStream> uncopyable(const AdapterPlan &plan, const SourceDescription &source)
{
    if (!writesMp4(plan))
        return std::nullopt;
    for (const SourceStream &s : source.streams) {
        const bool copied = (s.type == QLatin1String("video") && plan.copiesVideo && !s.attachedPic)
            || (s.type == QLatin1String("audio") && plan.copiesAudio);
        if (copied && !mp4Holds(s))
            return s;
    }
    return std::nullopt;
}

bool isCoverCodec(const QString &codec)
{
    return codec == QLatin1String("mjpeg") || codec == QLatin1String("png")
        || codec == QLatin1String("bmp");
}

// The video stream FFmpeg itself would pick: the largest picture, a default flag weighing as
// much as FFmpeg gives it; never a cover picture.
std::optional<SourceStream> mainVideo(const SourceDescription &source)
{
    std::optional<SourceStream> best;
    const auto score = [](const SourceStream &s) { return s.area + (s.isDefault ? 5000000 : 0); };
    for (const SourceStream &s : source.ofType(QStringLiteral("video")))
        if (!s.attachedPic && (!best || score(s) > score(*best)))
            best = s;
    return best;
}

// The track a container of one audio track takes: the source's default one, else the first.
qsizetype chosenAudio(const QList<SourceStream> &audio)
{
    for (qsizetype i = 0; i < audio.size(); ++i)
        if (audio[i].isDefault)
            return i;
    return 0;
}

// NAME.LANG.srt beside the output, NAME being the output's name without its extension.
QString besideName(const QString &outputPath, const QString &language, QSet<QString> &taken)
{
    const QFileInfo output(outputPath);
    const QString stem = output.dir().filePath(output.completeBaseName()) + QLatin1Char('.')
        + fileNameLanguage(language);
    QString path = stem + QStringLiteral(".srt");
    for (int n = 2; taken.contains(path); ++n)
        path = stem + QLatin1Char('.') + QString::number(n) + QStringLiteral(".srt");
    taken.insert(path);
    return path;
}

// QuickTime files number their languages by a table of their own, which spells some codes the
// bibliographic way and some the terminological way; a code it does not know is dropped.
QString quickTimeLanguage(const QString &language)
{
    static const QHash<QString, QString> spelling{
        {"fre", "fra"}, {"rum", "ron"}, {"cze", "ces"}, {"slo", "slk"}, {"deu", "ger"},
        {"nld", "dut"}, {"ell", "gre"}, {"isl", "ice"}, {"zho", "chi"}, {"sqi", "alb"},
        {"mkd", "mac"}, {"hye", "arm"}, {"kat", "geo"}, {"bod", "tib"}, {"mya", "bur"},
        {"msa", "may"}, {"cym", "wel"}, {"eus", "baq"},
    };
    return spelling.value(language, language);
}

} // namespace

QString fileNameLanguage(const QString &language)
{
    // The tag comes from the source file, so it may hold anything: separators, "..", line
    // breaks, or more than a file name takes.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9-]{1,16}$"));
    return plain.match(language).hasMatch() ? language : QStringLiteral("und");
}

QList<SourceStream> SourceDescription::ofType(const QString &type) const
{
    QList<SourceStream> found;
    for (const SourceStream &s : streams)
        if (s.type == type)
            found << s;
    return found;
}

std::optional<SourceDescription> describeSource(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    SourceDescription source;
    for (const QJsonValue &value : root.value(QLatin1String("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QJsonObject disposition = stream.value(QLatin1String("disposition")).toObject();
        SourceStream s;
        s.index = stream.value(QLatin1String("index")).toInt();
        s.type = stream.value(QLatin1String("codec_type")).toString();
        s.codec = stream.value(QLatin1String("codec_name")).toString();
        s.isDefault = disposition.value(QLatin1String("default")).toInt() == 1;
        s.attachedPic = disposition.value(QLatin1String("attached_pic")).toInt() == 1;
        s.area = qint64(stream.value(QLatin1String("width")).toInt())
            * stream.value(QLatin1String("height")).toInt();
        const QJsonObject tags = stream.value(QLatin1String("tags")).toObject();
        s.language = tags.value(QLatin1String("language")).toString();
        s.title = tags.value(QLatin1String("title")).toString();
        source.streams << s;
    }
    source.chapters = int(root.value(QLatin1String("chapters")).toArray().size());
    const QJsonObject format = root.value(QLatin1String("format")).toObject();
    source.startTime = format.value(QLatin1String("start_time")).toString().toDouble();
    const QJsonObject tags = format.value(QLatin1String("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it)
        source.tags.insert(it.key().toLower(), it.value().toString());
    return source;
}

QStringList describeArguments(const QString &path)
{
    return {"-v",
            "error",
            "-show_format",
            "-show_streams",
            "-show_chapters",
            "-of",
            "json",
            QStringLiteral("file:") + path};
}

void keepEveryAudioTrack(AdapterPlan &plan)
{
    // The first picture rather than FFmpeg's largest: the two differ only for a source of
    // several pictures and several sounds.
    plan.streamOptions = QStringList{"-map", "0:V:0?", "-map", "0:a"};
}

bool ownChoiceKeepsAll(const AdapterPlan &plan, const SourceDescription &source)
{
    // Tags FFmpeg writes of its own (the encoder) or a container's brand, not the user's.
    static const QSet<QString> technical{"encoder", "major_brand", "minor_version",
                                         "compatible_brands"};
    // The pictures that count: a video's own (a second one would be FFmpeg's pick), an audio
    // file's cover.
    qsizetype pictures = 0;
    for (const SourceStream &s : source.ofType(QStringLiteral("video")))
        if (s.attachedPic == plan.audioOnly)
            ++pictures;
    const QList<SourceStream> audio = source.ofType(QStringLiteral("audio"));
    if (pictures > (plan.audioOnly ? 0 : 1) || audio.size() > 1
        || (plan.audioOnly && audio.isEmpty()))
        return false;
    for (const SourceStream &s : audio)
        if (!s.language.isEmpty() && s.language != QLatin1String("und"))
            return false;
    for (auto it = source.tags.begin(); it != source.tags.end(); ++it)
        if (!technical.contains(it.key()))
            return false;
    if (uncopyable(plan, source))
        return false;
    for (const SourceStream &s : source.ofType(QStringLiteral("video")))
        if (!s.attachedPic && needsAppleTag(plan, s))
            return false;
    return source.ofType(QStringLiteral("subtitle")).isEmpty() && source.chapters == 0;
}

void carryAlong(AdapterPlan &plan, const SourceDescription &source)
{
    const QList<SourceStream> audio = source.ofType(QStringLiteral("audio"));
    if (plan.audioOnly && audio.isEmpty()) {
        plan.error = QStringLiteral("the source has no sound");
        return;
    }
    if (const std::optional<SourceStream> s = uncopyable(plan, source)) {
        plan.error = QStringLiteral("stream %1 (%2 %3) cannot be copied into %4: copy-mkv keeps "
                                    "every stream as it is")
                         .arg(s->index)
                         .arg(s->codec, s->type, plan.muxer.toUpper());
        return;
    }
    const std::optional<ContainerKeeps> keeps = keepsOf(plan.muxer);
    if (!keeps)
        return;
    const bool fromIntermediate = !plan.sourcePath.isEmpty();
    // The input that holds the source's own streams.
    const QString src = fromIntermediate ? QStringLiteral("1:") : QStringLiteral("0:");
    QStringList &o = plan.streamOptions;

    if (!plan.audioOnly) {
        if (fromIntermediate)
            o << "-map"
              << "0:v:0?";
        else if (plan.copiesVideo) {
            // A copy takes every picture but the cover.
            int out = 0;
            for (const SourceStream &s : source.ofType(QStringLiteral("video"))) {
                if (s.attachedPic)
                    continue;
                o << "-map" << QStringLiteral("0:%1").arg(s.index);
                if (needsAppleTag(plan, s))
                    o << QStringLiteral("-tag:v:%1").arg(out) << "hvc1";
                ++out;
            }
        } else if (const std::optional<SourceStream> video = mainVideo(source)) {
            o << "-map" << QStringLiteral("0:%1").arg(video->index);
        }
    }

    QList<qsizetype> tracks;
    if (keeps->manyAudio)
        for (qsizetype k = 0; k < audio.size(); ++k)
            tracks << k;
    else if (!audio.isEmpty())
        tracks << chosenAudio(audio);
    if (audio.size() > tracks.size())
        plan.warnings << LeftOutNote(QStringLiteral("%1 of %2 audio tracks")
                                         .arg(audio.size() - tracks.size())
                                         .arg(audio.size()),
                                     QStringLiteral("the container holds one"));
    const bool quickTime = plan.muxer == QLatin1String("mov");
    const bool isoFamily = keeps->subtitles == SubtitleWay::Embed;
    // The language of the out-th stream of a kind, where QuickTime spells it otherwise, and its
    // title, which these files keep as the track's handler name only.
    const auto language = [&](const QString &kind, qsizetype out, const SourceStream &s) {
        if (quickTime && quickTimeLanguage(s.language) != s.language)
            o << QStringLiteral("-metadata:s:%1:%2").arg(kind).arg(out)
              << QStringLiteral("language=") + quickTimeLanguage(s.language);
        if (isoFamily && !s.title.isEmpty())
            o << QStringLiteral("-metadata:s:%1:%2").arg(kind).arg(out)
              << QStringLiteral("handler_name=") + s.title;
    };
    for (qsizetype j = 0; j < tracks.size(); ++j) {
        const qsizetype k = tracks[j];
        const QString tags = QStringLiteral("-map_metadata:s:a:%1").arg(j);
        if (fromIntermediate) {
            // The intermediate holds the source's tracks in their order, without tags or flags.
            o << "-map" << QStringLiteral("0:a:%1?").arg(k) << tags
              << QStringLiteral("1:s:a:%1").arg(k) << QStringLiteral("-disposition:a:%1").arg(j)
              << (audio[k].isDefault ? QStringLiteral("default") : QStringLiteral("0"));
        } else {
            o << "-map" << QStringLiteral("0:%1").arg(audio[k].index) << tags
              << QStringLiteral("0:s:%1").arg(audio[k].index);
        }
        language(QStringLiteral("a"), j, audio[k]);
    }

    // Named, as FFmpeg leaves out the creation time of the tags it copies on its own.
    o << "-map_metadata" << src.chopped(1);
    // Ogg keeps its tags in the sound's own header, not in the file's.
    if ((plan.muxer == QLatin1String("opus") || plan.muxer == QLatin1String("ogg"))
        && !tracks.isEmpty())
        for (auto it = source.tags.begin(); it != source.tags.end(); ++it)
            o << "-metadata:s:a:0" << it.key() + QLatin1Char('=') + it.value();
    if (keeps->chapters && fromIntermediate)
        o << "-map_chapters"
          << "1";
    // RealMedia names the artist its author; AVI keeps a creation date but no creation time.
    const QString artist = source.tags.value(QStringLiteral("artist"));
    if (plan.muxer == QLatin1String("rm") && !artist.isEmpty()
        && !source.tags.contains(QStringLiteral("author")))
        o << "-metadata" << QStringLiteral("author=") + artist;
    const QString created = source.tags.value(QStringLiteral("creation_time"));
    if (plan.muxer == QLatin1String("avi") && !created.isEmpty()
        && !source.tags.contains(QStringLiteral("date")))
        o << "-metadata" << QStringLiteral("date=") + created.left(10);

    if (keeps->subtitles != SubtitleWay::None) {
        int embedded = 0;
        QStringList pictures;
        QSet<QString> names;
        for (const SourceStream &s : source.ofType(QStringLiteral("subtitle"))) {
            const QString map = src + QString::number(s.index);
            const QString tags = QStringLiteral("-map_metadata:s:s:%1").arg(embedded);
            const QString from = QStringLiteral("%1s:%2").arg(src).arg(s.index);
            if (keeps->subtitles == SubtitleWay::AsTheyAre) {
                // Matroska holds every subtitle but QuickTime's own text, which becomes SubRip.
                o << "-map" << map << tags << from << QStringLiteral("-c:s:%1").arg(embedded)
                  << (s.codec == QLatin1String("mov_text") ? QStringLiteral("srt")
                                                           : QStringLiteral("copy"));
                ++embedded;
            } else if (!isTextSubtitle(s.codec)) {
                pictures << s.codec;
            } else if (keeps->subtitles == SubtitleWay::WebVtt) {
                o << "-map" << map << tags << from << QStringLiteral("-c:s:%1").arg(embedded)
                  << "webvtt";
                ++embedded;
            } else if (keeps->subtitles == SubtitleWay::Embed) {
                o << "-map" << map << QStringLiteral("-map_metadata:s:s:%1").arg(embedded)
                  << QStringLiteral("%1s:%2").arg(src).arg(s.index);
                language(QStringLiteral("s"), embedded, s);
                ++embedded;
            } else {
                // A SubRip file has no start of its own to carry the source's: its cues are
                // put back where the source has them.
                QStringList options{"-map", map, "-c:s", "srt"};
                if (source.startTime != 0)
                    options << "-output_ts_offset" << QString::number(source.startTime, 'f', 6);
                plan.sideFiles << SideFile{besideName(plan.outputPath, s.language, names), options};
            }
        }
        if (embedded > 0 && keeps->subtitles == SubtitleWay::Embed)
            o << "-c:s"
              << "mov_text";
        if (!pictures.isEmpty())
            plan.warnings << LeftOutNote(
                QStringLiteral("picture subtitles (%1)").arg(pictures.join(QStringLiteral(", "))),
                QStringLiteral("the container holds none"));
    }

    if (keeps->attachments)
        o << "-map" << src + QStringLiteral("t?");
    if (!keeps->cover && plan.audioOnly) {
        for (const SourceStream &s : source.ofType(QStringLiteral("video")))
            if (s.attachedPic) {
                plan.warnings << QStringLiteral("cover picture left out: the container holds none");
                break;
            }
    }
    if (keeps->cover) {
        for (const SourceStream &s : source.ofType(QStringLiteral("video"))) {
            if (!s.attachedPic)
                continue;
            if (!isCoverCodec(s.codec)) {
                plan.warnings << LeftOutNote(QStringLiteral("cover picture (%1)").arg(s.codec),
                                             QStringLiteral("MP3 players read JPEG, PNG and BMP"));
                continue;
            }
            plan.outputOptions.removeAll(QStringLiteral("-vn"));
            o << "-map" << src + QString::number(s.index) << "-c:v"
              << "copy"
              << "-metadata:s:v"
              << "comment=Cover (front)";
            break;
        }
    }
}
