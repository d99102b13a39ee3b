#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A format beyond the nine, as data: a small JSON file naming a container, a video codec with
// named quality steps on the codec's constant-quality scale and optional limits, an audio codec
// with its bitrate and channels, and display names in Chinese and English. Every value kept here
// is language-free; only the names and the steps' words are shown translated.

// A named point on the codec's constant-quality scale (CRF: lower is better).
struct QualityStep {
    QString name; // one of QualityStepNames()
    int value = 0;

    friend bool operator==(const QualityStep &, const QualityStep &) = default;
};

struct VideoRecipe {
    QString codec; // "h264", "hevc", "av1", "vp9", or "copy"
    QString profile; // the codec's profile ("high"); empty for the encoder's choice
    QString level; // the codec's level ("4.1"); empty for the encoder's choice
    QString pixelFormat; // "yuv420p"; empty keeps what the source has, as the encoder takes it
    QList<QualityStep> steps; // in the order of QualityStepNames()
    QString defaultStep;
    // Limits: a frame larger than the box (width x height, either way round, so that a portrait
    // frame stays portrait) is scaled down into it; a faster frame rate is lowered to this one;
    // the bitrate is capped (kbit/s). 0 means no limit.
    int maxWidth = 0;
    int maxHeight = 0;
    int maxFrameRate = 0;
    int maxBitrate = 0;

    bool copies() const { return codec == QLatin1String("copy"); }
    std::optional<int> stepValue(const QString &step) const;

    friend bool operator==(const VideoRecipe &, const VideoRecipe &) = default;
};

struct AudioRecipe {
    QString codec; // "aac", "opus", "flac", or "copy"
    int bitrate = 0; // kbit/s; 0 for the encoder's choice (FLAC has none)
    int channels = 0; // 0 keeps the source's

    friend bool operator==(const AudioRecipe &, const AudioRecipe &) = default;
};

struct Profile {
    QString id; // lower-case letters, digits and dashes; never one of the nine format words
    QString nameZh;
    QString nameEn;
    QString container; // "mp4", "mkv", "webm", "m4a", "opus" (Opus in Ogg) or "flac"
    bool fastStart = false; // MP4: the index before the media, so that playback starts at once
    std::optional<VideoRecipe> video; // none: the output is sound only
    AudioRecipe audio;

    // The output's extension with its dot: ".mp4".
    QString extension() const;
    // The name in the shown language: "zh" Chinese, anything else English.
    QString displayName(const QString &language) const;
    // The step used when none is asked for; empty without video or for stream copy.
    QString defaultStep() const;

    friend bool operator==(const Profile &, const Profile &) = default;
};

// A profile read from a file, or why it was refused.
struct ProfileParse {
    std::optional<Profile> profile;
    QString error; // the reason, in the shown language, when refused
};

ProfileParse ParseProfile(const QByteArray &json);
// The profile as its file holds it; ParseProfile reads it back equal.
QByteArray ProfileJson(const Profile &profile);

// The quality words, from the smallest file to the best picture.
QStringList QualityStepNames();
// A step's word as the user reads it.
QString QualityStepText(const QString &step);

// The FFmpeg options (between the input and the output) that make this profile's output, the
// quality step given (empty or unknown: the profile's default).
QStringList ProfileOptions(const Profile &profile, const QString &step);
