/*
 * Runs the built program in batch mode on a generated source, then reads each output back with
 * ffprobe and its raw bytes to check what each container kept. The source carries tags, a creation
 * time, two audio tracks with languages and titles, a SubRip subtitle and chapters. initTestCase
 * builds that source once and records its subtitle cue times in m_cues, so every later test
 * depends on it running first. velkarin() starts the program with a work folder inside the test's
 * temporary directory. The helpers in the anonymous namespace turn ffprobe JSON, CSV packet lists
 * and SubRip text into tags, streams and times that can be compared.
 */
#include "../childrun.h"
#include "convert/batchengine.h"
#include "filelist/filelist.h"
#include "filelist/filesearch.h"
#include "process/dosoutputs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// What a conversion keeps of the user's file besides picture and sound (tags, creation time,
// audio tracks with their languages, subtitles, chapters, a cover, the file's date, its place in
// a folder tree), through the real program, adapters and FFmpeg, in every format, in two stages
// and in one pass. Each item must be in the output exactly where its container holds it.

namespace {

// The modification time stamped on the source in initTestCase. Outputs, and subtitle files written
// beside them, must carry it. Comparisons use toLocalTime because QFileInfo::lastModified returns
// local time.
const QDateTime sourceDate(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);

// If ffprobe fails or prints nothing, fromJson yields a null document and so an empty object.
// Later lookups then give empty values, and the comparisons fail instead of crashing.
QJsonObject probe(const QString &path)
{
    return QJsonDocument::fromJson(run("ffprobe",
                                       {"-v", "error", "-of", "json", "-show_format",
                                        "-show_streams", "-show_chapters", path})
                                       .out)
        .object();
}

// Keeps the streams whose codec_type equals type, in ffprobe's listing order, which follows the
// stream indices. An info without streams gives an empty list.
QList<QJsonObject> streamsOf(const QJsonObject &info, const QString &type)
{
    QList<QJsonObject> found;
    for (const QJsonValue &stream : info["streams"].toArray())
        if (stream["codec_type"].toString() == type)
            found << stream.toObject();
    return found;
}

// A tag of the container or a stream, whatever the case of its key (ID3 writes COMMENT).
QString tagOf(const QJsonObject &object, const QString &key)
{
    const QJsonObject tags = object["tags"].toObject();
    // Returns the first key that matches case-insensitively. If both title and TITLE were present,
    // the one QJsonObject sorts first would win.
    for (auto it = tags.begin(); it != tags.end(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    // No matching key, or no tags object at all, gives an empty string. Callers compare against
    // that to assert that a tag is absent.
    return {};
}

// The start times of a file's subtitle events, in seconds (empty events of mov_text left out).
QList<double> subtitleTimes(const QString &path)
{
    // Selects the subtitle streams only and prints each packet as pts_time,size without section
    // names, for example 0.500000,15.
    const Run r = run("ffprobe",
                      {"-v", "error", "-select_streams", "s", "-show_entries",
                       "packet=pts_time,size", "-of", "csv=p=0", path});
    QList<double> times;
    for (const QByteArray &line : r.out.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        // Lines that do not split into exactly two fields are skipped, such as the empty line
        // after the last newline. Packets of two bytes or fewer count as empty events, so a
        // mov_text packet holding only its length prefix is not taken for a cue.
        if (fields.size() == 2 && fields[1].toInt() > 2)
            times << fields[0].toDouble();
    }
    return times;
}

// The start times of a SubRip file's cues.
QList<double> srtTimes(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives no times, which then fails sameTimes against the source's
    // two cues.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Matches only the start stamp of each timing line, the one followed by the arrow. Being
    // static, the pattern is compiled once per process.
    static const QRegularExpression cue(R"((\d\d):(\d\d):(\d\d),(\d\d\d) -->)");
    QList<double> times;
    for (auto it = cue.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();) {
        const auto m = it.next();
        // Example: 00:00:02,000 gives 0*3600 + 0*60 + 2 + 0/1000.0 = 2.0 seconds. Dividing by
        // 1000.0 keeps the milliseconds as a fraction rather than truncating them.
        times << m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt()
                + m.captured(4).toInt() / 1000.0;
    }
    return times;
}

bool sameTimes(const QList<double> &a, const QList<double> &b)
{
    // Lists of different lengths never match, so a lost or extra cue fails even where the shared
    // times agree.
    if (a.size() != b.size())
        return false;
    // Pairs are compared by position, so both lists must be in the same order. ffprobe lists
    // packets in file order, and the SubRip scan lists cues in file order.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 0.0015) // a millisecond, as SubRip writes them
            return false;
    return true;
}

// 3GP keeps its tags in 3GPP asset boxes (titl, perf, ...), which FFmpeg writes but does not
// read back: the box's name followed by its value.
bool hasAssetBox(const QByteArray &file, const QByteArray &box, const QByteArray &value)
{
    // Visits every occurrence of the box name, resuming one byte after the last hit. It looks for
    // the value within the 32 bytes that start at the name, so a value lying further away is not
    // found.
    for (qsizetype at = file.indexOf(box); at >= 0; at = file.indexOf(box, at + 1))
        if (file.mid(at, 32).contains(value))
            return true;
    return false;
}

// Returns paths relative to folder, joined with '/', with the folder's own files first and then
// each subfolder's files recursively. Hidden files are listed so that leftovers count, but hidden
// subfolders are not entered. A missing folder gives an empty list.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        files << name;
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &name : filesBelow(dir.filePath(sub)))
            files << sub + "/" + name;
    return files;
}

} // namespace

// QTest runs the private slots in declaration order. Each _data slot feeds rows to the slot of the
// same name without the suffix.
class tst_KeepSource : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void eachFormatKeepsWhatItsContainerHolds_data();
    void eachFormatKeepsWhatItsContainerHolds();
    void coverPictureGoesIntoTheMp3();
    void dateCanBeLeftToNow();
    void folderTreeKeepsItsShape();
    void movToMp3CarriesOnlyTheSourceTags_data();
    void movToMp3CarriesOnlyTheSourceTags();
    void silentVideoToMp3SaysWhy_data();
    void silentVideoToMp3SaysWhy();
    void hostileLanguageTagGivesUnd_data();
    void hostileLanguageTagGivesUnd();
    void leftOutTrackInTheReports();

private:
    Run velkarin(const QStringList &arguments);
    bool makeTree(const QString &root);

    // Holds the source, the SubRip and chapter files, every output folder and the program's work
    // folder. All of it is removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_source; // tags, creation time, two audio tracks, a subtitle, chapters
    QList<double> m_cues; // the source's subtitle times
};

void tst_KeepSource::initTestCase()
{
    // Without the adapter data in the build folder nothing below can run. QSKIP in initTestCase
    // therefore skips the whole test case instead of failing it.
    if (!QFile::exists(VELKARIN_BUILD_DIR "/data/conv"))
        QSKIP("the adapters are not built");
    QFile srt(m_dir.filePath("subs.srt"));
    QVERIFY(srt.open(QIODevice::WriteOnly));
    // Two cues, starting at half a second and at two seconds, so m_cues should read 0.5 and 2.0.
    srt.write("1\n00:00:00,500 --> 00:00:01,500\nHello there\n\n"
              "2\n00:00:02,000 --> 00:00:02,800\nSecond line\n");
    srt.close();
    QFile chapters(m_dir.filePath("chapters.txt"));
    QVERIFY(chapters.open(QIODevice::WriteOnly));
    // FFmpeg's metadata format, with two chapters in milliseconds that split the three seconds at
    // 1.5 s. Outputs whose container keeps chapters must show both.
    chapters.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=Opening\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=3000\ntitle=Ending\n");
    chapters.close();

    // The English main track is the default; the French commentary is stereo at another rate,
    // so FFmpeg's own pick (the most channels) would be the commentary.
    m_source = m_dir.filePath("holiday.mkv");
    // Inputs 0 to 4 are the video, the two tones, the SubRip file and the chapter file. The maps
    // take one stream of each, and -map_chapters 4 takes the chapters from the metadata input.
    // Setting the commentary's disposition to 0 clears its default flag, so only the main track is
    // default.
    QVERIFY(
        ffmpeg({"-f",
                "lavfi",
                "-i",
                "testsrc2=size=320x240:rate=25:duration=3,noise=alls=30:allf=t+u",
                "-f",
                "lavfi",
                "-i",
                "sine=frequency=440:sample_rate=48000:duration=3",
                "-f",
                "lavfi",
                "-i",
                "sine=frequency=660:sample_rate=44100:duration=3,aformat=channel_layouts=stereo",
                "-i",
                srt.fileName(),
                "-f",
                "ffmetadata",
                "-i",
                chapters.fileName(),
                "-map",
                "0:v",
                "-map",
                "1:a",
                "-map",
                "2:a",
                "-map",
                "3:s",
                "-map_chapters",
                "4",
                "-c:v",
                "libx264",
                "-preset",
                "ultrafast",
                "-c:a",
                "aac",
                "-c:s",
                "srt",
                "-metadata",
                "title=Holiday",
                "-metadata",
                "artist=Ana",
                "-metadata",
                "album=Trips",
                "-metadata",
                "date=2024",
                "-metadata",
                "comment=By the sea",
                "-metadata",
                "track=3",
                "-metadata",
                "genre=Home",
                "-metadata",
                "creation_time=2024-05-01T10:00:00Z",
                "-metadata:s:a:0",
                "language=eng",
                "-metadata:s:a:0",
                "title=Main",
                "-metadata:s:a:1",
                "language=fre",
                "-metadata:s:a:1",
                "title=Commentary",
                "-disposition:a:0",
                "default",
                "-disposition:a:1",
                "0",
                "-metadata:s:s:0",
                "language=eng",
                m_source}));
    // setFileTime needs an open file, hence the read-write open. The stamp is applied after FFmpeg
    // has finished writing the file.
    QFile file(m_source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(sourceDate, QFileDevice::FileModificationTime));
    // The cue times are read from the muxed source rather than from the SubRip text, so later
    // comparisons are against what FFmpeg actually stored. Exactly two cues are expected.
    m_cues = subtitleTimes(m_source);
    QCOMPARE(m_cues.size(), 2);
}

Run tst_KeepSource::velkarin(const QStringList &arguments)
{
    // Each call starts from the system environment and points the work-folder variable inside
    // m_dir. --home names the build folder, and --batch comes before the caller's arguments.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELKARIN_WORK_DIR", m_dir.filePath("work"));
    return run(VELKARIN_BUILD_DIR "/velkarin",
               QStringList{"--home", VELKARIN_BUILD_DIR, "--batch"} + arguments, environment);
}

void tst_KeepSource::eachFormatKeepsWhatItsContainerHolds_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("onePass");
    QTest::addColumn<QStringList>("tags"); // key=value as ffprobe reads them back
    QTest::addColumn<QStringList>("assetBoxes"); // 3GPP tags: box=value
    QTest::addColumn<bool>("creationTime");
    QTest::addColumn<int>("chapters");
    QTest::addColumn<QStringList>("audio"); // one entry per track: its language, "" unchecked
    QTest::addColumn<int>("sampleRate"); // of the one track kept; 0: not checked
    QTest::addColumn<QString>("subtitles"); // "embedded", "beside" or ""
    QTest::addColumn<bool>("titles"); // the audio tracks' titles, as handler names

    // Expected tags per container family, as ffprobe reports them. AVI reports the album as
    // product, and RealMedia keeps only title, author and comment.
    const QStringList avi{"title=Holiday",      "artist=Ana", "product=Trips", "date=2024",
                          "comment=By the sea", "genre=Home", "track=3"};
    const QStringList real{"title=Holiday", "author=Ana", "comment=By the sea"};
    const QStringList quickTime{"title=Holiday", "artist=Ana",         "album=Trips",
                                "date=2024",     "comment=By the sea", "genre=Home"};
    const QStringList boxes{"titl=Holiday", "perf=Ana", "albm=Trips", "dscp=By the sea",
                            "gnre=Home"};
    const QStringList mp3{"title=Holiday",      "artist=Ana", "album=Trips", "date=2024",
                          "comment=By the sea", "genre=Home", "track=3"};
    // Two audio tracks whose languages go unchecked, for containers that keep both tracks.
    const QStringList two{"", ""};
    // clang-format off
    for (const bool onePass : {false, true}) {
        const char *mode = onePass ? "one pass" : "two stages";
        // RealMedia keeps one track. The expected 48000 is the main tone's rate from initTestCase,
        // which shows that the default English track was chosen over the 44100 commentary.
        QTest::addRow("rmvb, %s", mode)     << "rmvb" << onePass << real << QStringList() << false << 0 << QStringList{""} << 48000 << "beside" << false;
        QTest::addRow("rm, %s", mode)       << "rm" << onePass << real << QStringList() << false << 0 << QStringList{""} << 48000 << "beside" << false;
        // mov expects the commentary's language read back as fra, while the MP4-family and 3GP
        // rows expect fre, each as its container reports it.
        QTest::addRow("mov, %s", mode)      << "mov" << onePass << quickTime << QStringList() << true << 2 << QStringList{"eng", "fra"} << 0 << "embedded" << true;
        // mp4phone and 3gp keep their tags only as asset boxes. No container tag is expected, so
        // the test also requires the title to be absent.
        QTest::addRow("mp4phone, %s", mode) << "mp4phone" << onePass << QStringList() << boxes << true << 2 << QStringList{"eng", "fre"} << 0 << "embedded" << true;
        QTest::addRow("3gp, %s", mode)      << "3gp" << onePass << QStringList() << boxes << true << 2 << QStringList{"eng", "fre"} << 0 << "embedded" << true;
    }
    // One stage whether or not in one pass.
    QTest::newRow("mpg")   << "mpg" << false << QStringList() << QStringList() << false << 0 << two << 0 << "beside" << false;
    QTest::newRow("avi")   << "avi" << false << avi << QStringList() << false << 0 << two << 0 << "beside" << false;
    QTest::newRow("mp4hd") << "mp4hd" << false << quickTime << QStringList() << true << 2 << QStringList{"eng", "fre"} << 0 << "embedded" << true;
    // mp3 keeps the tags, the creation time and the chapters, but only one audio track and no
    // subtitles at all, neither embedded nor beside.
    QTest::newRow("mp3")   << "mp3" << false << mp3 << QStringList() << true << 2 << QStringList{""} << 0 << "" << false;
    // clang-format on
}

void tst_KeepSource::eachFormatKeepsWhatItsContainerHolds()
{
    QFETCH(QString, format);
    QFETCH(bool, onePass);
    QFETCH(QStringList, tags);
    QFETCH(QStringList, assetBoxes);
    QFETCH(bool, creationTime);
    QFETCH(int, chapters);
    QFETCH(QStringList, audio);
    QFETCH(int, sampleRate);
    QFETCH(QString, subtitles);
    QFETCH(bool, titles);

    // Example: mov in one pass writes to out-mov-1 and in two stages to out-mov, so each row has
    // its own folder.
    const QString out = m_dir.filePath(QStringLiteral("out-%1%2").arg(format, onePass ? "-1" : ""));
    QStringList arguments{"--format", format, "--output", out, m_source};
    if (onePass)
        arguments.prepend("--one-pass");
    const Run r = velkarin(arguments);
    // On failure, the last 2000 bytes of stderr become the message.
    QVERIFY2(r.exitCode == 0, r.err.right(2000).constData());

    const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden);
    // The output name is the source's base name, a dash, digits and an extension. Exactly one such
    // file must exist.
    const QStringList media = files.filter(QRegularExpression(R"(^holiday-\d+\.\w+$)"));
    QCOMPARE(media.size(), 1);
    const QString output = QDir(out).filePath(media.first());
    const QJsonObject info = probe(output);
    const QJsonObject container = info["format"].toObject();

    // Each expected key=value is rebuilt from the key and the tag read back, so a missing tag
    // shows up as key= in the failure.
    for (const QString &tag : tags)
        QCOMPARE(tag.section('=', 0, 0) + "=" + tagOf(container, tag.section('=', 0, 0)), tag);
    // When no tags are expected, the container must not carry even the title, so tags stay only
    // where their container holds them.
    if (tags.isEmpty())
        QCOMPARE(tagOf(container, "title"), QString());
    QFile bytes(output);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    const QByteArray content = bytes.readAll();
    // section('=', 1) keeps everything after the first '=', so a value may itself contain '='.
    for (const QString &box : assetBoxes)
        QVERIFY2(
            hasAssetBox(content, box.section('=', 0, 0).toLatin1(), box.section('=', 1).toUtf8()),
            qPrintable(box));
    // Only the leading date and seconds are compared, so fractional seconds or a zone suffix
    // written by the container do not matter. An absent tag gives false.
    QCOMPARE(tagOf(container, "creation_time").startsWith("2024-05-01T10:00:00"), creationTime);
    QCOMPARE(info["chapters"].toArray().size(), chapters);

    // Every track the container holds, in the source's order, the default one first.
    const QList<QJsonObject> tracks = streamsOf(info, "audio");
    QCOMPARE(tracks.size(), audio.size());
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        // An empty expected language skips the language, default-flag and title checks for that
        // track.
        if (audio[i].isEmpty())
            continue;
        QCOMPARE(tagOf(tracks[i], "language"), audio[i]);
        // Only the first track may carry the default flag, which shows the source's default track
        // was kept first.
        QCOMPARE(tracks[i]["disposition"].toObject()["default"].toInt(), i == 0 ? 1 : 0);
        if (titles)
            QCOMPARE(tagOf(tracks[i], "handler_name"), i == 0 ? "Main" : "Commentary");
    }
    if (sampleRate > 0)
        QCOMPARE(tracks.first()["sample_rate"].toString().toInt(), sampleRate);

    const QList<QJsonObject> embedded = streamsOf(info, "subtitle");
    // Example: holiday-123.mp4 gives holiday-123.eng.srt, carrying the source subtitle's English
    // tag in its name.
    const QString beside = QFileInfo(output).completeBaseName() + ".eng.srt";
    QCOMPARE(files.contains(beside), subtitles == "beside");
    QCOMPARE(embedded.size(), subtitles == "embedded" ? 1 : 0);
    QCOMPARE(files.size(), subtitles == "beside" ? 2 : 1); // nothing else is left behind
    if (subtitles == "beside") {
        QVERIFY(sameTimes(srtTimes(QDir(out).filePath(beside)), m_cues));
        QCOMPARE(QFileInfo(QDir(out).filePath(beside)).lastModified(), sourceDate.toLocalTime());
    }
    if (subtitles == "embedded") {
        // MP4-family containers hold text subtitles as mov_text, so the SubRip stream must have
        // been converted, not copied.
        QCOMPARE(embedded.first()["codec_name"].toString(), QString("mov_text"));
        QCOMPARE(tagOf(embedded.first(), "language"), QString("eng"));
        QVERIFY(sameTimes(subtitleTimes(output), m_cues));
    }

    // Dated as the source, so converted clips sort as they were shot.
    QCOMPARE(QFileInfo(output).lastModified(), sourceDate.toLocalTime());
}

void tst_KeepSource::coverPictureGoesIntoTheMp3()
{
    const QString cover = m_dir.filePath("cover.png");
    const QString song = m_dir.filePath("song.flac");
    // A single rendered frame saved as PNG becomes the cover.
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "mandelbrot=size=200x200", "-frames:v", "1", cover}));
    // The PNG is muxed into the FLAC as a video stream marked attached_pic, the form of cover the
    // program must carry into the MP3.
    QVERIFY(ffmpeg({"-f",
                    "lavfi",
                    "-i",
                    "sine=frequency=330:duration=3",
                    "-i",
                    cover,
                    "-map",
                    "0",
                    "-map",
                    "1",
                    "-c:a",
                    "flac",
                    "-c:v",
                    "png",
                    "-disposition:v",
                    "attached_pic",
                    "-metadata",
                    "title=Waves",
                    "-metadata",
                    "artist=Ana",
                    "-metadata",
                    "album=Shore",
                    "-metadata",
                    "track=7",
                    song}));
    const QString out = m_dir.filePath("out-cover");
    const Run r = velkarin({"--format", "mp3", "--output", out, song});
    QVERIFY2(r.exitCode == 0, r.err.right(2000).constData());
    // No subtitle file or other leftover is expected, only the MP3.
    const QStringList files = QDir(out).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QJsonObject info = probe(QDir(out).filePath(files.first()));
    const QJsonObject container = info["format"].toObject();
    QCOMPARE(tagOf(container, "title"), QString("Waves"));
    QCOMPARE(tagOf(container, "artist"), QString("Ana"));
    QCOMPARE(tagOf(container, "album"), QString("Shore"));
    QCOMPARE(tagOf(container, "track"), QString("7"));
    const QList<QJsonObject> pictures = streamsOf(info, "video");
    QCOMPARE(pictures.size(), 1);
    QCOMPARE(pictures.first()["disposition"].toObject()["attached_pic"].toInt(), 1);
    // ffprobe reports the ID3 picture type as the stream's comment tag, and the front-cover type
    // is expected.
    QCOMPARE(tagOf(pictures.first(), "comment"), QString("Cover (front)"));
    QCOMPARE(streamsOf(info, "audio").size(), 1);
}

void tst_KeepSource::dateCanBeLeftToNow()
{
    const QString out = m_dir.filePath("out-now");
    // Two seconds of slack allow for the coarse clock of file times. An output stamped with the
    // source's date would still fail this check.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const Run r = velkarin({"--no-keep-date", "--format", "mp3", "--output", out, m_source});
    QVERIFY2(r.exitCode == 0, r.err.right(2000).constData());
    const QStringList files = QDir(out).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(QFileInfo(QDir(out).filePath(files.first())).lastModified() >= before);
}

// Two clip.flv in two subfolders of one tree, and one at its top.
bool tst_KeepSource::makeTree(const QString &root)
{
    // The empty folder name puts the third clip at the root. "hills/day 2" adds a nested folder
    // with a space in its name.
    for (const QString &folder : {QString("beach"), QString("hills/day 2"), QString()}) {
        QDir().mkpath(root + "/" + folder);
        // Any failed encode stops early and returns false, which the caller's QVERIFY turns into a
        // failure.
        if (!ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-f", "lavfi",
                     "-i", "sine=duration=1", "-c:v", "flv1", "-c:a", "libmp3lame",
                     root + "/" + folder + "/clip.flv"}))
            return false;
    }
    return true;
}

void tst_KeepSource::folderTreeKeepsItsShape()
{
    const QString root = m_dir.filePath("trip");
    QVERIFY(makeTree(root));
    // Each output keeps its subfolder and the source's base name, followed by the numeric suffix
    // and an mp3 extension.
    const QRegularExpression expected(R"(^((beach|hills/day 2)/)?clip-\d+\.mp3$)");
    // QCOMPARE inside the lambda returns only from the lambda. A failed check is recorded, but the
    // caller goes on.
    const auto check = [&](const QString &out) {
        const QStringList files = filesBelow(out);
        QCOMPARE(files.size(), 3);
        QCOMPARE(files.filter(expected).size(), 3);
        // filter matches substrings, so the top-level clip is the one file carrying neither folder
        // prefix.
        QCOMPARE(files.filter("beach/").size(), 1);
        QCOMPARE(files.filter("hills/day 2/").size(), 1);
    };

    // --batch given the folder.
    const QString cliOut = m_dir.filePath("out-tree-cli");
    const Run r = velkarin({"--format", "mp3", "--output", cliOut, root});
    QVERIFY2(r.exitCode == 0, r.err.right(2000).constData());
    check(cliOut);

    // The window's path: the folder search's files queued with their places, the engine.
    FileList queue;
    // The found files and the result of SubfoldersBelow are passed together to AddPaths.
    // BatchEngine then works through that queue.
    const QStringList found = FindFlvFiles(root, QLatin1Char('/'));
    queue.AddPaths(found, {}, SubfoldersBelow(root, found, QLatin1Char('/')));
    BatchEngine engine(queue);
    const QString work = m_dir.filePath("work-engine");
    QVERIFY(QDir().mkpath(work));
    // Points the engine at the build folder and at the work folder just created.
    engine.setLayout(Layout::posix(VELKARIN_BUILD_DIR, work));
    const QString engineOut = m_dir.filePath("out-tree-engine");
    ConversionSettings settings;
    settings.selectFormat(OutputFormat::Mp3);
    settings.outputFolder = engineOut;
    engine.setSettings(settings);
    // The spy is attached before Start, so an early finish is still recorded. wait gives up after
    // two minutes.
    QSignalSpy finished(&engine, &BatchEngine::finished);
    QVERIFY(engine.Start());
    QVERIFY(finished.wait(120000));
    QCOMPARE(queue.Count(), 0); // failed files would be back in the queue
    check(engineOut);
}

// A phone's MOV carries its container's brand as tags; an MP3 keeps the user's tags only, with or
// without any (the latter converts without waiting for the source's description).
void tst_KeepSource::movToMp3CarriesOnlyTheSourceTags_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("titled") << QStringList{"title=Harbour", "artist=Ana"};
    QTest::newRow("no tags") << QStringList();
}

void tst_KeepSource::movToMp3CarriesOnlyTheSourceTags()
{
    QFETCH(QStringList, tags);
    // Named by the tag count, so the two rows write phone-2.mov and phone-0.mov and do not
    // collide.
    const QString source = m_dir.filePath(QStringLiteral("phone-%1.mov").arg(tags.size()));
    QStringList arguments{"-f",   "lavfi",   "-i",      "testsrc2=size=320x240:rate=25:duration=1",
                          "-f",   "lavfi",   "-i",      "sine=duration=1",
                          "-c:v", "libx264", "-preset", "ultrafast",
                          "-c:a", "aac"};
    for (const QString &tag : tags)
        arguments << "-metadata" << tag;
    QVERIFY(ffmpeg(arguments + QStringList{source}));
    // Checks that the MOV actually carries its brand as a tag, so the MP3 check below has
    // something to leave out.
    QVERIFY(tagOf(probe(source)["format"].toObject(), "major_brand") == "qt  ");

    const QString out = m_dir.filePath(QStringLiteral("out-brand-%1").arg(tags.size()));
    const Run r = velkarin({"--format", "mp3", "--output", out, source});
    QVERIFY2(r.exitCode == 0, r.err.right(2000).constData());
    const QStringList files = QDir(out).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QStringList written;
    const QJsonObject found
        = probe(QDir(out).filePath(files.first()))["format"].toObject()["tags"].toObject();
    // Every tag except the encoder name is collected, lowercased, as key=value. Sorting both lists
    // makes the order irrelevant. An empty expected list requires the MP3 to carry no tag besides
    // the encoder.
    for (auto it = found.begin(); it != found.end(); ++it)
        if (it.key().compare("encoder", Qt::CaseInsensitive) != 0) // FFmpeg's own name
            written << it.key().toLower() + "=" + it.value().toString();
    written.sort();
    tags.sort();
    QCOMPARE(written, tags);
}

// FFmpeg (which refuses an MP3 of nothing at once) and ffprobe (which tells why) race; the
// reason must not depend on which ends first, so the file is converted several times.
void tst_KeepSource::silentVideoToMp3SaysWhy_data()
{
    QTest::addColumn<int>("attempt");
    // Four identical rows, each converting the same file into its own output folder.
    for (int attempt = 1; attempt <= 4; ++attempt)
        QTest::addRow("run %d", attempt) << attempt;
}

void tst_KeepSource::silentVideoToMp3SaysWhy()
{
    QFETCH(int, attempt);
    const QString silent = m_dir.filePath("silent.mp4");
    // The first row makes the silent video, and the later rows reuse it.
    if (!QFile::exists(silent))
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-c:v",
                        "libx264", "-preset", "ultrafast", silent}));
    const QString out = m_dir.filePath(QStringLiteral("out-silent-%1").arg(attempt));
    const Run r = velkarin({"--format", "mp3", "--output", out, silent});
    // A failed conversion exits with 1 rather than 0.
    QCOMPARE(r.exitCode, 1);
    // The file's reason, right below its name; FFmpeg's own lines may follow as details.
    QVERIFY2(r.err.contains(silent.toLocal8Bit() + " (log: ")
                 && r.err.contains(".log)\ncoder: the source has no sound\n"),
             r.err.constData());
    // A missing output folder also gives an empty list, so this accepts either no folder or an
    // empty one.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A subtitle's language tag comes from the source: one that is no language code names its
// NAME.LANG.srt "und", inside the output folder, whatever it holds.
void tst_KeepSource::hostileLanguageTagGivesUnd_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("language");
    // clang-format off
    QTest::newRow("a path out of the folder") << "avi" << "x/../../PWNED";
    QTest::newRow("a separator") << "mpg" << "a/b";
    QTest::newRow("a line break") << "avi" << "en\ngb";
    QTest::newRow("300 characters") << "mpg" << QString(300, 'q');
    QTest::newRow("17 characters") << "avi" << QString(17, 'e');
    // clang-format on
}

void tst_KeepSource::hostileLanguageTagGivesUnd()
{
    QFETCH(QString, format);
    QFETCH(QString, language);
    // Each row gets a folder named by the hexadecimal hash of its data tag, so tags holding
    // slashes or line breaks never reach a file name.
    const QString row = QString::number(qHash(QString(QTest::currentDataTag())), 16);
    const QString folder = m_dir.filePath("tags-" + row);
    QVERIFY(QDir().mkpath(folder));
    const QString source = folder + "/talk.mkv";
    // The language value is written into the source's subtitle stream as given, so the program
    // reads it from the file.
    QVERIFY(ffmpeg({"-f",
                    "lavfi",
                    "-i",
                    "testsrc2=size=160x120:rate=25:duration=2",
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=duration=2",
                    "-i",
                    m_dir.filePath("subs.srt"),
                    "-map",
                    "0",
                    "-map",
                    "1",
                    "-map",
                    "2",
                    "-c:v",
                    "libx264",
                    "-preset",
                    "ultrafast",
                    "-c:a",
                    "aac",
                    "-c:s",
                    "srt",
                    "-metadata:s:s:0",
                    "language=" + language,
                    source}));
    const QString out = folder + "/out";
    const Run r = velkarin({"--format", format, "--output", out, source});
    QVERIFY2(r.exitCode == 0, r.err.right(2000).constData());
    // A tag that is no language code must still yield a subtitle file, not a note that the
    // subtitle was left out.
    QVERIFY2(!r.err.contains("left out"), r.err.constData());

    const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden);
    // Exactly the media file and its subtitle file.
    QCOMPARE(files.size(), 2);
    const QStringList media = files.filter(QRegularExpression(R"(^talk-\d+\.\w+$)"));
    QCOMPARE(media.size(), 1);
    // Example: talk-123.avi gives talk-123.und.srt.
    const QString beside = QFileInfo(media.first()).completeBaseName() + ".und.srt";
    QVERIFY2(files.contains(beside), qPrintable(files.join(", ")));
    QVERIFY(sameTimes(srtTimes(QDir(out).filePath(beside)), m_cues));
    // Nothing written beside the output folder, nor anywhere else in the tree.
    QCOMPARE(filesBelow(folder).size(), 3);
}

// A part of the source that the container cannot hold (RealMedia keeps one audio track of the
// two) is named in the file's own line of the report and of the JSON progress, not only in its
// log.
void tst_KeepSource::leftOutTrackInTheReports()
{
    const QString out = m_dir.filePath("out-left-out");
    // With --progress json, events are read one JSON object per line from stdout, while the text
    // report is read from stderr.
    const Run r = velkarin({"--progress", "json", "--format", "rm", "--output", out, m_source});
    QVERIFY2(r.exitCode == 0, r.err.right(2000).constData());
    const QString note = "1 of 2 audio tracks left out";
    // The note must directly follow the source's path on its own line, which is that file's line
    // in the report.
    QVERIFY2(r.err.contains(QString("\n" + m_source + "\n" + note).toUtf8()), r.err.constData());
    QJsonObject converted;
    // The last line whose state is converted wins. Lines that are not JSON parse to empty objects
    // and are skipped.
    for (const QByteArray &line : r.out.split('\n'))
        if (const QJsonObject o = QJsonDocument::fromJson(line).object();
            o["state"].toString() == "converted")
            converted = o;
    // startsWith allows further text after the note.
    QVERIFY2(converted["note"].toString().startsWith(note), r.out.constData());
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 2); // the RealMedia file and its subtitles
}

QTEST_GUILESS_MAIN(tst_KeepSource)
#include "tst_keepsource.moc"
