#pragma once

#include <QDebug>
#include <QProcess>
#include <QString>
#include <QStringList>

// A clip FFmpeg makes from its generated sources: each source is one input (a picture such as
// "testsrc2=size=320x240:rate=25:duration=2", a sound such as "sine=duration=2"), `options` (the
// codecs, a length) apply to the output, which ends with its shortest stream. Made with the
// ffmpeg on PATH; true when it was made, else FFmpeg's errors are shown.
inline bool MakeClip(const QString &path, const QStringList &sources,
                     const QStringList &options = {})
{
    QStringList arguments{"-nostdin", "-v", "error", "-y"};
    for (const QString &source : sources)
        arguments << "-f"
                  << "lavfi"
                  << "-i" << source;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", arguments + options + QStringList{"-shortest", path});
    const bool made = ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit
        && ffmpeg.exitCode() == 0;
    if (!made)
        qWarning().noquote() << path << ffmpeg.readAllStandardError();
    return made;
}

// A clip that stands for camera footage: 720p with detail and motion the encoder has to work at,
// and a tone, as FLV.
inline bool MakeFootageClip(const QString &path, int seconds)
{
    return MakeClip(
        path,
        {"testsrc2=size=1280x720:rate=25,noise=alls=40:allf=t",
         "sine=frequency=330:sample_rate=44100"},
        {"-t", QString::number(seconds), "-c:v", "flv1", "-q:v", "3", "-c:a", "libmp3lame"});
}

// A media file's length in seconds as ffprobe reads it; 0 when it cannot.
inline double DurationOf(const QString &path)
{
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-show_entries", "format=duration", "-of",
                 "default=noprint_wrappers=1:nokey=1", path});
    probe.waitForFinished(30000);
    return probe.readAllStandardOutput().trimmed().toDouble();
}
