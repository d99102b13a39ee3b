/*
 * Runs the velkarin program in batch mode on short clips made by FFmpeg, then reads each output
 * back with ffprobe and checks what it holds. initTestCase writes every source clip into the
 * shared temporary folder m_dir, and all later tests name those files, so it must run first.
 * convert runs one profile into a fresh numbered folder and returns the single file it finds
 * there. probe turns ffprobe's JSON into an object, and the free helpers pick streams, covers and
 * the shown size out of it. eachProfile checks the output against one table row,
 * copiesAreBitForBit compares per-stream MD5 hashes, and appleTagsInMp4 checks the stored codec
 * tag.
 */
#include "../childrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// Every shipped profile through velkarin --batch, the coder adapter and FFmpeg, on short clips
// that behave like camera footage: what the output holds, as ffprobe reads it.
class tst_ProfileMedia : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void eachProfile_data();
    void eachProfile();
    void copiesAreBitForBit_data();
    void copiesAreBitForBit();
    void mp4RefusesAStreamItCannotHold();
    void appleTagsInMp4_data();
    void appleTagsInMp4();

private:
    // Converts source with the profile into a folder of its own; the output's path, or empty.
    QString convert(const QString &profile, const QString &source, ::Run *result = nullptr);
    // Returns ffprobe's format, streams and chapters sections as one object; if ffprobe prints no
    // valid JSON, the result is an empty object.
    static QJsonObject probe(const QString &path);
    // Returns one text line per video and audio stream, each holding the MD5 of that stream's
    // packets as stored.
    static QStringList streamHashes(const QString &path);

    // Holds the sources, every output folder and the work folder, and is deleted together with the
    // test object.
    QTemporaryDir m_dir;
    // Counts convert calls so that each call writes to its own folder (out1, out2, …); it is never
    // reset, so data rows cannot collide.
    int m_runs = 0;
};

namespace {

// A test pattern with temporal noise, so encoders cannot squeeze it trivially. For example,
// noisy("1280x720", 25) gives "testsrc2=size=1280x720:rate=25,noise=alls=15:allf=t".
QString noisy(const QString &size, int rate)
{
    return QStringLiteral("testsrc2=size=%1:rate=%2,noise=alls=15:allf=t").arg(size).arg(rate);
}

// Returns the streams of one codec_type, skipping attached pictures, so that a cover is never
// counted as a video track. A stream without a disposition reads as 0 and is kept.
QList<QJsonObject> streamsOf(const QJsonObject &probe, const QString &type)
{
    QList<QJsonObject> found;
    for (const QJsonValue &value : probe.value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream.value("codec_type").toString() == type
            && stream.value("disposition").toObject().value("attached_pic").toInt() == 0)
            found << stream;
    }
    return found;
}

// Returns true as soon as any stream, of whatever type, is marked as an attached picture.
bool hasCover(const QJsonObject &probe)
{
    for (const QJsonValue &value : probe.value("streams").toArray())
        if (value.toObject().value("disposition").toObject().value("attached_pic").toInt() == 1)
            return true;
    return false;
}

// The frame as it is shown: a rotation of a quarter turn swaps the sides.
QSize shownSize(const QJsonObject &video)
{
    int rotation = 0;
    // Only the last side-data entry counts, and an entry without a rotation key reads as 0.
    for (const QJsonValue &data : video.value("side_data_list").toArray())
        rotation = data.toObject().value("rotation").toInt();
    const QSize coded(video.value("width").toInt(), video.value("height").toInt());
    // For example, 1920x1080 coded with rotation 90 or -90 gives a remainder other than 0, so the
    // result is 1080x1920; with 180 or 0, the size is kept.
    return rotation % 180 == 0 ? coded : coded.transposed();
}

} // namespace

void tst_ProfileMedia::initTestCase()
{
    // Without the coder adapter, skipping here skips every test function in the class.
    if (!QFile::exists(VELKARIN_BUILD_DIR "/data/coder"))
        QSKIP("the adapters are not built");
    const QString d = m_dir.path() + "/";
    // 1080p landscape with two sound tracks (the second in German), an English subtitle, a
    // chapter and a title.
    QFile srt(d + "sub.srt");
    QVERIFY(srt.open(QIODevice::WriteOnly));
    // One cue from 0 to 0.5 s, which lies inside the 0.6 s clip.
    srt.write("1\n00:00:00,000 --> 00:00:00,500\nHello\n");
    srt.close();
    QFile chapters(d + "chapters.txt");
    QVERIFY(chapters.open(QIODevice::WriteOnly));
    // The top-level title becomes the file's title. With TIMEBASE 1/1000, the chapter runs from 0
    // to 600 ms, which is the whole clip.
    chapters.write(";FFMETADATA1\ntitle=Holiday\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=600\n"
                   "title=Beach\n");
    chapters.close();
    // Inputs 0 to 3 are the video, two sines and the subtitle; -map_metadata takes the title and
    // chapter from input 4. The second audio track (a:1) is tagged German, which eachProfile
    // checks on audios[1].
    QVERIFY(ffmpeg({"-f",
                    "lavfi",
                    "-i",
                    noisy("1920x1080", 25),
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=frequency=330:sample_rate=48000",
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=frequency=440:sample_rate=48000",
                    "-i",
                    d + "sub.srt",
                    "-i",
                    d + "chapters.txt",
                    "-t",
                    "0.6",
                    "-map",
                    "0",
                    "-map",
                    "1",
                    "-map",
                    "2",
                    "-map",
                    "3",
                    "-map_metadata",
                    "4",
                    "-c:v",
                    "libx264",
                    "-preset",
                    "ultrafast",
                    "-c:a",
                    "aac",
                    "-c:s",
                    "mov_text",
                    "-metadata:s:a:1",
                    "language=ger",
                    "-metadata:s:s:0",
                    "language=eng",
                    d + "landscape.mp4"}));
    // A phone's portrait clip: landscape pictures that the player turns a quarter.
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", noisy("1920x1080", 30), "-f", "lavfi", "-i", "sine", "-t",
                    "0.6", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac",
                    d + "upright.mp4"}));
    // A stream copy, so the pictures stay 1920x1080 and only the rotation changes; the portrait
    // rows expect this file to show as 1080x1920.
    QVERIFY(ffmpeg({"-i", d + "upright.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90",
                    d + "portrait.mp4"}));
    // Larger and faster than a phone or a TV takes.
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=2560x1440:rate=50", "-f", "lavfi", "-i",
                    "sine", "-t", "0.5", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac",
                    d + "large.mkv"}));
    // Ten-bit H.265 in Matroska, with x265's own logging limited to errors. The 10-bit rows use it
    // to see whether a profile keeps or lowers the bit depth.
    QVERIFY(ffmpeg({"-f",
                    "lavfi",
                    "-i",
                    noisy("1280x720", 25),
                    "-f",
                    "lavfi",
                    "-i",
                    "sine",
                    "-t",
                    "1",
                    "-c:v",
                    "libx265",
                    "-preset",
                    "ultrafast",
                    "-pix_fmt",
                    "yuv420p10le",
                    "-x265-params",
                    "log-level=error",
                    "-c:a",
                    "aac",
                    d + "tenbit.mkv"}));
    // Music: FLAC with tags and a cover picture.
    QVERIFY(ffmpeg({"-f",
                    "lavfi",
                    "-i",
                    "sine=frequency=330:duration=2",
                    "-f",
                    "lavfi",
                    "-i",
                    "testsrc2=size=300x300:duration=1",
                    "-frames:v",
                    "1",
                    "-map",
                    "0",
                    "-map",
                    "1",
                    "-c:a",
                    "flac",
                    "-c:v",
                    "mjpeg",
                    "-disposition:v",
                    "attached_pic",
                    "-metadata",
                    "title=Song",
                    "-metadata",
                    "artist=Band",
                    d + "music.flac"}));
}

QString tst_ProfileMedia::convert(const QString &profile, const QString &source, ::Run *result)
{
    // The counter is incremented before use, so the first folder is out1. The folder is not
    // created here; the program receives it through --output.
    const QString out = m_dir.filePath(QStringLiteral("out%1").arg(++m_runs));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the program's work folder into the temporary folder.
    env.insert("VELKARIN_WORK_DIR", m_dir.filePath("work"));
    // --home points at the build folder so that the program finds the data/ adapters built there.
    const ::Run r = run(VELKARIN_BUILD_DIR "/velkarin",
                        {"--home", VELKARIN_BUILD_DIR, "--batch", "--format", profile, "--output",
                         out, m_dir.filePath(source)},
                        env, 1500000);
    // The result is filled before success is judged, so callers can inspect the exit code and
    // stderr of a failed run.
    if (result)
        *result = r;
    const QStringList files = QDir(out).entryList(QDir::Files);
    // A run succeeds only with exit code 0 and exactly one file in the folder. A missing folder
    // lists nothing and so fails too. A failure logs stderr and returns an empty string, which
    // callers test with isEmpty.
    if (r.exitCode != 0 || files.size() != 1) {
        qWarning().noquote() << r.err;
        return {};
    }
    return QDir(out).filePath(files.first());
}

QJsonObject tst_ProfileMedia::probe(const QString &path)
{
    // -v error keeps ffprobe's stderr to errors only, so its output is just the JSON.
    const ::Run r = run(
        "ffprobe",
        {"-v", "error", "-of", "json", "-show_format", "-show_streams", "-show_chapters", path});
    return QJsonDocument::fromJson(r.out).object();
}

void tst_ProfileMedia::eachProfile_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("container"); // a name of ffprobe's format_name
    QTest::addColumn<QString>("video"); // codec; empty: no video
    QTest::addColumn<QString>("pixelFormat"); // empty: not checked
    QTest::addColumn<QSize>("shown"); // the picture as shown; empty: not checked
    QTest::addColumn<double>("maxFrameRate"); // 0: not checked
    // This codec is required of every audio track in the output.
    QTest::addColumn<QString>("audio");
    QTest::addColumn<int>("audioTracks");
    QTest::addColumn<QString>("subtitle"); // codec; empty: none
    // Only whether any chapter exists is compared.
    QTest::addColumn<bool>("chapters");
    // An empty title is not checked.
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cover");

    const QSize hd(1920, 1080);
    // A default QSize is invalid, so these rows skip the shown-size check.
    const QSize none;
    QTest::newRow("mp4") << "mp4"
                         << "landscape.mp4"
                         << "mp4"
                         << "h264"
                         << "yuv420p" << hd << 0.0 << "aac" << 2 << "mov_text" << true << "Holiday"
                         << false;
    QTest::newRow("mp4-hevc") << "mp4-hevc"
                              << "landscape.mp4"
                              << "mp4"
                              << "hevc"
                              << "yuv420p" << hd << 0.0 << "aac" << 2 << "mov_text" << true
                              << "Holiday" << false;
    QTest::newRow("webm") << "webm"
                          << "landscape.mp4"
                          << "webm"
                          << "av1"
                          << "yuv420p" << hd << 0.0 << "opus" << 2 << "webvtt" << true << "Holiday"
                          << false;
    QTest::newRow("webm-vp9") << "webm-vp9"
                              << "landscape.mp4"
                              << "webm"
                              << "vp9"
                              << "yuv420p" << hd << 0.0 << "opus" << 2 << "webvtt" << true
                              << "Holiday" << false;
    QTest::newRow("mkv") << "mkv"
                         << "landscape.mp4"
                         << "matroska"
                         << "hevc"
                         << "yuv420p" << hd << 0.0 << "opus" << 2 << "subrip" << true << "Holiday"
                         << false;
    QTest::newRow("copy-mkv") << "copy-mkv"
                              << "landscape.mp4"
                              << "matroska"
                              << "h264"
                              << "yuv420p" << hd << 0.0 << "aac" << 2 << "subrip" << true
                              << "Holiday" << false;
    QTest::newRow("copy-mp4") << "copy-mp4"
                              << "landscape.mp4"
                              << "mp4"
                              << "h264"
                              << "yuv420p" << hd << 0.0 << "aac" << 2 << "mov_text" << true
                              << "Holiday" << false;
    QTest::newRow("web") << "web"
                         << "landscape.mp4"
                         << "mp4"
                         << "h264"
                         << "yuv420p" << hd << 0.0 << "aac" << 2 << "mov_text" << true << "Holiday"
                         << false;
    // Of the source's two sound tracks, only one is expected in the m4a output, while its chapter
    // and title are kept.
    QTest::newRow("m4a of a video")
        << "m4a"
        << "landscape.mp4"
        << "m4a"
        << ""
        << "" << none << 0.0 << "aac" << 1 << "" << true << "Holiday" << false;
    // The source has one track and no subtitle, chapter or title, so none are expected.
    QTest::newRow("phone, portrait")
        << "phone"
        << "portrait.mp4"
        << "mp4"
        << "h264"
        << "yuv420p" << QSize(1080, 1920) << 0.0 << "aac" << 1 << "" << false << "" << false;
    // An empty pixel format means it is not checked for the stream copy.
    QTest::newRow("copy-mp4, portrait")
        << "copy-mp4"
        << "portrait.mp4"
        << "mp4"
        << "h264"
        << "" << QSize(1080, 1920) << 0.0 << "aac" << 1 << "" << false << "" << false;
    // 2560x1440 at 50 fps is expected to come out as 1920x1080, still at 50 fps.
    QTest::newRow("phone, larger")
        << "phone"
        << "large.mkv"
        << "mp4"
        << "h264"
        << "yuv420p" << hd << 50.0 << "aac" << 1 << "" << false << "" << false;
    // Same source as the phone row, but the frame rate is expected to drop to 30.
    QTest::newRow("tv, larger") << "tv"
                                << "large.mkv"
                                << "mp4"
                                << "h264"
                                << "yuv420p" << hd << 30.0 << "aac" << 1 << "" << false << ""
                                << false;
    // The 10-bit source is expected to come out as 8-bit H.264.
    QTest::newRow("mp4, 10-bit") << "mp4"
                                 << "tenbit.mkv"
                                 << "mp4"
                                 << "h264"
                                 << "yuv420p" << QSize(1280, 720) << 0.0 << "aac" << 1 << ""
                                 << false << "" << false;
    // Unlike the mp4 row, the 10-bit depth is expected to survive.
    QTest::newRow("mkv, 10-bit") << "mkv"
                                 << "tenbit.mkv"
                                 << "matroska"
                                 << "hevc"
                                 << "yuv420p10le" << QSize(1280, 720) << 0.0 << "opus" << 1 << ""
                                 << false << "" << false;
    QTest::newRow("flac") << "flac"
                          << "music.flac"
                          << "flac"
                          << ""
                          << "" << none << 0.0 << "flac" << 1 << "" << false << "Song" << true;
    QTest::newRow("m4a") << "m4a"
                         << "music.flac"
                         << "m4a"
                         << ""
                         << "" << none << 0.0 << "aac" << 1 << "" << false << "Song" << true;
    // The FLAC source's title is expected in Ogg, but its cover is not.
    QTest::newRow("opus") << "opus"
                          << "music.flac"
                          << "ogg"
                          << ""
                          << "" << none << 0.0 << "opus" << 1 << "" << false << "Song" << false;
}

void tst_ProfileMedia::eachProfile()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    QFETCH(QString, container);
    QFETCH(QString, video);
    QFETCH(QString, pixelFormat);
    QFETCH(QSize, shown);
    QFETCH(double, maxFrameRate);
    QFETCH(QString, audio);
    QFETCH(int, audioTracks);
    QFETCH(QString, subtitle);
    QFETCH(bool, chapters);
    QFETCH(QString, title);
    QFETCH(bool, cover);

    const QString output = convert(profile, source);
    QVERIFY(!output.isEmpty());
    const QJsonObject p = probe(output);
    const QJsonObject format = p.value("format").toObject();
    // ffprobe lists several names separated by commas for one demuxer, for example
    // "mov,mp4,m4a,3gp,3g2,mj2", so the check looks for one name in that list.
    QVERIFY2(format.value("format_name").toString().split(',').contains(container),
             qPrintable(format.value("format_name").toString()));

    const QList<QJsonObject> videos = streamsOf(p, "video");
    // Exactly one video stream when a codec is expected, none otherwise; covers are left out by
    // streamsOf.
    QCOMPARE(videos.size(), video.isEmpty() ? 0 : 1);
    if (!video.isEmpty()) {
        QCOMPARE(videos[0].value("codec_name").toString(), video);
        if (!pixelFormat.isEmpty())
            QCOMPARE(videos[0].value("pix_fmt").toString(), pixelFormat);
        if (shown.isValid())
            QCOMPARE(shownSize(videos[0]), shown);
        if (maxFrameRate > 0) {
            // avg_frame_rate is "num/den". For example, "50/1" gives 50, and "0/0" is rejected by
            // the next check.
            const QStringList rate = videos[0].value("avg_frame_rate").toString().split('/');
            QVERIFY(rate.size() == 2 && rate[1].toDouble() > 0);
            // Together with the lower bound below, the rate must equal maxFrameRate within 0.01.
            // For example, with 30, "30/1" passes and "60/1" fails.
            QVERIFY2(rate[0].toDouble() / rate[1].toDouble() <= maxFrameRate + 0.01,
                     qPrintable(rate.join('/')));
            QVERIFY(rate[0].toDouble() / rate[1].toDouble() >= maxFrameRate - 0.01);
        }
    }
    const QList<QJsonObject> audios = streamsOf(p, "audio");
    QCOMPARE(audios.size(), audioTracks);
    for (const QJsonObject &a : audios)
        QCOMPARE(a.value("codec_name").toString(), audio);
    // Only rows made from landscape.mp4 have two tracks, and that file's second track was tagged
    // German.
    if (audioTracks == 2)
        QCOMPARE(audios[1].value("tags").toObject().value("language").toString(), "ger");
    const QList<QJsonObject> subtitles = streamsOf(p, "subtitle");
    QCOMPARE(subtitles.size(), subtitle.isEmpty() ? 0 : 1);
    if (!subtitle.isEmpty()) {
        QCOMPARE(subtitles[0].value("codec_name").toString(), subtitle);
        // Every expected subtitle comes from sub.srt, which was tagged English.
        QCOMPARE(subtitles[0].value("tags").toObject().value("language").toString(), "eng");
    }
    QCOMPARE(!p.value("chapters").toArray().isEmpty(), chapters);
    if (!title.isEmpty()) {
        // Ogg keeps the tags with the sound.
        const QJsonObject tags = container == "ogg" ? audios.value(0).value("tags").toObject()
                                                    : format.value("tags").toObject();
        QString found;
        // The key is compared in lowercase because containers may store it as TITLE or title. If
        // several keys match, the last one wins.
        for (auto it = tags.begin(); it != tags.end(); ++it)
            if (it.key().toLower() == "title")
                found = it.value().toString();
        QCOMPARE(found, title);
    }
    QCOMPARE(hasCover(p), cover);
}

QStringList tst_ProfileMedia::streamHashes(const QString &path)
{
    // Only video and audio are mapped, so subtitles do not enter the hashes. -c copy hashes the
    // packets as stored, not decoded frames.
    const ::Run r = run("ffmpeg",
                        {"-nostdin", "-v", "error", "-i", path, "-map", "0:v", "-map", "0:a", "-c",
                         "copy", "-f", "streamhash", "-hash", "md5", "-"});
    // SkipEmptyParts drops the empty string that follows the final newline.
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

void tst_ProfileMedia::copiesAreBitForBit_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    QTest::newRow("copy-mkv") << "copy-mkv"
                              << "landscape.mp4";
    QTest::newRow("copy-mp4") << "copy-mp4"
                              << "landscape.mp4";
    QTest::newRow("copy-mp4 from Matroska") << "copy-mp4"
                                            << "tenbit.mkv";
}

void tst_ProfileMedia::copiesAreBitForBit()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    const QString output = convert(profile, source);
    QVERIFY(!output.isEmpty());
    // Requiring at least two lines keeps a failed or empty hashing run from matching a failed one
    // trivially. The whole list is compared, so stream order and packet data must both match.
    const QStringList expected = streamHashes(m_dir.filePath(source));
    QVERIFY(expected.size() >= 2);
    QCOMPARE(streamHashes(output), expected);
}

void tst_ProfileMedia::mp4RefusesAStreamItCannotHold()
{
    // A Matroska file with PCM audio, which copy-mp4 is expected to refuse.
    QVERIFY(
        ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25", "-f", "lavfi", "-i", "sine",
                "-t", "1", "-c:v", "libx264", "-c:a", "pcm_s16le", m_dir.filePath("pcm.mkv")}));
    ::Run r;
    // The run's nonzero exit makes convert return an empty string, while r still receives the
    // run's result.
    QVERIFY(convert("copy-mp4", "pcm.mkv", &r).isEmpty());
    QCOMPARE(r.exitCode, 1);
    // The message must name the stream index, its codec and the profile to use instead.
    QVERIFY2(r.err.contains("stream 1 (pcm_s16le audio) cannot be copied into MP4: copy-mkv"),
             r.err.constData());
    // The same file copies into Matroska as it is.
    QVERIFY(!convert("copy-mkv", "pcm.mkv").isEmpty());
}

// Apple's players take H.265 in MP4 only under the hvc1 tag, also when the stream is copied from
// a file that had none (Matroska) or the other one (hev1).
void tst_ProfileMedia::appleTagsInMp4_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("tag");
    QTest::newRow("mp4-hevc") << "mp4-hevc"
                              << "landscape.mp4"
                              << "hevc"
                              << "hvc1";
    QTest::newRow("copy-mp4 of H.265 in Matroska") << "copy-mp4"
                                                   << "tenbit.mkv"
                                                   << "hevc"
                                                   << "hvc1";
    QTest::newRow("copy-mp4 of H.265 tagged hev1") << "copy-mp4"
                                                   << "hev1.mp4"
                                                   << "hevc"
                                                   << "hvc1";
    // H.264 is expected to keep the avc1 tag.
    QTest::newRow("copy-mp4 of H.264") << "copy-mp4"
                                       << "landscape.mp4"
                                       << "h264"
                                       << "avc1";
}

void tst_ProfileMedia::appleTagsInMp4()
{
    QFETCH(QString, profile);
    QFETCH(QString, source);
    QFETCH(QString, codec);
    QFETCH(QString, tag);
    // Every row checks for the file, but only the first one creates it: a stream copy of
    // tenbit.mkv that carries the hev1 tag, needed by the third row.
    if (!QFile::exists(m_dir.filePath("hev1.mp4")))
        QVERIFY(ffmpeg({"-i", m_dir.filePath("tenbit.mkv"), "-c", "copy", "-tag:v", "hev1",
                        m_dir.filePath("hev1.mp4")}));
    const QString output = convert(profile, source);
    QVERIFY(!output.isEmpty());
    const QList<QJsonObject> videos = streamsOf(probe(output), "video");
    QCOMPARE(videos.size(), 1);
    QCOMPARE(videos[0].value("codec_name").toString(), codec);
    // ffprobe reports the stored codec tag as text, such as "hvc1".
    QCOMPARE(videos[0].value("codec_tag_string").toString(), tag);
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_ProfileMedia)
#include "tst_profilemedia.moc"
