/*
 * Reads, writes and applies profiles: JSON files describing a container, an optional video encode
 * and an audio encode. ParseProfile checks the root and hands the video and audio objects to
 * readVideo and readAudio, which check every word against the codec and container tables below and
 * every number against a range, refusing with a translated reason at the first failing check.
 * ProfileJson writes back only the values that differ from a default, in the shape the readers
 * expect. ProfileOptions turns a profile and a quality step into FFmpeg arguments from the same
 * tables' encoder names and speed settings.
 */
#include "profile.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Gives tr() the "Profile" context, the same one QualityStepText passes to translate, without a
// QObject.
struct ProfileText {
    Q_DECLARE_TR_FUNCTIONS(Profile)
};

// What each video codec word means to FFmpeg: the encoder, its constant-quality scale (0 to
// maxQuality) and its speed settings (chosen by bench/bench_profiles.sh: see the README).
struct VideoCodecRow {
    const char *word;
    const char *encoder;
    // Top of the CRF scale the quality steps are checked against: 51 for the h264 and hevc rows,
    // 63 for the others.
    int maxQuality;
    QStringList speed;
    // Containers that may hold this video; readVideo refuses any other.
    QStringList containers;
};

const QList<VideoCodecRow> &videoCodecs()
{
    // Function-local static built once, so the row pointers videoCodecOf hands out stay valid for
    // the program's life.
    static const QList<VideoCodecRow> rows{
        {"h264", "libx264", 51, {"-preset", "veryfast"}, {"mp4", "mkv"}},
        {"hevc", "libx265", 51, {"-preset", "veryfast"}, {"mp4", "mkv"}},
        {"av1", "libsvtav1", 63, {"-preset", "10"}, {"mp4", "mkv", "webm"}},
        {"vp9",
         "libvpx-vp9",
         63,
         {"-row-mt", "1", "-deadline", "good", "-cpu-used", "5"},
         {"mp4", "mkv", "webm"}},
    };
    return rows;
}

// Linear, exact and case-sensitive: "H264" matches nothing and readVideo refuses it.
const VideoCodecRow *videoCodecOf(const QString &word)
{
    for (const VideoCodecRow &row : videoCodecs())
        if (word == QLatin1String(row.word))
            return &row;
    return nullptr;
}

struct AudioCodecRow {
    const char *word;
    const char *encoder;
    QStringList containers;
};

const QList<AudioCodecRow> &audioCodecs()
{
    // Copy has its own row so that it passes audioCodecOf and the container check, and
    // ProfileOptions writes "-c:a copy".
    static const QList<AudioCodecRow> rows{
        {"aac", "aac", {"mp4", "mkv", "m4a"}},
        {"opus", "libopus", {"mkv", "webm", "opus"}},
        {"flac", "flac", {"mkv", "flac"}},
        {"copy", "copy", {"mp4", "mkv", "m4a"}},
    };
    return rows;
}

const AudioCodecRow *audioCodecOf(const QString &word)
{
    for (const AudioCodecRow &row : audioCodecs())
        if (word == QLatin1String(row.word))
            return &row;
    return nullptr;
}

struct ContainerRow {
    const char *word;
    const char *extension;
    // False for the sound-only containers; ParseProfile refuses a video part in them.
    bool video;
};

const QList<ContainerRow> &containers()
{
    static const QList<ContainerRow> rows{
        {"mp4", ".mp4", true},  {"mkv", ".mkv", true},    {"webm", ".webm", true},
        {"m4a", ".m4a", false}, {"opus", ".opus", false}, {"flac", ".flac", false},
    };
    return rows;
}

const ContainerRow *containerOf(const QString &word)
{
    for (const ContainerRow &row : containers())
        if (word == QLatin1String(row.word))
            return &row;
    return nullptr;
}

// The words a profile id may not take: the nine formats' own, which --format reads first.
const QStringList &formatWords()
{
    // ParseProfile refuses an id equal to any of these words.
    static const QStringList words{"rmvb", "rm",       "mpg", "avi", "mp4hd",
                                   "mov",  "mp4phone", "3gp", "mp3"};
    return words;
}

// Indexed by position in QualityStepNames(), so the two lists must keep the same order and length.
const char *const stepTexts[] = {
    QT_TRANSLATE_NOOP("Profile", "小文件"),
    QT_TRANSLATE_NOOP("Profile", "标准"),
    QT_TRANSLATE_NOOP("Profile", "高画质"),
    QT_TRANSLATE_NOOP("Profile", "最佳画质"),
};

std::optional<int> wholeNumber(const QJsonValue &value, int from, int to)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != static_cast<int>(number) || number < from || number > to)
        return std::nullopt;
    return static_cast<int>(number);
}

// Reads the video part; an empty text when it is valid, else the reason.
QString readVideo(const QJsonObject &object, const QString &container, VideoRecipe &video)
{
    video.codec = object.value(QLatin1String("codec")).toString();
    // A copied stream takes no steps, limits or encoder settings, so none of them are read.
    if (video.copies())
        return {};
    const VideoCodecRow *codec = videoCodecOf(video.codec);
    if (!codec)
        return ProfileText::tr("未知的视频编码 \"%1\"").arg(video.codec);
    if (!codec->containers.contains(container))
        return ProfileText::tr("%1 容器不能存放 %2 视频").arg(container, video.codec);
    video.profile = object.value(QLatin1String("profile")).toString();
    video.level = object.value(QLatin1String("level")).toString();
    video.pixelFormat = object.value(QLatin1String("pixelFormat")).toString();
    // Keeps these words to lower-case letters, digits and dots before they reach the command line;
    // an empty text matches and means the encoder's choice.
    static const QRegularExpression word(QStringLiteral("^[a-z0-9.]*$"));
    for (const QString &text : {video.profile, video.level, video.pixelFormat})
        if (!word.match(text).hasMatch())
            return ProfileText::tr("视频设置 \"%1\" 无效").arg(text);

    const QJsonObject steps = object.value(QLatin1String("quality")).toObject();
    // Walking the fixed names rather than the object's keys stores the steps in QualityStepNames()
    // order, whatever order the file uses.
    for (const QString &name : QualityStepNames()) {
        if (!steps.contains(name))
            continue;
        const std::optional<int> value = wholeNumber(steps.value(name), 0, codec->maxQuality);
        if (!value)
            return ProfileText::tr("画质 \"%1\" 应为 0 到 %2 的整数")
                .arg(name)
                .arg(codec->maxQuality);
        video.steps << QualityStep{name, *value};
    }
    // Checked after the known steps, so a file with both a bad value and an unknown name reports
    // the bad value.
    for (const QString &name : steps.keys())
        if (!QualityStepNames().contains(name))
            return ProfileText::tr("未知的画质 \"%1\"（可用：%2）")
                .arg(name, QualityStepNames().join(QStringLiteral(", ")));
    // A video encode needs at least one step.
    if (video.steps.isEmpty())
        return ProfileText::tr("视频没有画质（quality）");
    video.defaultStep = object.value(QLatin1String("defaultQuality")).toString();
    // The default must name one of the steps just read, so ProfileOptions finds a value for it.
    if (!video.stepValue(video.defaultStep))
        return ProfileText::tr("默认画质 \"%1\" 不在画质之中").arg(video.defaultStep);

    if (object.contains(QLatin1String("maxSize"))) {
        // Each side is 2 to 5 digits without a leading zero: "1920x1080" passes, "640x0" and "8x8"
        // fail.
        static const QRegularExpression size(
            QStringLiteral("^([1-9][0-9]{1,4})x([1-9][0-9]{1,4})$"));
        const QRegularExpressionMatch m
            = size.match(object.value(QLatin1String("maxSize")).toString());
        if (!m.hasMatch())
            return ProfileText::tr("最大画面 maxSize 应写作 宽x高");
        video.maxWidth = m.captured(1).toInt();
        video.maxHeight = m.captured(2).toInt();
    }
    if (object.contains(QLatin1String("maxFrameRate"))) {
        const std::optional<int> fps
            = wholeNumber(object.value(QLatin1String("maxFrameRate")), 1, 240);
        if (!fps)
            return ProfileText::tr("最大帧率 maxFrameRate 应为 1 到 240 的整数");
        video.maxFrameRate = *fps;
    }
    if (object.contains(QLatin1String("maxBitrate"))) {
        const std::optional<int> kbps
            = wholeNumber(object.value(QLatin1String("maxBitrate")), 100, 200000);
        if (!kbps)
            return ProfileText::tr("码率上限 maxBitrate 应为 100 到 200000 kbit/s");
        video.maxBitrate = *kbps;
    }
    return {};
}

QString readAudio(const QJsonObject &object, const QString &container, AudioRecipe &audio)
{
    // Audio has no copy shortcut like video: copy goes through the table and the container check
    // too.
    audio.codec = object.value(QLatin1String("codec")).toString();
    const AudioCodecRow *codec = audioCodecOf(audio.codec);
    if (!codec)
        return ProfileText::tr("未知的音频编码 \"%1\"").arg(audio.codec);
    if (!codec->containers.contains(container))
        return ProfileText::tr("%1 容器不能存放 %2 音频").arg(container, audio.codec);
    if (object.contains(QLatin1String("bitrate"))) {
        // Same range as MinAudioBitrate and MaxAudioBitrate in the box code.
        const std::optional<int> kbps = wholeNumber(object.value(QLatin1String("bitrate")), 6, 512);
        if (!kbps)
            return ProfileText::tr("音频码率 bitrate 应为 6 到 512 kbit/s");
        audio.bitrate = *kbps;
    }
    if (object.contains(QLatin1String("channels"))) {
        const std::optional<int> channels
            = wholeNumber(object.value(QLatin1String("channels")), 1, 8);
        if (!channels)
            return ProfileText::tr("声道数 channels 应为 1 到 8");
        audio.channels = *channels;
    }
    return {};
}

ProfileParse refused(const QString &reason)
{
    // A refused parse carries no profile, only its reason.
    return {std::nullopt, reason};
}

QString kbps(int value)
{
    // FFmpeg's kilo suffix: 128 gives "128k".
    return QString::number(value) + QLatin1Char('k');
}

// Scales a frame larger than the box down into it, keeping its aspect and its orientation (the
// box turned for a portrait frame); a frame that fits is left alone. FFmpeg has turned a rotated
// phone video upright before this filter sees it.
QString fitIntoBox(int boxWidth, int boxHeight)
{
    // Example with a 1920x1080 box: a 3840x2160 frame is capped at 1920 wide and 1080 high, a
    // 2160x3840 portrait frame at 1080 wide and 1920 high, and a 1280x720 frame keeps its size;
    // the aspect option shrinks a side to keep the shape and the divisibility option keeps both
    // sides even.
    const QString longSide = QString::number(qMax(boxWidth, boxHeight));
    const QString shortSide = QString::number(qMin(boxWidth, boxHeight));
    return QStringLiteral("scale=w='if(gte(iw,ih),min(iw,%1),min(iw,%2))'"
                          ":h='if(gte(iw,ih),min(ih,%2),min(ih,%1))'"
                          ":force_original_aspect_ratio=decrease:force_divisible_by=2")
        .arg(longSide, shortSide);
}

} // namespace

std::optional<int> VideoRecipe::stepValue(const QString &step) const
{
    // First match wins; readVideo never stores a name twice.
    for (const QualityStep &s : steps)
        if (s.name == step)
            return s.value;
    return std::nullopt;
}

QString Profile::extension() const
{
    const ContainerRow *row = containerOf(container);
    // An unknown container gives an empty extension.
    return row ? QString::fromLatin1(row->extension) : QString();
}

QString Profile::displayName(const QString &language) const
{
    return language == QLatin1String("zh") ? nameZh : nameEn;
}

QString Profile::defaultStep() const
{
    // Empty for a stream copy or sound only, whatever defaultStep the recipe holds.
    return video && !video->copies() ? video->defaultStep : QString();
}

QStringList QualityStepNames()
{
    return {"small", "good", "high", "best"};
}

QString QualityStepText(const QString &step)
{
    const qsizetype index = QualityStepNames().indexOf(step);
    // A word not among the steps is shown as it is, untranslated.
    return index < 0 ? step : QCoreApplication::translate("Profile", stepTexts[index]);
}

ProfileParse ParseProfile(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // The offset is the position in the input where the parser stopped, shown so the user can find
    // it.
    if (parseError.error != QJsonParseError::NoError)
        return refused(ProfileText::tr("不是有效的 JSON（第 %1 个字符处：%2）")
                           .arg(parseError.offset)
                           .arg(parseError.errorString()));
    if (!document.isObject())
        return refused(ProfileText::tr("不是 JSON 对象"));
    const QJsonObject root = document.object();

    Profile profile;
    profile.id = root.value(QLatin1String("id")).toString();
    // 1 to 32 lower-case letters, digits or dashes, not starting with a dash.
    static const QRegularExpression id(QStringLiteral("^[a-z0-9][a-z0-9-]{0,31}$"));
    if (!id.match(profile.id).hasMatch())
        return refused(ProfileText::tr("标识 id \"%1\" 无效：应为 1 到 32 个小写字母、数字或 -")
                           .arg(profile.id));
    bool number = false;
    // An id that parses as an integer, such as "42", is refused along with the nine format words.
    profile.id.toInt(&number);
    if (number || formatWords().contains(profile.id))
        return refused(ProfileText::tr("标识 id \"%1\" 已是内置格式的名称").arg(profile.id));
    const QJsonObject names = root.value(QLatin1String("name")).toObject();
    profile.nameZh = names.value(QLatin1String("zh")).toString().trimmed();
    profile.nameEn = names.value(QLatin1String("en")).toString().trimmed();
    if (profile.nameZh.isEmpty() || profile.nameEn.isEmpty())
        return refused(ProfileText::tr("缺少中文或英文名称（name.zh、name.en）"));

    profile.container = root.value(QLatin1String("container")).toString();
    const ContainerRow *container = containerOf(profile.container);
    if (!container)
        return refused(ProfileText::tr("未知的容器 \"%1\"").arg(profile.container));
    // Missing or non-boolean reads as false.
    profile.fastStart = root.value(QLatin1String("fastStart")).toBool();

    // No "video" key makes a sound-only profile; a key with a non-object value reads as an empty
    // object and is refused for its empty codec.
    if (root.contains(QLatin1String("video"))) {
        // Checked before the video is read, so a sound-only container with video is refused for
        // that alone.
        if (!container->video)
            return refused(ProfileText::tr("%1 容器不能存放视频").arg(profile.container));
        VideoRecipe video;
        const QString error
            = readVideo(root.value(QLatin1String("video")).toObject(), profile.container, video);
        if (!error.isEmpty())
            return refused(error);
        profile.video = video;
    }
    // Unlike video, audio must be present and must be an object.
    if (!root.value(QLatin1String("audio")).isObject())
        return refused(ProfileText::tr("缺少音频设置（audio）"));
    const QString error = readAudio(root.value(QLatin1String("audio")).toObject(),
                                    profile.container, profile.audio);
    if (!error.isEmpty())
        return refused(error);
    return {profile, {}};
}

QByteArray ProfileJson(const Profile &profile)
{
    // Fields left at their defaults (0, empty, false) are not written, and the readers take a
    // missing field as that same default.
    QJsonObject root{{"id", profile.id},
                     {"name", QJsonObject{{"zh", profile.nameZh}, {"en", profile.nameEn}}},
                     {"container", profile.container}};
    if (profile.fastStart)
        root.insert(QLatin1String("fastStart"), true);
    if (const std::optional<VideoRecipe> &v = profile.video) {
        QJsonObject video{{"codec", v->codec}};
        const auto text = [&video](const char *key, const QString &value) {
            if (!value.isEmpty())
                video.insert(QLatin1String(key), value);
        };
        text("profile", v->profile);
        text("level", v->level);
        text("pixelFormat", v->pixelFormat);
        // A copy writes no steps, as readVideo reads none for it.
        if (!v->copies()) {
            QJsonObject steps;
            for (const QualityStep &step : v->steps)
                steps.insert(step.name, step.value);
            video.insert(QLatin1String("quality"), steps);
            video.insert(QLatin1String("defaultQuality"), v->defaultStep);
        }
        // maxHeight is written only with a positive maxWidth, in the WxH form readVideo expects.
        if (v->maxWidth > 0)
            video.insert(QLatin1String("maxSize"),
                         QStringLiteral("%1x%2").arg(v->maxWidth).arg(v->maxHeight));
        if (v->maxFrameRate > 0)
            video.insert(QLatin1String("maxFrameRate"), v->maxFrameRate);
        if (v->maxBitrate > 0)
            video.insert(QLatin1String("maxBitrate"), v->maxBitrate);
        root.insert(QLatin1String("video"), video);
    }
    QJsonObject audio{{"codec", profile.audio.codec}};
    if (profile.audio.bitrate > 0)
        audio.insert(QLatin1String("bitrate"), profile.audio.bitrate);
    if (profile.audio.channels > 0)
        audio.insert(QLatin1String("channels"), profile.audio.channels);
    root.insert(QLatin1String("audio"), audio);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QStringList ProfileOptions(const Profile &profile, const QString &step)
{
    QStringList o;
    // Three video cases: no recipe drops the video stream, copy passes it through, anything else
    // encodes.
    if (!profile.video) {
        o << "-vn";
    } else if (profile.video->copies()) {
        o << "-c:v"
          << "copy";
    } else {
        const VideoRecipe &v = *profile.video;
        const VideoCodecRow *codec = videoCodecOf(v.codec);
        // The step asked for, else the default, else 0; for example "best", absent from a profile
        // whose default "good" is 23, gives -crf 23.
        const int quality = v.stepValue(step).value_or(v.stepValue(v.defaultStep).value_or(0));
        if (codec)
            o << "-c:v" << QLatin1String(codec->encoder) << codec->speed;
        o << "-crf" << QString::number(quality);
        if (!v.profile.isEmpty())
            o << "-profile:v" << v.profile;
        if (!v.level.isEmpty())
            o << "-level:v" << v.level;
        if (!v.pixelFormat.isEmpty())
            o << "-pix_fmt" << v.pixelFormat;
        // Apple's players take H.265 in MP4 only under this tag.
        if (v.codec == QLatin1String("hevc") && profile.container == QLatin1String("mp4"))
            o << "-tag:v"
              << "hvc1";
        // One filter string; fitIntoBox reads the box either way round.
        if (v.maxWidth > 0)
            o << "-vf" << fitIntoBox(v.maxWidth, v.maxHeight);
        if (v.maxFrameRate > 0)
            o << "-fpsmax" << QString::number(v.maxFrameRate);
        // A player's buffer of two seconds at the cap.
        if (v.maxBitrate > 0)
            o << "-maxrate" << kbps(v.maxBitrate) << "-bufsize" << kbps(2 * v.maxBitrate);
    }
    // Audio options follow in every case, sound-only output included; a bitrate or channel count
    // of 0 leaves the encoder's or the source's choice.
    if (const AudioCodecRow *codec = audioCodecOf(profile.audio.codec))
        o << "-c:a" << QLatin1String(codec->encoder);
    if (profile.audio.bitrate > 0)
        o << "-b:a" << kbps(profile.audio.bitrate);
    if (profile.audio.channels > 0)
        o << "-ac" << QString::number(profile.audio.channels);
    // Moves the MP4 index to the front once the file is written.
    if (profile.fastStart)
        o << "-movflags"
          << "+faststart";
    return o;
}
