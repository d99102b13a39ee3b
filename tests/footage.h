#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A clip that stands for camera footage: 720p with detail and motion the encoder has to work at,
// and a tone, as FLV. Made with the ffmpeg on PATH; true when it was made.
inline bool MakeFootageClip(const QString &path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-nostdin",
                  "-v",
                  "error",
                  "-f",
                  "lavfi",
                  "-i",
                  "testsrc2=size=1280x720:rate=25,noise=alls=40:allf=t",
                  "-f",
                  "lavfi",
                  "-i",
                  "sine=frequency=330:sample_rate=44100",
                  "-t",
                  QString::number(seconds),
                  "-c:v",
                  "flv1",
                  "-q:v",
                  "3",
                  "-c:a",
                  "libmp3lame",
                  path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit
        && ffmpeg.exitCode() == 0;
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

// The same kind of clip at 1080p, as H.264 in Matroska (a camera's own files are compressed; an
// uncompressed 1080p source would take gigabytes), with a stereo tone at 44.1 kHz.
inline bool MakeFullHdFootageClip(const QString &path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-nostdin", "-v",
                  "error",    "-y",
                  "-f",       "lavfi",
                  "-i",       "testsrc2=size=1920x1080:rate=25,noise=alls=15:allf=t",
                  "-f",       "lavfi",
                  "-i",       "sine=frequency=330:sample_rate=44100,aformat=channel_layouts=stereo",
                  "-t",       QString::number(seconds),
                  "-c:v",     "libx264",
                  "-preset",  "ultrafast",
                  "-crf",     "23",
                  "-c:a",     "aac",
                  "-b:a",     "192k",
                  path});
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitStatus() == QProcess::NormalExit
        && ffmpeg.exitCode() == 0;
}
