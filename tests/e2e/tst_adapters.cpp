#include "../childrun.h"
#include "convert/commandbuilder.h"
#include "convert/conversionjob.h"
#include "platform/partialname.h"
#include "process/dosoutputs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <unistd.h>

// The adapters in data/ run for real over FFmpeg, on clips generated here, with the exact
// commands the builders produce. Most sources stand for camera footage (detail and motion at the
// sizes people have), since flat test patterns compress so well that they hide the encoders' and
// muxers' limits. Failures that FFmpeg no longer produces on its own are played by the fake
// encoder standing in for FFmpeg.

Q_DECLARE_METATYPE(OutputFormat)

namespace {

const double clipSeconds = 3.0;

bool ffmpegMake(const QStringList &inputs, const QString &output, const QStringList &extra = {})
{
    return ffmpeg(inputs + extra
                  + QStringList{"-c:v", "flv1", "-c:a", "libmp3lame", "-ac", "2", output});
}

QStringList lavfiClip(const QString &size, double seconds, bool audio)
{
    QStringList inputs{
        "-f", "lavfi", "-i",
        QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size).arg(seconds)};
    if (audio)
        inputs << "-f"
               << "lavfi"
               << "-i"
               << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds);
    return inputs;
}

// Camera-like picture: a moving pattern under strong grain, which no encoder gets for free.
QStringList footage(const QString &size, double seconds, int rate = 25)
{
    return {"-f", "lavfi", "-i",
            QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3,noise=alls=40:allf=t+u")
                .arg(size)
                .arg(rate)
                .arg(seconds)};
}

QStringList tone(double seconds, int sampleRate = 48000, int frequency = 440)
{
    return {"-f", "lavfi", "-i",
            QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3")
                .arg(frequency)
                .arg(sampleRate)
                .arg(seconds)};
}

const QStringList x264{"-c:v", "libx264", "-preset", "ultrafast", "-crf", "26"};

// How each named source is made: FFmpeg's arguments up to the output file's name.
QHash<QString, std::pair<QString, QStringList>> recipes()
{
    const QStringList aac{"-c:a", "aac"};
    // clang-format off
    return {
        {"hd", {"hd.mp4", footage("1920x1080", 0.6) + tone(0.6) + x264 + aac}},
        {"hd720", {"hd720.mp4", footage("1280x720", 0.6) + tone(0.6) + x264 + aac}},
        {"uhd", {"uhd.mp4", footage("3840x2160", 0.32) + tone(0.32) + x264 + aac}},
        // A phone held upright: the frame is stored lying, a rotation tag turns it (patched in).
        {"portrait", {"portrait.mp4", footage("1920x1080", 0.6) + tone(0.6) + x264 + aac + QStringList{"-movflags", "+faststart"}}},
        // A street scene of an odd size: a fractal zoom, whose every frame is new detail.
        {"odd", {"odd.mkv", QStringList{"-f", "lavfi", "-i", "mandelbrot=size=719x405:rate=25,trim=duration=1"} + tone(1) + QStringList{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p"} + aac}},
        {"tenbit", {"tenbit.mkv", footage("640x360", 1) + tone(1) + x264 + QStringList{"-pix_fmt", "yuv420p10le"} + aac}},
        {"vp9", {"vp9.webm", footage("640x360", 1) + tone(1) + QStringList{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "1M", "-c:a", "libopus"}}},
        {"hevc", {"hevc.mkv", footage("640x360", 1) + tone(1) + QStringList{"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error"} + aac}},
        {"oneframe", {"oneframe.mp4", footage("640x360", 1) + x264 + QStringList{"-frames:v", "1"}}},
        // Every fourth frame dropped with its timestamp kept: a variable frame rate.
        {"vfr", {"vfr.mkv", footage("640x360", 1, 30) + tone(1) + QStringList{"-vf", "select='mod(n,4)'", "-fps_mode", "vfr"} + x264 + aac}},
        {"fps60", {"fps60.mp4", footage("640x360", 0.6, 60) + tone(0.6) + x264 + aac}},
        // A widescreen DVD: 720x576 stored, shown 16:9.
        {"anamorphic", {"anamorphic.mpg", footage("720x576", 1) + tone(1) + QStringList{"-vf", "setsar=64/45", "-c:v", "mpeg2video", "-b:v", "4M", "-c:a", "mp2"}}},
        {"multi", {"multi.mkv", footage("640x360", 1) + tone(1) + tone(1, 44100, 880) + QStringList{"-i", "SUBTITLES", "-map", "0", "-map", "1", "-map", "2", "-map", "3", "-t", "1"} + x264 + aac + QStringList{"-c:s", "srt"}}},
        {"flvh264", {"flvh264.flv", footage("640x360", 1) + tone(1) + x264 + aac}},
        {"flac", {"tone.flac", tone(1, 44100) + QStringList{"-ac", "2"}}},
        {"wav", {"tone.wav", tone(1, 44100)}},
        {"surround", {"surround.flac", tone(1, 96000) + QStringList{"-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0"}}},
        // Black and white cells a pixel wide: more detail than any camera gives.
        {"cellauto", {"cellauto.mkv", QStringList{"-f", "lavfi", "-i", "cellauto=size=1280x720:rate=25,trim=duration=0.4", "-c:v", "ffv1"}}},
        // Its index promises 40 s; "cut" keeps the first 16 s of its data.
        // A screen recording whose sound stops after 2 s of 6.
        {"shortsound", {"shortsound.mp4", footage("320x240", 6) + tone(2) + x264 + aac}},
        {"full", {"full.mp4", QStringList{"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=40,noise=alls=10:allf=t"} + tone(40) + x264 + aac + QStringList{"-b:a", "32k", "-movflags", "+faststart"}}},
    };
    // clang-format on
}

// The first track header's matrix turned by 90 degrees, as a phone writes it.
bool rotateFirstTrack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const qsizetype box = bytes.indexOf("tkhd");
    if (box < 0 || bytes.at(box + 4) != 0) // version 0 only
        return false;
    // type, version and flags, five 32-bit fields, 8 reserved, layer, group, volume, reserved.
    const qsizetype matrix = box + 4 + 4 + 20 + 8 + 8;
    const qint32 values[9] = {0, 0x10000, 0, -0x10000, 0, 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[matrix + i * 4 + b] = char((quint32(values[i]) >> (24 - 8 * b)) & 0xff);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

QJsonObject probe(const QString &path, const QStringList &extra = {})
{
    const Run r = run("ffprobe",
                      QStringList{"-v", "error", "-of", "json", "-show_format", "-show_streams"}
                          + extra + QStringList{path});
    return QJsonDocument::fromJson(r.out).object();
}

QJsonObject streamOf(const QJsonObject &info, const QString &type)
{
    for (const QJsonValue &stream : info.value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    return {};
}

double durationOf(const QJsonObject &info)
{
    return info.value("format").toObject().value("duration").toString().toDouble();
}

// Width over height as shown, the sample aspect ratio applied.
double displayAspect(const QJsonObject &video)
{
    double sar = 1;
    const QStringList parts = video.value("sample_aspect_ratio").toString().split(':');
    if (parts.size() == 2 && parts[0].toInt() > 0 && parts[1].toInt() > 0)
        sar = parts[0].toDouble() / parts[1].toDouble();
    return video.value("width").toInt() * sar / video.value("height").toInt();
}

// Every entry of a folder, hidden ones included, so a left-over temporary file shows.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString tool(const QString &name)
{
    return QStringLiteral(VELKARIN_BUILD_DIR "/data/") + name;
}

QString lastLine(const QByteArray &output)
{
    const QStringList lines
        = QString::fromLocal8Bit(output).split(QRegularExpression("[\r\n]+"), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// The command line of the first child of a process, one argument per entry; empty while it has
// none.
QStringList childCommandLine(qint64 parent)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (!children.open(QIODevice::ReadOnly))
        return {};
    const QByteArray child = children.readAll().trimmed().split(' ').first();
    QFile cmdline("/proc/" + child + "/cmdline");
    if (child.isEmpty() || !cmdline.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray &argument : cmdline.readAll().chopped(1).split('\0'))
        arguments << QFile::decodeName(argument);
    return arguments;
}

} // namespace

class tst_Adapters : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void formats_data();
    void formats();
    void realMediaSoftensWhatNoPacketHolds();
    void progress();
    void errors_data();
    void errors();
    void reasonIsTheLastLine_data();
    void reasonIsTheLastLine();
    void fullDisk_data();
    void fullDisk();
    void damagedOutput_data();
    void damagedOutput();
    void cutOffInput_data();
    void cutOffInput();
    void awkwardNames();
    void longName_data();
    void longName();
    void nameNeverReplaced_data();
    void nameNeverReplaced();
    void stopping();
    void stopIsBounded_data();
    void stopIsBounded();
    void handedPartial_data();
    void handedPartial();
    void killedAdapter_data();
    void killedAdapter();
    void threadShare();

private:
    // Runs the one or two stages the builders make for the format; the final output path.
    QString convert(OutputFormat format, const QString &input, const QString &frameSize = {},
                    QByteArray *errors = nullptr, bool onePass = false, int *exitCode = nullptr);
    // A generated source by name, made on first use and kept for the run.
    QString source(const QString &name);
    QProcessEnvironment fakeFfmpeg(const QStringList &actions) const;

    QTemporaryDir m_dir;
    QString m_clip, m_awkward, m_silent, m_corrupt;
    QString m_out;
    Layout m_layout;
    QHash<QString, QString> m_sources;
};

void tst_Adapters::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_clip = m_dir.filePath("clip.flv");
    m_awkward = m_dir.filePath("awkward.flv");
    m_silent = m_dir.filePath("silent.flv");
    m_corrupt = m_dir.filePath("corrupt.flv");
    QVERIFY(ffmpegMake(lavfiClip("320x240", clipSeconds, true), m_clip, {"-shortest"}));
    QVERIFY(ffmpegMake(lavfiClip("718x404", clipSeconds, true), m_awkward, {"-shortest"}));
    QVERIFY(ffmpegMake(lavfiClip("320x240", clipSeconds, false), m_silent));
    m_sources = {{"clip", m_clip}, {"awkward", m_awkward}, {"silent", m_silent}};
    // A real FLV header followed by garbage.
    QFile corrupt(m_corrupt);
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    corrupt.write(QByteArray("FLV\x01\x05\x00\x00\x00\x09", 9) + QByteArray(4096, '\x7f'));
    corrupt.close();
    QVERIFY(QDir().mkpath(m_dir.filePath("work")));
    m_layout = Layout::posix(VELKARIN_BUILD_DIR, m_dir.filePath("work"));
    QVERIFY(QDir().mkpath(m_dir.filePath("fake")));
    QVERIFY(QFile::link(VELKARIN_FAKE_ENCODER, m_dir.filePath("fake/ffmpeg")));
}

void tst_Adapters::init()
{
    m_out = m_dir.filePath(QStringLiteral("out-%1/").arg(QTest::currentDataTag()));
    QDir(m_out).removeRecursively();
    QVERIFY(QDir().mkpath(m_out));
}

QString tst_Adapters::source(const QString &name)
{
    if (m_sources.contains(name))
        return m_sources.value(name);
    if (name == "cut") {
        const QString full = source("full");
        QFile in(full);
        QFile out(m_dir.filePath("cut.mp4"));
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return {};
        out.write(in.read(in.size() * 16 / 40));
        return m_sources[name] = out.fileName();
    }
    const auto recipe = recipes().value(name);
    if (recipe.first.isEmpty())
        return {};
    QStringList arguments = recipe.second;
    if (name == "multi") {
        const QString subtitles = m_dir.filePath("subtitles.srt");
        QFile srt(subtitles);
        if (!srt.open(QIODevice::WriteOnly))
            return {};
        srt.write("1\n00:00:00,000 --> 00:00:00,800\nHello\n\n");
        arguments.replace(arguments.indexOf("SUBTITLES"), subtitles);
    }
    const QString path = m_dir.filePath(recipe.first);
    if (!ffmpeg(arguments << path) || (name == "portrait" && !rotateFirstTrack(path)))
        return {};
    return m_sources[name] = path;
}

QProcessEnvironment tst_Adapters::fakeFfmpeg(const QStringList &actions) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELKARIN_FFMPEG", m_dir.filePath("fake/ffmpeg"));
    environment.insert("VELKARIN_FAKE_ARGS", actions.join('\n'));
    return environment;
}

QString tst_Adapters::convert(OutputFormat format, const QString &input, const QString &frameSize,
                              QByteArray *errors, bool onePass, int *exitCode)
{
    ConversionSettings settings;
    settings.selectFormat(format);
    settings.outputFolder = m_out;
    if (!frameSize.isEmpty())
        settings.frameSize = frameSize;
    const QTime clock(10, 20, 30);
    // As the program does: the adapters never replace a file, so no intermediate is left over.
    QFile::remove(m_layout.intermediatePath());
    const EncoderCommand one = onePass ? BuildOnePassCommand(settings, input, clock, m_layout)
                                       : BuildStageOneCommand(settings, input, clock, m_layout);
    // As the program hands them on: the intermediate keeps every audio track, and stage two is
    // given the source for what the intermediate cannot hold.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!onePass)
        environment.insert("VELKARIN_INTERMEDIATE", "1");
    const Run first = run(one.program, one.arguments,
                          onePass || one.outputPath != m_layout.intermediatePath()
                              ? QProcessEnvironment::systemEnvironment()
                              : environment);
    if (errors)
        *errors += first.err;
    if (exitCode)
        *exitCode = first.exitCode;
    if (first.exitCode != 0) {
        qWarning().noquote() << one.toText() << "\n" << first.err;
        return {};
    }
    const EncoderCommand two = BuildStageTwoCommand(settings, input, clock, m_layout);
    if (onePass || two.isEmpty())
        return one.outputPath;
    environment.remove("VELKARIN_INTERMEDIATE");
    environment.insert("VELKARIN_SOURCE", input);
    const Run second = run(two.program, two.arguments, environment);
    if (errors)
        *errors += second.err;
    if (exitCode)
        *exitCode = second.exitCode;
    if (second.exitCode != 0) {
        qWarning().noquote() << two.toText() << "\n" << second.err << second.out.right(800);
        return {};
    }
    return two.outputPath;
}

void tst_Adapters::formats_data()
{
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<QString>("source"); // a name source() knows
    QTest::addColumn<QString>("frameSize"); // empty: the format's preset
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("videoCodec"); // empty: no video stream
    QTest::addColumn<QString>("audioCodec"); // empty: no audio stream
    QTest::addColumn<QSize>("size"); // invalid: not checked
    QTest::addColumn<double>("aspect"); // display aspect, within 2 %; 0: not checked
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<bool>("onePass"); // straight from the source, no intermediate

    const QString iso = "mov,mp4,m4a,3gp,3g2,mj2";
    const double wide = 16.0 / 9;
    using F = OutputFormat;
    // clang-format off
    QTest::newRow("rmvb")       << F::Rmvb << "clip" << "" << "rm" << "rv10" << "ac3" << QSize() << 0.0 << 44100 << 2 << false;
    QTest::newRow("rmvb-sized") << F::Rmvb << "clip" << "176x144" << "rm" << "rv10" << "ac3" << QSize(176, 144) << 0.0 << 44100 << 2 << false;
    QTest::newRow("rm")         << F::Rm << "clip" << "" << "rm" << "rv10" << "ac3" << QSize(320, 240) << 0.0 << 44100 << 2 << false;
    QTest::newRow("mpg")        << F::Mpg << "clip" << "" << "mpeg" << "mpeg1video" << "mp2" << QSize(320, 240) << 0.0 << 44100 << 2 << false;
    QTest::newRow("avi")        << F::Avi << "clip" << "" << "avi" << "mpeg1video" << "mp2" << QSize(320, 240) << 0.0 << 44100 << 2 << false;
    QTest::newRow("mp4hd")      << F::Mp4Hd << "clip" << "" << iso << "mpeg4" << "mp3" << QSize(320, 240) << 0.0 << 44100 << 2 << false;
    QTest::newRow("mov")        << F::Mov << "clip" << "" << iso << "h264" << "aac" << QSize(320, 240) << 0.0 << 48000 << 2 << false;
    QTest::newRow("mp4phone")   << F::Mp4Phone << "clip" << "" << iso << "mpeg4" << "amr_nb" << QSize(320, 240) << 0.0 << 8000 << 1 << false;
    QTest::newRow("3gp")        << F::Phone3gp << "clip" << "" << iso << "mpeg4" << "amr_nb" << QSize(320, 240) << 0.0 << 8000 << 1 << false;
    QTest::newRow("mp3")        << F::Mp3 << "clip" << "" << "mp3" << "" << "mp3" << QSize() << 0.0 << 48000 << 2 << false;
    // A size no encoder likes as it stands: rv10 wants multiples of 16, H.264 even sides.
    QTest::newRow("awkward-rmvb") << F::Rmvb << "awkward" << "" << "rm" << "rv10" << "ac3" << QSize(720, 416) << 0.0 << 44100 << 2 << false;
    QTest::newRow("awkward-rm-sized") << F::Rm << "awkward" << "718x404" << "rm" << "rv10" << "ac3" << QSize(720, 400) << 0.0 << 44100 << 2 << false;
    QTest::newRow("awkward-mpg")  << F::Mpg << "awkward" << "" << "mpeg" << "mpeg1video" << "mp2" << QSize(718, 404) << 0.0 << 44100 << 2 << false;
    QTest::newRow("awkward-mov")  << F::Mov << "awkward" << "359x203" << iso << "h264" << "aac" << QSize(360, 204) << 0.0 << 48000 << 2 << false;
    QTest::newRow("awkward-3gp")  << F::Phone3gp << "awkward" << "" << iso << "mpeg4" << "amr_nb" << QSize(320, 240) << 0.0 << 8000 << 1 << false;
    // No audio track: the video alone where the format can hold it.
    QTest::newRow("silent-rmvb")  << F::Rmvb << "silent" << "" << "rm" << "rv10" << "" << QSize(320, 240) << 0.0 << 0 << 0 << false;
    QTest::newRow("silent-avi")   << F::Avi << "silent" << "" << "avi" << "mpeg1video" << "" << QSize(320, 240) << 0.0 << 0 << 0 << false;
    QTest::newRow("silent-mp4hd") << F::Mp4Hd << "silent" << "" << iso << "mpeg4" << "" << QSize(320, 240) << 0.0 << 0 << 0 << false;
    QTest::newRow("silent-mp4phone") << F::Mp4Phone << "silent" << "" << iso << "mpeg4" << "" << QSize(320, 240) << 0.0 << 0 << 0 << false;

    // RealVideo 1 takes fewer than 4096 macroblocks: larger frames are scaled down to fit, the
    // display aspect kept. Footage at 1200 kbit/s makes key frames over the RealMedia muxer's
    // 64 kB packet limit unless the rate control caps them.
    QTest::newRow("1080p-rmvb")      << F::Rmvb << "hd" << "" << "rm" << "rv10" << "ac3" << QSize(1360, 768) << wide << 48000 << 2 << false;
    QTest::newRow("720p-rm")         << F::Rm << "hd720" << "" << "rm" << "rv10" << "ac3" << QSize(1280, 720) << wide << 48000 << 2 << false;
    QTest::newRow("4k-rmvb")         << F::Rmvb << "uhd" << "" << "rm" << "rv10" << "ac3" << QSize(1360, 768) << wide << 48000 << 2 << false;
    QTest::newRow("portrait-rm")     << F::Rm << "portrait" << "" << "rm" << "rv10" << "ac3" << QSize(768, 1360) << 9.0 / 16 << 48000 << 2 << false;
    QTest::newRow("odd-street-rmvb") << F::Rmvb << "odd" << "" << "rm" << "rv10" << "ac3" << QSize(720, 416) << 0.0 << 48000 << 2 << false;
    // RealMedia stores no pixel aspect: square pixels of the same display aspect.
    QTest::newRow("anamorphic-rmvb") << F::Rmvb << "anamorphic" << "" << "rm" << "rv10" << "ac3" << QSize(1024, 576) << wide << 48000 << 2 << false;
    QTest::newRow("60fps-rm")        << F::Rm << "fps60" << "" << "rm" << "rv10" << "ac3" << QSize(640, 368) << 0.0 << 48000 << 2 << false;
    QTest::newRow("1080p-rm-sized")  << F::Rm << "hd" << "1920x1080" << "rm" << "rv10" << "ac3" << QSize(1360, 768) << wide << 44100 << 2 << false;
    QTest::newRow("oneframe-rm")     << F::Rm << "oneframe" << "" << "rm" << "rv10" << "" << QSize(640, 368) << 0.0 << 0 << 0 << false;
    // Audio alone into a video format: a file of that container holding the audio.
    QTest::newRow("surround-rmvb")   << F::Rmvb << "surround" << "" << "rm" << "" << "ac3" << QSize() << 0.0 << 48000 << 2 << false;
    QTest::newRow("flac-rm")         << F::Rm << "flac" << "" << "rm" << "" << "ac3" << QSize() << 0.0 << 44100 << 2 << false;
    QTest::newRow("wav-mov")         << F::Mov << "wav" << "" << iso << "" << "aac" << QSize() << 0.0 << 48000 << 2 << false;
    QTest::newRow("wav-mpg")         << F::Mpg << "wav" << "" << "mpeg" << "" << "mp2" << QSize() << 0.0 << 44100 << 1 << false;
    QTest::newRow("surround-3gp")    << F::Phone3gp << "surround" << "" << iso << "" << "amr_nb" << QSize() << 0.0 << 8000 << 1 << false;
    QTest::newRow("surround-mp3")    << F::Mp3 << "surround" << "" << "mp3" << "" << "mp3" << QSize() << 0.0 << 48000 << 2 << false;

    // H.264 for MOV: 8-bit 4:2:0 whatever the source, the rotation applied, the pixel aspect kept.
    QTest::newRow("10bit-mov")       << F::Mov << "tenbit" << "" << iso << "h264" << "aac" << QSize(640, 360) << wide << 48000 << 2 << false;
    QTest::newRow("portrait-mov")    << F::Mov << "portrait" << "" << iso << "h264" << "aac" << QSize(1080, 1920) << 9.0 / 16 << 48000 << 2 << false;
    QTest::newRow("anamorphic-mov")  << F::Mov << "anamorphic" << "" << iso << "h264" << "aac" << QSize(720, 576) << wide << 48000 << 2 << false;
    QTest::newRow("odd-mov")         << F::Mov << "odd" << "" << iso << "h264" << "aac" << QSize() << 719.0 / 405 << 48000 << 2 << false;
    QTest::newRow("multi-mov")       << F::Mov << "multi" << "" << iso << "h264" << "aac" << QSize(640, 360) << wide << 48000 << 2 << false;
    QTest::newRow("vfr-mov")         << F::Mov << "vfr" << "" << iso << "h264" << "aac" << QSize(640, 360) << wide << 48000 << 2 << false;

    // MPEG-1 takes only the standard frame rates and sides up to 4095.
    QTest::newRow("60fps-mpg")       << F::Mpg << "fps60" << "" << "mpeg" << "mpeg1video" << "mp2" << QSize(640, 360) << wide << 48000 << 1 << false;
    QTest::newRow("vfr-mpg")         << F::Mpg << "vfr" << "" << "mpeg" << "mpeg1video" << "mp2" << QSize(640, 360) << wide << 48000 << 1 << false;
    QTest::newRow("4k-mpg")          << F::Mpg << "uhd" << "" << "mpeg" << "mpeg1video" << "mp2" << QSize(3840, 2160) << wide << 48000 << 1 << false;
    QTest::newRow("anamorphic-avi")  << F::Avi << "anamorphic" << "" << "avi" << "mpeg1video" << "mp2" << QSize(720, 576) << wide << 48000 << 1 << false;
    QTest::newRow("odd-mpg")         << F::Mpg << "odd" << "" << "mpeg" << "mpeg1video" << "mp2" << QSize() << 719.0 / 405 << 48000 << 1 << false;
    QTest::newRow("flv-h264-avi")    << F::Avi << "flvh264" << "" << "avi" << "mpeg1video" << "mp2" << QSize(640, 360) << wide << 48000 << 1 << false;

    QTest::newRow("hevc-mp4hd")      << F::Mp4Hd << "hevc" << "" << iso << "mpeg4" << "mp3" << QSize(640, 360) << wide << 48000 << 1 << false;
    QTest::newRow("portrait-mp4hd")  << F::Mp4Hd << "portrait" << "" << iso << "mpeg4" << "mp3" << QSize(1080, 1920) << 9.0 / 16 << 48000 << 1 << false;
    QTest::newRow("vp9-opus-3gp")    << F::Phone3gp << "vp9" << "" << iso << "mpeg4" << "amr_nb" << QSize(320, 240) << 0.0 << 8000 << 1 << false;
    QTest::newRow("vp9-opus-mp3")    << F::Mp3 << "vp9" << "" << "mp3" << "" << "mp3" << QSize() << 0.0 << 48000 << 2 << false;
    QTest::newRow("oneframe-mp4phone") << F::Mp4Phone << "oneframe" << "" << iso << "mpeg4" << "" << QSize(320, 240) << 0.0 << 0 << 0 << false;

    // One pass: the coders read the source itself, 10-bit, rotated, with subtitles and all.
    QTest::newRow("10bit-mov-onepass")    << F::Mov << "tenbit" << "" << iso << "h264" << "aac" << QSize(640, 360) << wide << 48000 << 2 << true;
    QTest::newRow("multi-mov-onepass")    << F::Mov << "multi" << "" << iso << "h264" << "aac" << QSize(640, 360) << wide << 48000 << 2 << true;
    QTest::newRow("1080p-rmvb-onepass")   << F::Rmvb << "hd" << "" << "rm" << "rv10" << "ac3" << QSize(1360, 768) << wide << 48000 << 2 << true;
    QTest::newRow("portrait-rm-onepass")  << F::Rm << "portrait" << "" << "rm" << "rv10" << "ac3" << QSize(768, 1360) << 9.0 / 16 << 48000 << 2 << true;
    QTest::newRow("vp9-3gp-onepass")      << F::Phone3gp << "vp9" << "" << iso << "mpeg4" << "amr_nb" << QSize(320, 240) << 0.0 << 8000 << 1 << true;
    // clang-format on
}

void tst_Adapters::formats()
{
    QFETCH(OutputFormat, format);
    QFETCH(QString, source);
    QFETCH(QString, frameSize);
    QFETCH(QString, container);
    QFETCH(QString, videoCodec);
    QFETCH(QString, audioCodec);
    QFETCH(QSize, size);
    QFETCH(double, aspect);
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QFETCH(bool, onePass);

    const QString input = this->source(source);
    QVERIFY2(!input.isEmpty(), qPrintable(source));
    const QString output = convert(format, input, frameSize, nullptr, onePass);
    QVERIFY(!output.isEmpty());
    QVERIFY(QFileInfo(output).isFile());
    QCOMPARE(entriesOf(m_out), QStringList{QFileInfo(output).fileName()});

    const QJsonObject info = probe(output);
    const QJsonObject fmt = info.value("format").toObject();
    QCOMPARE(fmt.value("format_name").toString(), container);
    const double expected = durationOf(probe(input));
    QVERIFY2(qAbs(durationOf(info) - expected) <= qMax(0.3, expected * 0.1),
             qPrintable(QString("%1 s of %2 s").arg(durationOf(info)).arg(expected)));

    const QJsonObject video = streamOf(info, "video");
    QCOMPARE(video.value("codec_name").toString(), videoCodec);
    if (size.isValid())
        QCOMPARE(QSize(video.value("width").toInt(), video.value("height").toInt()), size);
    if (aspect > 0)
        QVERIFY2(qAbs(displayAspect(video) / aspect - 1) <= 0.02,
                 qPrintable(QString::number(displayAspect(video))));
    if (videoCodec == "h264") {
        QCOMPARE(video.value("pix_fmt").toString(), "yuv420p");
        QVERIFY(!video.value("profile").toString().contains("10"));
    }

    const QJsonObject audio = streamOf(info, "audio");
    QCOMPARE(audio.value("codec_name").toString(), audioCodec);
    if (!audioCodec.isEmpty()) {
        QCOMPARE(audio.value("sample_rate").toString().toInt(), sampleRate);
        QCOMPARE(audio.value("channels").toInt(), channels);
    }
    // One audio track and nothing else, except that the second track and the subtitle of the
    // "multi" source go along into MOV, which holds them.
    const int streams = (videoCodec.isEmpty() ? 0 : 1) + (audioCodec.isEmpty() ? 0 : 1)
        + (source == "multi" ? 2 : 0);
    QCOMPARE(info.value("streams").toArray().size(), streams);
    if (format == OutputFormat::Mp4Phone)
        QVERIFY(fmt.value("tags").toObject().value("major_brand").toString().startsWith("3g"));

    if (container == "rm" && !videoCodec.isEmpty()) {
        // The RealMedia muxer refuses any packet over 65535 bytes less its header.
        const QJsonObject packets = probe(output, {"-select_streams", "v", "-show_packets"});
        int largest = 0;
        for (const QJsonValue &packet : packets.value("packets").toArray())
            largest = qMax(largest, packet.toObject().value("size").toString().toInt());
        QVERIFY2(largest > 0 && largest < 65512, qPrintable(QString::number(largest)));
    }
}

// Pixel-wide black and white cells overflow a RealMedia packet even at RealVideo's coarsest
// quantiser; the adapter converts again with the picture softened.
void tst_Adapters::realMediaSoftensWhatNoPacketHolds()
{
    const QString input = source("cellauto");
    QVERIFY(!input.isEmpty());
    const QString output = m_out + "cells.rm";
    const Run r = run(tool("coder"),
                      {"-i", input, "-y", "-vcodec", "rv10", "-b", "1200k", "-f", "rm", "-ab",
                       "128k", "-ac", "2", output});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains("warning: a frame holds more detail"), r.err.constData());
    QVERIFY(r.out.contains("Muxing packets larger than 64 kB"));
    const QJsonObject video = streamOf(probe(output), "video");
    QCOMPARE(video.value("codec_name").toString(), "rv10");
    QCOMPARE(QSize(video.value("width").toInt(), video.value("height").toInt()), QSize(1280, 720));
    QCOMPARE(entriesOf(m_out), QStringList{"cells.rm"});
}

void tst_Adapters::progress()
{
    ConversionSettings settings;
    settings.selectFormat(OutputFormat::Mp4Hd);
    settings.outputFolder = m_out;
    const EncoderCommand conv = BuildStageOneCommand(settings, m_awkward, QTime(1, 2, 3), m_layout);
    const Run one = run(conv.program, conv.arguments);
    QCOMPARE(one.exitCode, 0);
    QList<int> percents;
    static const QRegularExpression percent(R"(\((\s?\d{1,2}|100)%\))");
    for (auto it = percent.globalMatch(QString::fromUtf8(one.out)); it.hasNext();)
        percents << it.next().captured(1).trimmed().toInt();
    QVERIFY2(!percents.isEmpty(), one.out.constData());
    QCOMPARE(percents.last(), 100);
    QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
    // The FFmpeg command it runs and its encoder, for the log, then progress only.
    QVERIFY2(one.out.startsWith("conv: runs "), one.out.left(300).constData());
    QCOMPARE(one.out.split('\n').value(1), "conv: encoder: mpeg4");
    QVERIFY(one.out.split('\n').value(2).startsWith("Pos:"));

    settings.selectFormat(OutputFormat::Mp3);
    const EncoderCommand coder = BuildStageOneCommand(settings, m_clip, QTime(1, 2, 3), m_layout);
    const Run two = run(coder.program, coder.arguments);
    QCOMPARE(two.exitCode, 0);
    QVERIFY(two.out.contains("Duration: 00:00:03."));
    static const QRegularExpression seconds(R"(time=(\S+))");
    QStringList times;
    for (auto it = seconds.globalMatch(QString::fromUtf8(two.out)); it.hasNext();)
        times << it.next().captured(1);
    QVERIFY(!times.isEmpty());
    for (const QString &time : times)
        QVERIFY2(QRegularExpression(R"(^\d+\.\d\d$)").match(time).hasMatch(), qPrintable(time));
    QVERIFY(qAbs(times.last().toDouble() - clipSeconds) < 0.5);
}

void tst_Adapters::errors_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // OUT stands for a file in the output folder
    QTest::addColumn<QString>("ffmpeg"); // VELKARIN_FFMPEG; empty: unset
    QTest::addColumn<QString>("message"); // part of the one stderr line

    const QStringList mp4hd{"-oac", "mp3lame", "-lameopts", "preset=320",
                            "-ovc", "lavc",    "-lavcopts", "vcodec=mpeg4:vbitrate=1200",
                            "-of",  "avi",     "-o",        "OUT.mp4"};
    const QString missing = m_dir.filePath("nowhere.flv");
    // A corrupt input is named with FFmpeg's reason, never with "Conversion failed!".
    const QString corrupt = m_corrupt + ": could not find codec parameters";
    QTest::newRow("conv-corrupt") << "conv" << (QStringList{m_corrupt} + mp4hd) << "" << corrupt;
    QTest::newRow("conv-missing") << "conv" << (QStringList{missing} + mp4hd) << ""
                                  << "not found";
    QTest::newRow("conv-unknown") << "conv" << (QStringList{m_clip, "-vf", "scale"} + mp4hd) << ""
                                  << "unknown option -vf";
    QTest::newRow("conv-no-ffmpeg")
        << "conv" << (QStringList{m_clip} + mp4hd) << "/nonexistent/ffmpeg"
        << "ffmpeg not found";
    QTest::newRow("conv-no-output") << "conv" << QStringList{m_clip, "-of", "avi"} << ""
                                    << "no output";
    const QStringList mp3{"-y", "-vn", "-ar", "48000", "-ab", "320k", "-ac", "2", "OUT.mp3"};
    QTest::newRow("coder-corrupt")
        << "coder" << (QStringList{"-i", m_corrupt} + mp3) << "" << corrupt;
    QTest::newRow("coder-missing") << "coder" << (QStringList{"-i", missing} + mp3) << ""
                                   << "not found";
    QTest::newRow("coder-unknown")
        << "coder" << (QStringList{"-i", m_clip, "-filter_complex", "x"} + mp3) << ""
        << "unknown option -filter_complex";
    QTest::newRow("coder-no-ffmpeg")
        << "coder" << (QStringList{"-i", m_clip} + mp3) << "/nonexistent/ffmpeg"
        << "ffmpeg not found";
    QTest::newRow("coder-mp3-of-silence") << "coder" << (QStringList{"-i", m_silent} + mp3) << ""
                                          << "the source has no sound";
    QTest::newRow("coder2-missing-value")
        << "coder2" << QStringList{"-i", m_clip, "OUT.3gp", "-s"} << ""
        << "needs a value";
}

void tst_Adapters::errors()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, ffmpeg);
    QFETCH(QString, message);

    for (QString &argument : arguments)
        argument.replace("OUT", m_out + "result");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("VELKARIN_FFMPEG");
    if (!ffmpeg.isEmpty())
        environment.insert("VELKARIN_FFMPEG", ffmpeg);

    const Run r = run(tool(program), arguments, environment);
    QVERIFY(r.exitCode > 0);
    const QStringList lines = QString::fromLocal8Bit(r.err).trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(program + ": ") && lines.first().contains(message),
             qPrintable(lines.first()));
    QCOMPARE(entriesOf(m_out), QStringList());
}

// Whatever FFmpeg prints last, the adapter's output ends with "<tool>: <cause>": the line the
// program reports. FFmpeg's refusals are played by the fake encoder from recorded output.
void tst_Adapters::reasonIsTheLastLine_data()
{
    QTest::addColumn<QStringList>("actions"); // the fake FFmpeg's, every run alike
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("warnings"); // repairs tried before giving up

    // clang-format off
    QTest::newRow("muxer refusal, every repair tried")
        << QStringList{"--print-file", VELKARIN_TEST_DATA "/ffmpeg-rm-refusal.txt", "--exit", "1"}
        << "coder: rm: Muxing packets larger than 64 kB (311013) is not supported" << 2;
    QTest::newRow("nothing but generic lines")
        << QStringList{"--print", "Error submitting video frame to the encoder\\nConversion failed!\\n", "--exit", "1"}
        << "coder: ffmpeg failed with exit code 1" << 0;
    QTest::newRow("crash")
        << QStringList{"--print", "frame=    1 fps=0.0 q=5.7 size=       1kB time=00:00:00.09 bitrate=  76.4kbits/s\\r", "--crash"}
        << "coder: ffmpeg crashed" << 0;
    // clang-format on
}

void tst_Adapters::reasonIsTheLastLine()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, reason);
    QFETCH(int, warnings);

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(fakeFfmpeg(actions));
    process.start(tool("coder"),
                  {"-i", m_clip, "-y", "-vcodec", "rv10", "-b", "1200k", "-f", "rm", "-ab", "128k",
                   "-ac", "2", m_out + "clip.rmvb"});
    QVERIFY(process.waitForFinished(30000));
    const QByteArray output = process.readAll();
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(lastLine(output), reason);
    QCOMPARE(output.count("coder: warning: "), warnings);
    QCOMPARE(entriesOf(m_out), QStringList());
}

// A full disk is named as such, whether FFmpeg meets it while writing (exit 1) or only as it
// closes the file (exit 0, "Error writing trailer"); nothing is left, neither the output nor the
// partial file. Needs a small tmpfs, hence root.
void tst_Adapters::fullDisk_data()
{
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("onePass");
    QTest::addColumn<QString>("size"); // of the output folder's file system

    using F = OutputFormat;
    // clang-format off
    QTest::newRow("rmvb")          << F::Rmvb << "clip" << false << "8k";
    QTest::newRow("rm")            << F::Rm << "clip" << false << "8k";
    QTest::newRow("mpg")           << F::Mpg << "clip" << false << "8k";
    QTest::newRow("avi")           << F::Avi << "clip" << false << "8k";
    QTest::newRow("mp4hd")         << F::Mp4Hd << "clip" << false << "8k";
    QTest::newRow("mov")           << F::Mov << "clip" << false << "8k";
    QTest::newRow("mp4phone")      << F::Mp4Phone << "clip" << false << "8k";
    QTest::newRow("3gp")           << F::Phone3gp << "clip" << false << "8k";
    QTest::newRow("mp3")           << F::Mp3 << "clip" << false << "8k";
    QTest::newRow("mp4hd-footage") << F::Mp4Hd << "hd720" << false << "256k";
    QTest::newRow("mov-onepass")   << F::Mov << "clip" << true << "8k";
    QTest::newRow("rmvb-onepass")  << F::Rmvb << "clip" << true << "8k";
    // clang-format on
}

void tst_Adapters::fullDisk()
{
    QFETCH(OutputFormat, format);
    QFETCH(QString, source);
    QFETCH(bool, onePass);
    QFETCH(QString, size);

    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    const QString folder = m_out + "tiny";
    QVERIFY(QDir().mkpath(folder));
    if (run("mount", {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder}).exitCode != 0)
        QSKIP("cannot mount a tmpfs here");
    const auto unmount = qScopeGuard([&folder] { run("umount", {folder}); });

    const QString input = this->source(source);
    QVERIFY(!input.isEmpty());
    m_out = folder + "/";
    QByteArray errors;
    int exitCode = 0;
    QVERIFY(convert(format, input, {}, &errors, onePass, &exitCode).isEmpty());
    QCOMPARE(exitCode, 1);
    QVERIFY2(QRegularExpression("^(conv|coder|coder2): cannot write "
                                + QRegularExpression::escape(m_out)
                                + "[0-9a-z]+-102030\\.[0-9a-z]+: No space left on device$")
                 .match(lastLine(errors))
                 .hasMatch(),
             errors.right(600).constData());
    QCOMPARE(entriesOf(folder), QStringList());
}

// A file system that loses the end of a file without a word (FFmpeg reports no error) leaves no
// output that looks finished either: the finished file is checked against what FFmpeg said it
// wrote. FFmpeg here is the real one, behind a wrapper that cuts its output to a third.
void tst_Adapters::damagedOutput_data()
{
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<bool>("onePass");

    QTest::newRow("mpg, cut short") << OutputFormat::Mpg << false;
    QTest::newRow("mov, its index gone") << OutputFormat::Mov << true;
    QTest::newRow("3gp, the intermediate cut") << OutputFormat::Phone3gp << false;
}

void tst_Adapters::damagedOutput()
{
    QFETCH(OutputFormat, format);
    QFETCH(bool, onePass);

    const QString wrapper = m_dir.filePath("cutting-ffmpeg");
    QFile script(wrapper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nffmpeg \"$@\" || exit\nfor out; do :; done\nout=${out#file:}\n"
                 "truncate -s $(($(stat -c %s \"$out\") / 3)) \"$out\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("VELKARIN_FFMPEG", QFile::encodeName(wrapper));
    const auto unset = qScopeGuard([] { qunsetenv("VELKARIN_FFMPEG"); });

    const QString input = source("full");
    QVERIFY(!input.isEmpty());
    QByteArray errors;
    int exitCode = 0;
    QVERIFY(convert(format, input, {}, &errors, onePass, &exitCode).isEmpty());
    QCOMPARE(exitCode, 1);
    QVERIFY2(QRegularExpression("^(conv|coder|coder2): the output .+ is incomplete: it (does not "
                                "open as media|lasts [0-9.]+ s of 40\\.0 s)$")
                 .match(lastLine(errors))
                 .hasMatch(),
             errors.right(600).constData());
    QCOMPARE(entriesOf(m_out), QStringList());
}

// An input whose data stops before its index says (a cut-off download) is a failure, with the
// lengths in the reason; the complete file converts.
void tst_Adapters::cutOffInput_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<QString>("reason"); // empty: converts
    QTest::addColumn<double>("seconds"); // the length of a converted file

    const QString cut = "the input ended at 1[5-6] s of 40 s";
    QTest::newRow("cut-mp3") << "cut" << OutputFormat::Mp3 << "coder: " + cut << 0.0;
    QTest::newRow("cut-mp4hd") << "cut" << OutputFormat::Mp4Hd << "conv: " + cut << 0.0;
    QTest::newRow("complete-mp3") << "full" << OutputFormat::Mp3 << "" << 40.0;
    // Sound that ends before the picture is all there is to an MP3 of it, not a cut-off input.
    QTest::newRow("short-sound-mp3") << "shortsound" << OutputFormat::Mp3 << "" << 2.0;
    QTest::newRow("short-sound-mp4hd") << "shortsound" << OutputFormat::Mp4Hd << "" << 6.0;
}

void tst_Adapters::cutOffInput()
{
    QFETCH(QString, source);
    QFETCH(OutputFormat, format);
    QFETCH(QString, reason);
    QFETCH(double, seconds);

    const QString input = this->source(source);
    QVERIFY(!input.isEmpty());
    if (!reason.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("the input ended at"));
    QByteArray errors;
    const QString output = convert(format, input, {}, &errors);
    if (reason.isEmpty()) {
        QVERIFY2(!output.isEmpty(), errors.constData());
        QVERIFY(qAbs(durationOf(probe(output)) - seconds) < 0.5);
        return;
    }
    QVERIFY(output.isEmpty());
    QVERIFY2(QRegularExpression("^" + reason + "$").match(lastLine(errors)).hasMatch(),
             errors.constData());
    QCOMPARE(entriesOf(m_out), QStringList());
}

// Names that a shell or FFmpeg's own option parser would take apart.
void tst_Adapters::awkwardNames()
{
    const QString folder = m_dir.filePath("in dir 'q' \"dq\" é/");
    QVERIFY(QDir().mkpath(folder));
    const QString input = folder + "-lead 'q' \"dq\" 视频 $x;y.flv";
    QVERIFY(QFile::copy(m_clip, input));
    m_out = m_dir.filePath("out dir é 'q'/");
    QVERIFY(QDir().mkpath(m_out));

    const QString phone = convert(OutputFormat::Mp4Phone, input);
    QVERIFY(QFileInfo(phone).fileName().startsWith("-lead 'q' \"dq\" 视频 $x;y-"));
    QCOMPARE(streamOf(probe(phone), "audio").value("codec_name").toString(), "amr_nb");
    const QString mp3 = convert(OutputFormat::Mp3, input);
    QCOMPARE(streamOf(probe(mp3), "audio").value("codec_name").toString(), "mp3");
    const QString mpg = convert(OutputFormat::Mpg, input);
    QCOMPARE(streamOf(probe(mpg), "video").value("codec_name").toString(), "mpeg1video");
    QCOMPARE(entriesOf(m_out).size(), 3);
}

// A long source name converts whole: an output name over the file system's limit loses
// characters from the end of its base name (whole characters, the time and the type kept), and
// the hidden partial name beside it is shortened the same way.
void tst_Adapters::longName_data()
{
    QTest::addColumn<QString>("base"); // of the source's name
    QTest::addColumn<QString>("output"); // the output's base name, before the time

    const QString chinese = QString::fromUtf8("视频片段视频片段视频片段"); // 36 bytes
    const QString a233 = QString(233, 'a');
    QTest::newRow("243 bytes, as it is")
        << QString(207, 'a') + chinese << QString(207, 'a') + chinese;
    QTest::newRow("245 bytes") << a233 + chinese.left(4) << a233 + chinese.left(3);
    QTest::newRow("a source name of 255 bytes")
        << QString(248, 'a') + chinese.left(1) << QString(244, 'a');
}

void tst_Adapters::longName()
{
    QFETCH(QString, base);
    QFETCH(QString, output);

    const QString input = m_dir.filePath(base + ".flv");
    QVERIFY(QFile::encodeName(QFileInfo(input).fileName()).size() <= 255);
    QVERIFY(QFile::exists(input) || QFile::copy(m_clip, input));
    if (::pathconf(QFile::encodeName(m_out).constData(), _PC_NAME_MAX) != 255)
        QSKIP("the names expected here are those of a file system of 255-byte names");

    for (const OutputFormat format : {OutputFormat::Mp3, OutputFormat::Mp4Phone}) {
        const QString converted = convert(format, input);
        QVERIFY(!converted.isEmpty());
        QCOMPARE(QFileInfo(converted).fileName(),
                 output + "-102030" + (format == OutputFormat::Mp3 ? ".mp3" : ".mp4"));
        QVERIFY(!streamOf(probe(converted), "audio").isEmpty());
    }
    QCOMPARE(entriesOf(m_out).size(), 2);
}

// The finished file never replaces one under its name, bar the empty claim the program made
// for it; a name taken meanwhile fails the run (exit 4) and keeps the other file.
void tst_Adapters::nameNeverReplaced_data()
{
    QTest::addColumn<bool>("claim"); // an empty file holds the name at the start
    QTest::addColumn<QString>("meanwhile"); // what happens to the name while FFmpeg runs
    QTest::addColumn<int>("exitCode");

    QTest::newRow("claimed, untouched") << true << "" << 0;
    QTest::newRow("appears") << false << "create" << 4;
    QTest::newRow("claimed, then written to") << true << "write" << 4;
    QTest::newRow("claimed, then replaced") << true << "replace" << 4;
    QTest::newRow("taken before the start") << false << "before" << 4;
}

void tst_Adapters::nameNeverReplaced()
{
    QFETCH(bool, claim);
    QFETCH(QString, meanwhile);
    QFETCH(int, exitCode);

    const QString target = m_out + "song.mp3";
    const QString go = m_out + "../go-" + QTest::currentDataTag();
    QFile::remove(go);
    const QByteArray stranger = "a stranger's file\n";
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    if (claim)
        QVERIFY(put(target, {}));
    if (meanwhile == "before")
        QVERIFY(put(target, stranger));

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(fakeFfmpeg(
        {"--print", "  Duration: 00:00:01.00, start: 0.000000, bitrate: 8 kb/s\\n", "--print",
         "size=       1kB time=00:00:01.00 bitrate=   8.0kbits/s\\n", "--wait-for", go}));
    process.start(tool("coder"), {"-i", m_clip, "-y", "-vn", "-ab", "128k", target});
    QVERIFY(process.waitForStarted());
    if (meanwhile != "before") {
        // The partial file carries the adapter's process id.
        const QString partial = PartialPathFor(target, process.processId());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(partial), 10000);
        if (meanwhile == "create" || meanwhile == "write")
            QVERIFY(put(target, stranger));
        if (meanwhile == "replace") {
            QVERIFY(put(target + ".new", stranger));
            QVERIFY(::rename(QFile::encodeName(target + ".new"), QFile::encodeName(target)) == 0);
        }
        QVERIFY(put(go, {}));
    }
    QVERIFY(process.waitForFinished(10000));
    const QByteArray output = process.readAll();
    QCOMPARE(process.exitCode(), exitCode);
    QFile result(target);
    QVERIFY(result.open(QIODevice::ReadOnly));
    if (exitCode == 0) {
        QCOMPARE(result.readAll(), QByteArray("fake output\n"));
    } else {
        QCOMPARE(result.readAll(), stranger);
        QVERIFY2(lastLine(output).startsWith("coder: ") && lastLine(output).contains(target),
                 output.constData());
    }
    QCOMPARE(entriesOf(m_out), QStringList{"song.mp3"});
}

void tst_Adapters::stopping()
{
    const QString longClip = m_dir.filePath("long.flv");
    QVERIFY(ffmpegMake(lavfiClip("640x360", 60, true), longClip, {"-shortest"}));
    ConversionSettings settings;
    settings.selectFormat(OutputFormat::Mpg);
    settings.outputFolder = m_out;
    const EncoderCommand command
        = BuildStageOneCommand(settings, longClip, QTime(1, 2, 3), m_layout);

    QProcess process;
    process.start(command.program, command.arguments);
    QVERIFY(process.waitForStarted());
    // Stop once the work is under way and a partial file exists.
    QByteArray seen;
    QTRY_VERIFY_WITH_TIMEOUT((seen += process.readAllStandardOutput()).contains("Pos:")
                                 || process.state() == QProcess::NotRunning,
                             30000);
    QCOMPARE(process.state(), QProcess::Running);
    QCOMPARE(
        entriesOf(m_out),
        QStringList{QFileInfo(PartialPathFor(command.outputPath, process.processId())).fileName()});
    process.terminate();
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + SIGTERM);
    QVERIFY(process.readAllStandardError().contains("stopped by SIGTERM"));
    QCOMPARE(entriesOf(m_out), QStringList());
}

// Asked to stop, an adapter whose FFmpeg ignores the request kills it after its bound and
// leaves nothing behind; a reader that goes away stops it the same way.
void tst_Adapters::stopIsBounded_data()
{
    QTest::addColumn<int>("signalNumber"); // 0: the reader closes the output pipe

    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("reader gone") << 0;
}

void tst_Adapters::stopIsBounded()
{
    QFETCH(int, signalNumber);

    QStringList actions{"--ignore-term", "--print-pid", "--print",
                        "  Duration: 00:01:00.00, start: 0.000000, bitrate: 8 kb/s\\n"};
    for (int second = 1; second < 60; ++second)
        actions << "--print"
                << QString("size=%1kB time=00:00:%2.00 bitrate= 8.0kbits/s\\r")
                       .arg(second)
                       .arg(second, 2, 10, QChar('0'))
                << "--sleep"
                << "50";
    actions << "--hang";
    const QString target = m_out + "song.mp3";

    // The adapter's output goes through "head -n 1", which takes the pid line and goes away.
    QProcess head;
    QProcess process;
    if (signalNumber == 0) {
        process.setStandardOutputProcess(&head);
        head.start("head", {"-n", "2"}); // the FFmpeg command, then FFmpeg's first line
    }
    process.setProcessEnvironment(fakeFfmpeg(actions));
    process.start(tool("coder"), {"-i", m_clip, "-y", "-vn", target});
    QByteArray seen;
    QElapsedTimer clock;
    if (signalNumber == 0) {
        QVERIFY(head.waitForFinished(10000));
        clock.start();
        seen = head.readAllStandardOutput();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT((seen += process.readAllStandardOutput()).contains("time="),
                                 10000);
        QVERIFY(QFile::exists(PartialPathFor(target, process.processId())));
        clock.start();
        ::kill(pid_t(process.processId()), signalNumber);
    }
    const QRegularExpressionMatch pid = QRegularExpression("pid=(\\d+)").match(seen);
    QVERIFY2(pid.hasMatch(), seen.constData());
    QVERIFY(process.waitForFinished(10000));
    qInfo("the adapter ended %lld ms after the stop", clock.elapsed());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + (signalNumber == 0 ? SIGPIPE : signalNumber));
    QVERIFY(processGone(pid.captured(1).toLongLong()));
    QCOMPARE(entriesOf(m_out), QStringList());
}

// The program hands the adapter the partial file it made for the run (VELKARIN_PARTIAL), and the
// adapter writes into exactly that one. Anything but an empty file of the partial form of this
// output, beside it, is refused and left as it is: a file of the user's, the output itself.
void tst_Adapters::handedPartial_data()
{
    QTest::addColumn<QString>("handed"); // relative to the output folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("empty, beside the output") << ".song.77.part.mp3" << QByteArray() << 0;
    QTest::newRow("numbered variant") << ".song.77-2.part.mp3" << QByteArray() << 0;
    QTest::newRow("in another folder") << "../elsewhere/.song.77.part.mp3" << QByteArray() << 2;
    QTest::newRow("not empty") << ".song.77.part.mp3" << QByteArray("a file of someone's\n") << 2;
    QTest::newRow("the user's empty notes") << "notes.txt" << QByteArray() << 2;
    QTest::newRow("the output itself") << "song.mp3" << QByteArray() << 2;
    QTest::newRow("another output's partial") << ".tune.77.part.mp3" << QByteArray() << 2;
}

void tst_Adapters::handedPartial()
{
    QFETCH(QString, handed);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);

    const QString target = m_out + "song.mp3";
    handed = QDir::cleanPath(m_out + handed);
    QVERIFY(QDir().mkpath(QFileInfo(handed).absolutePath()));
    QFile file(handed);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    QProcessEnvironment environment
        = fakeFfmpeg({"--print", "  Duration: 00:00:01.00, start: 0.000000, bitrate: 8 kb/s\\n",
                      "--print", "size=       1kB time=00:00:01.00 bitrate=   8.0kbits/s\\n"});
    environment.insert("VELKARIN_PARTIAL", handed);
    const Run r = run(tool("coder"), {"-i", m_clip, "-y", "-vn", target}, environment);
    QCOMPARE(r.exitCode, exitCode);
    if (exitCode == 0) {
        QFile result(target);
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(result.readAll(), QByteArray("fake output\n")); // written into the handed file
        QVERIFY(!QFile::exists(handed));
        return;
    }
    QVERIFY2(lastLine(r.err).startsWith("coder: VELKARIN_PARTIAL names " + handed),
             r.err.constData());
    if (handed != target)
        QVERIFY(!QFile::exists(target));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

// An adapter killed outright cannot clean up after itself. The program made the partial file of
// the run and handed it down, so it removes exactly that one; a leftover of someone else's under
// the name the program would have liked first stays. The failure names the kill, never the last
// progress line.
void tst_Adapters::killedAdapter_data()
{
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<QString>("output"); // the name in the output folder

    QTest::newRow("conv, MEncoder progress") << OutputFormat::Mp4Hd << "clip-102030.mp4";
    QTest::newRow("coder, FFmpeg progress") << OutputFormat::Mp3 << "clip-102030.mp3";
}

void tst_Adapters::killedAdapter()
{
    QFETCH(OutputFormat, format);
    QFETCH(QString, output);

    DOSOutputs objDOS;
    DOSOutputs objffmpeg;
    ConversionJob job(objDOS, objffmpeg);
    job.setLayout(m_layout);
    ConversionSettings settings;
    settings.selectFormat(format);
    settings.outputFolder = m_out;
    job.setSettingsSource([settings] { return settings; });
    job.setClock([] { return QTime(10, 20, 30); });
    QStringList actions{"--print", "  Duration: 00:01:00.00, start: 0.000000, bitrate: 8 kb/s\\n"};
    for (int second = 1; second < 10; ++second)
        actions << "--print"
                << QString(
                       "frame=%1 fps= 25 q=2.0 size=%1kB time=00:00:0%2.00 bitrate= 8.0kbits/s\\r")
                       .arg(second * 25)
                       .arg(second);
    actions << "--hang";
    job.setToolEnvironment({{"VELKARIN_FFMPEG", m_dir.filePath("fake/ffmpeg")},
                            {"VELKARIN_FAKE_ARGS", actions.join('\n')}});
    std::optional<FailedFile> failure;
    connect(&job, &ConversionJob::finished, this,
            [&failure](const QString &, bool, const FailedFile &failed) { failure = failed; });

    // This process is the program: a partial file of its process id left by an earlier one.
    const QString target = m_out + output;
    const QString stale = PartialPathFor(target, QCoreApplication::applicationPid());
    QFile staleFile(stale);
    QVERIFY(staleFile.open(QIODevice::WriteOnly));
    staleFile.write("someone else's\n");
    staleFile.close();

    job.start(m_clip);
    DOSOutputs &runner = objDOS.isRunning() ? objDOS : objffmpeg;
    const QString own = PartialPathFor(target, QCoreApplication::applicationPid(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(
        runner.Outputs().contains("(15%)") || runner.Outputs().contains("time=9.00"), 10000);
    // FFmpeg writes into exactly the file the program made.
    const QStringList ffmpegArguments = childCommandLine(runner.lastProcessId());
    QCOMPARE(ffmpegArguments.value(ffmpegArguments.size() - 1), "file:" + own);
    QVERIFY(QFile::exists(own));

    ::kill(pid_t(runner.lastProcessId()), SIGKILL);
    QTRY_VERIFY_WITH_TIMEOUT(failure.has_value(), 10000);
    QCOMPARE(failure->reason, QStringLiteral("编码程序被信号 %1 结束").arg(SIGKILL));
    QCOMPARE(entriesOf(m_out), QStringList{QFileInfo(stale).fileName()});
    QVERIFY(staleFile.open(QIODevice::ReadOnly));
    QCOMPARE(staleFile.readAll(), QByteArray("someone else's\n"));
}

// With several jobs the program hands each tool its share of the processors; the real FFmpeg
// gets it (recorded on the way) and converts with it.
void tst_Adapters::threadShare()
{
    const QString recorded = m_dir.filePath("threads-args");
    const QString wrapper = m_dir.filePath("recording-ffmpeg");
    QFile script(wrapper);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >\"" + recorded.toLocal8Bit()
                 + "\"\nexec ffmpeg \"$@\"\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELKARIN_FFMPEG", wrapper);
    environment.insert("VELKARIN_FFMPEG_THREADS", "1");

    const QString output = m_out + "threads.avi";
    const Run r = run(tool("coder"), {"-i", m_clip, "-y", "-vcodec", "mpeg4", output}, environment);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QFile args(recorded);
    QVERIFY(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(args.readAll()).split('\n');
    QCOMPARE(lines.count("-threads"), 2);
    QVERIFY(lines.contains("-filter_threads"));
    QCOMPARE(streamOf(probe(output), "video").value("codec_name").toString(), QString("mpeg4"));
}

QTEST_GUILESS_MAIN(tst_Adapters)
#include "tst_adapters.moc"
