/*
 * Tests profiles stored as JSON: the shipped folder in the source tree, a user folder merged over
 * it, and the refusal text for each kind of bad file. ProfileStore::load takes a shipped folder
 * and a user folder and yields profiles plus refusals. ParseProfile, ProfileJson, ExportProfile
 * and ImportProfile round-trip a single profile. The command tests turn a profile into
 * ConversionSettings through withProfile and compare the one encoder command built for fixed POSIX
 * and Windows layouts. The last tests cover how many jobs a profile batch runs, and how the
 * window's boxes override a profile's size, bitrate and channels.
 */
#include "convert/commandbuilder.h"
#include "convert/jobplan.h"
#include "convert/parameterboxes.h"
#include "convert/profilestore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Profiles as data: the shipped files, what a file that is no valid profile gets, export and
// import, and the one command a profile runs.
class tst_Profiles : public QObject {
    Q_OBJECT

private slots:
    void shippedProfilesLoad();
    void invalidFiles_data();
    void invalidFiles();
    void invalidFileAmongValidOnes();
    void exportedThenImportedOnAnotherProgramFolder();
    void usersOwnReplacesShipped();
    void commandLines_data();
    void commandLines();
    void jobCount_data();
    void jobCount();
    void boxesAdjustTheProfile_data();
    void boxesAdjustTheProfile();
};

namespace {

// VELKARIN_SOURCE_DIR is fixed at build time. Tests pass this folder as both arguments when they
// want only the shipped profiles.
const QString shipped = QStringLiteral(VELKARIN_SOURCE_DIR "/resources/profiles");

// Replaces any file at path. A failed open is recorded as a failure of the running test.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A valid mp4 profile with the given id. invalidFiles_data alters one field of it at a time, and
// the other tests write it as a user's file.
QByteArray valid(const QByteArray &id)
{
    return R"({"id": ")" + id + R"(", "name": {"zh": "我的", "en": "Mine"}, "container": "mp4",
        "video": {"codec": "h264", "quality": {"good": 23, "best": 18}, "defaultQuality": "good"},
        "audio": {"codec": "aac", "bitrate": 128, "channels": 2}})";
}

// quality is set after selectProfile, so it overrides the profile's choice. An empty value gives
// the profile's default step: crf 21 in the plain mp4 row against 15 for "best".
ConversionSettings withProfile(const Profile &profile, const QString &quality = {})
{
    ConversionSettings settings;
    settings.outputFolder = "/out/";
    settings.selectProfile(profile);
    settings.quality = quality;
    return settings;
}

EncoderCommand commandOf(const ConversionSettings &settings, const Layout &layout)
{
    // The fixed time 09:05:30 gives the "-9530" in every expected output name: the hour without a
    // leading zero, then minutes and seconds.
    return BuildStageOneCommand(settings, "/in/clip.mov", QTime(9, 5, 30), layout);
}

} // namespace

void tst_Profiles::shippedProfilesLoad()
{
    const ProfileStore store = ProfileStore::load(shipped, shipped);
    // Refusal texts are printed before the check, so a failing run shows which file was refused
    // and why.
    for (const ProfileRefusal &refusal : store.refusals())
        qWarning().noquote() << refusal.text();
    QVERIFY(store.refusals().isEmpty());
    QStringList ids;
    for (const Profile &profile : store.profiles()) {
        ids << profile.id;
        // Each one reads back as it was written.
        QCOMPARE(ParseProfile(ProfileJson(profile)).profile, profile);
    }
    // The ids are in alphabetical order, and the compare requires both that order and this exact
    // set of shipped files.
    QCOMPARE(ids,
             QStringList({"copy-mkv", "copy-mp4", "flac", "m4a", "mkv", "mp4", "mp4-hevc", "opus",
                          "phone", "tv", "web", "webm", "webm-vp9"}));
}

void tst_Profiles::invalidFiles_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason"); // a part of it
    const QByteArray mp4 = valid("mine");
    // QByteArray::replace changes every occurrence. Each "from" used below occurs once in the
    // valid profile, so exactly one field changes.
    const auto with = [&](const char *from, const char *to) {
        QByteArray json = mp4;
        return json.replace(from, to);
    };
    QTest::newRow("not JSON") << QByteArray("{\"id\": ") << "JSON";
    QTest::newRow("an array") << QByteArray("[1]") << "JSON";
    QTest::newRow("id with a space") << valid("my one") << "id";
    // An id equal to a format's word is refused, and the reason names it.
    QTest::newRow("a format's word") << valid("mp3") << "mp3";
    // An id made only of digits is refused; the reason quotes it.
    QTest::newRow("a number") << valid("4") << "\"4\"";
    QTest::newRow("no English name") << with(R"(, "en": "Mine")", "") << "name";
    QTest::newRow("unknown container") << with(R"("mp4")", R"("avi")") << "avi";
    // webm cannot hold h264, so the reason names the codec rather than the container.
    QTest::newRow("codec the container cannot hold")
        << with(R"("container": "mp4")", R"("container": "webm")") << "h264";
    QTest::newRow("unknown codec") << with(R"("h264")", R"("h266")") << "h266";
    // 60 is off the scale, and the reason names 51, its upper end.
    QTest::newRow("quality off the scale") << with(R"("good": 23)", R"("good": 60)") << "51";
    QTest::newRow("unknown quality word") << with(R"("best")", R"("superb")") << "superb";
    QTest::newRow("default not a step")
        << with(R"("defaultQuality": "good")", R"("defaultQuality": "high")") << "high";
    QTest::newRow("bad size limit")
        << with(R"("defaultQuality": "good")", R"("defaultQuality": "good", "maxSize": "big")")
        << "maxSize";
    QTest::newRow("audio codec the container cannot hold")
        << with(R"("codec": "aac")", R"("codec": "flac")") << "flac";
    QTest::newRow("too many channels")
        << with(R"("channels": 2)", R"("channels": 9)") << "channels";
    // m4a holds audio only, so a profile with a video part is refused.
    QTest::newRow("video in an audio container")
        << with(R"("container": "mp4")", R"("container": "m4a")") << "m4a";
}

void tst_Profiles::invalidFiles()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    const ProfileParse parse = ParseProfile(json);
    // A failed parse carries no profile and an error that contains the expected fragment.
    QVERIFY(!parse.profile);
    QVERIFY2(parse.error.contains(reason), qPrintable(parse.error));
}

void tst_Profiles::invalidFileAmongValidOnes()
{
    QTemporaryDir dir;
    write(dir.filePath("a.json"), valid("first"));
    // The "mp3" id makes b.json the single bad file among three.
    write(dir.filePath("b.json"), valid("mp3"));
    write(dir.filePath("c.json"), valid("third"));
    // Only .json files are read, so the text file adds no refusal.
    write(dir.filePath("notes.txt"), "not a profile, not read");
    const ProfileStore store = ProfileStore::load(shipped, dir.path());
    QCOMPARE(store.refusals().size(), 1);
    // The refusal's path is kept in native separators, and its text starts with the path and ": ".
    QCOMPARE(store.refusals().first().path, QDir::toNativeSeparators(dir.filePath("b.json")));
    QVERIFY(store.refusals().first().text().startsWith(dir.filePath("b.json") + ": "));
    // One bad file does not stop the others, and shipped profiles such as mp4 stay available
    // beside them.
    QVERIFY(store.find("first") && store.find("third") && store.find("mp4"));
    QVERIFY(store.isUsers("first") && !store.isUsers("mp4"));
    QCOMPARE(store.profiles().last().id, "third"); // the user's own come last
}

void tst_Profiles::exportedThenImportedOnAnotherProgramFolder()
{
    QTemporaryDir here;
    QTemporaryDir there;
    // One fixed layout, so the original profile and the imported one build their commands against
    // the same tool folder.
    const Layout home = Layout::posix("/opt/velkarin", "/tmp/w");
    // here is empty at this point, so the store holds only the shipped profiles.
    const ProfileStore store = ProfileStore::load(shipped, here.path());
    for (const Profile &profile : store.profiles()) {
        const QString file = here.filePath(profile.id + ".exported");
        QCOMPARE(ExportProfile(profile, file), QString());
        ProfileRefusal refusal;
        // The import writes into there/profiles, which does not exist before the first pass, and
        // returns the profile it read.
        QCOMPARE(ImportProfile(file, there.filePath("profiles"), &refusal), profile);
        // A program folder without the shipped profiles now has it, and runs the same command.
        const ProfileStore clean
            = ProfileStore::load(there.filePath("none"), there.filePath("profiles"));
        QVERIFY(clean.refusals().isEmpty());
        const std::optional<Profile> imported = clean.find(profile.id);
        QVERIFY(imported);
        QCOMPARE(commandOf(withProfile(*imported, "best"), home),
                 commandOf(withProfile(profile, "best"), home));
    }
    // There is one imported file per shipped profile, so no import overwrote another.
    QCOMPARE(QDir(there.filePath("profiles")).entryList(QDir::Files).size(),
             store.profiles().size());
}

void tst_Profiles::usersOwnReplacesShipped()
{
    QTemporaryDir dir;
    QByteArray mine = valid("mp4");
    // replace edits mine in place, so the file holds the renamed mp4 profile under the shipped id.
    write(dir.filePath("mp4.json"), mine.replace("Mine", "My MP4"));
    const ProfileStore store = ProfileStore::load(shipped, dir.path());
    // find returns the user's version for an id that is also shipped.
    QCOMPARE(store.find("mp4")->nameEn, "My MP4");
    // The id appears once, so the user's mp4 replaces the shipped one rather than being listed
    // beside it.
    QCOMPARE(std::count_if(store.profiles().cbegin(), store.profiles().cend(),
                           [](const Profile &p) { return p.id == "mp4"; }),
             1);
}

void tst_Profiles::commandLines_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("arguments"); // between the input and the output
    QTest::addColumn<QString>("extension");

    // Fits a landscape source within 1920x1080 and a portrait one within 1080x1920, never
    // enlarging it, keeping its aspect and rounding both sides to even numbers. phone and tv share
    // it.
    const QString box = "-vf scale=w='if(gte(iw,ih),min(iw,1920),min(iw,1080))'"
                        ":h='if(gte(iw,ih),min(ih,1080),min(ih,1920))'"
                        ":force_original_aspect_ratio=decrease:force_divisible_by=2";
    QTest::newRow("mp4") << "mp4"
                         << ""
                         << "-c:v libx264 -preset veryfast -crf 21 -profile:v high -pix_fmt "
                            "yuv420p -c:a aac -b:a 160k -ac 2 -movflags +faststart"
                         << ".mp4";
    QTest::newRow("mp4, best") << "mp4"
                               << "best"
                               << "-c:v libx264 -preset veryfast -crf 15 -profile:v high -pix_fmt "
                                  "yuv420p -c:a aac -b:a 160k -ac 2 -movflags +faststart"
                               << ".mp4";
    // The "small" step gives crf 28 for this profile.
    QTest::newRow("mp4-hevc") << "mp4-hevc"
                              << "small"
                              << "-c:v libx265 -preset veryfast -crf 28 -pix_fmt yuv420p -tag:v "
                                 "hvc1 -c:a aac -b:a 160k -ac 2 -movflags +faststart"
                              << ".mp4";
    QTest::newRow("webm") << "webm"
                          << ""
                          << "-c:v libsvtav1 -preset 10 -crf 30 -c:a libopus -b:a 128k -ac 2"
                          << ".webm";
    QTest::newRow("webm-vp9") << "webm-vp9"
                              << ""
                              << "-c:v libvpx-vp9 -row-mt 1 -deadline good -cpu-used 5 -crf 31 "
                                 "-c:a libopus -b:a 128k -ac 2"
                              << ".webm";
    QTest::newRow("mkv") << "mkv"
                         << ""
                         << "-c:v libx265 -preset veryfast -crf 23 -c:a libopus -b:a 128k"
                         << ".mkv";
    // Copy profiles re-encode nothing, so no quality or size arguments appear.
    QTest::newRow("copy-mp4") << "copy-mp4"
                              << ""
                              << "-c:v copy -c:a copy -movflags +faststart"
                              << ".mp4";
    // Audio-only profiles drop the video stream with -vn.
    QTest::newRow("flac") << "flac"
                          << ""
                          << "-vn -c:a flac"
                          << ".flac";
    QTest::newRow("opus") << "opus"
                          << ""
                          << "-vn -c:a libopus -b:a 128k -ac 2"
                          << ".opus";
    QTest::newRow("phone") << "phone"
                           << ""
                           << "-c:v libx264 -preset veryfast -crf 21 -profile:v high -pix_fmt "
                              "yuv420p "
            + box + " -fpsmax 60 -c:a aac -b:a 160k -ac 2 -movflags +faststart"
                           << ".mp4";
    // tv adds a level, a 30 fps cap and a rate limit to the phone-style arguments.
    QTest::newRow("tv") << "tv"
                        << ""
                        << "-c:v libx264 -preset veryfast -crf 21 -profile:v high -level:v 4.1 "
                           "-pix_fmt yuv420p "
            + box
            + " -fpsmax 30 -maxrate 40000k -bufsize 80000k -c:a aac -b:a 192k -ac 2 -movflags "
              "+faststart"
                        << ".mp4";
}

void tst_Profiles::commandLines()
{
    QFETCH(QString, id);
    QFETCH(QString, quality);
    QFETCH(QString, arguments);
    QFETCH(QString, extension);
    // An unknown id yields an empty optional, which fails the next check.
    const std::optional<Profile> profile = ProfileStore::load(shipped, shipped).find(id);
    QVERIFY(profile);
    const ConversionSettings settings = withProfile(*profile, quality);
    // A profile runs in a single stage, so the stage-two command is empty.
    QCOMPARE(StageCount(settings), 1);
    QVERIFY(BuildStageTwoCommand(settings, "/in/clip.mov", QTime(9, 5, 30),
                                 Layout::posix("/opt/v", "/tmp/w"))
                .isEmpty());

    // One run of the FFmpeg-syntax adapter, from the source to the final file.
    const EncoderCommand posix = commandOf(settings, Layout::posix("/opt/v", "/tmp/w"));
    // Tool, quoted input, -y, the profile's arguments, then the quoted output made from the
    // source's base name, the time and the extension. For mp4 this ends in "/out/clip-9530.mp4".
    QCOMPARE(posix.toText(),
             "/opt/v/data/coder -i \"/in/clip.mov\" -y " + arguments + " \"/out/clip-9530"
                 + extension + "\"");
    // For a profile the one-pass builder gives the same command as stage one.
    QCOMPARE(posix,
             BuildOnePassCommand(settings, "/in/clip.mov", QTime(9, 5, 30),
                                 Layout::posix("/opt/v", "/tmp/w")));
    QCOMPARE(EncoderProcessName(settings, 1, Layout::windows("D:\\conv")), "coder.exe");
    ConversionSettings windows = settings;
    windows.outputFolder = "E:\\out\\";
    // On Windows the tool keeps backslashes and gets .exe, and the output folder is taken as
    // given.
    QCOMPARE(BuildStageOneCommand(windows, "E:\\in\\clip.mov", QTime(9, 5, 30),
                                  Layout::windows("D:\\conv"))
                 .toText(),
             "D:\\conv\\data\\coder.exe -i \"E:\\in\\clip.mov\" -y " + arguments
                 + " \"E:\\out\\clip-9530" + extension + "\"");

    // Choosing one of the nine again leaves the profile.
    ConversionSettings nine = settings;
    // selectFormat clears the profile, and the extension then follows the chosen format.
    nine.selectFormat(OutputFormat::Mp3);
    QVERIFY(!nine.profile);
    QCOMPARE(OutputExtension(nine), ".mp3");
}

// The expected count is the smallest of processors, files and MaxProfileJobs, but at least 1: 8
// cores with 3 files give 3.
void tst_Profiles::jobCount_data()
{
    QTest::addColumn<int>("processors");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("jobs");
    QTest::newRow("one file") << 8 << 1 << 1;
    QTest::newRow("two cores, many files") << 2 << 10 << 2;
    QTest::newRow("fewer files than cores") << 8 << 3 << 3;
    QTest::newRow("many cores") << 32 << 100 << MaxProfileJobs;
    // With no files the count is still 1, never 0.
    QTest::newRow("no files yet") << 4 << 0 << 1;
}

void tst_Profiles::jobCount()
{
    QFETCH(int, processors);
    QFETCH(int, files);
    QFETCH(int, jobs);
    QCOMPARE(ProfileJobCount(processors, files), jobs);
}

QTEST_GUILESS_MAIN(tst_Profiles)
#include "tst_profiles.moc"

void tst_Profiles::boxesAdjustTheProfile_data()
{
    // A shipped profile, what the window's boxes (or --size, --abitrate, --channels) give, the
    // boxes it uses; the limit, audio bitrate and channels it then has.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("frameSize");
    QTest::addColumn<QString>("audioBitrate");
    QTest::addColumn<int>("channelIndex");
    QTest::addColumn<int>("used");
    QTest::addColumn<QString>("maxSize");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("channels");

    // used is a bit set of ParameterBox flags: the video boxes are frame size and quality, and the
    // sound boxes are audio bitrate and channels.
    const int video = int(ParameterBox::FrameSize | ParameterBox::Quality);
    const int sound = int(ParameterBox::AudioBitrate | ParameterBox::Channels);
    QTest::newRow("mp4, boxes as shown")
        << "mp4" << OriginalSizeText() << "160" << 1 << (video | sound) << "0x0" << 160 << 2;
    QTest::newRow("mp4, all changed") << "mp4"
                                      << "1280x720"
                                      << "96" << 0 << (video | sound) << "1280x720" << 96 << 1;
    // phone's own frame limit is lifted by the original-size text, while an empty bitrate and
    // index -1 keep the profile's 160 and 2.
    QTest::newRow("phone, limit lifted")
        << "phone" << OriginalSizeText() << "" << -1 << (video | sound) << "0x0" << 160 << 2;
    // Unparsable texts and index -1 leave every value as the profile has it.
    QTest::newRow("mp4, no values: the profile's own")
        << "mp4"
        << "big"
        << "loud" << -1 << (video | sound) << "0x0" << 160 << 2;
    // A zero side, 1000 and index 5 are all out of range and ignored, so the profile's values
    // stay.
    QTest::newRow("mp4, out of range") << "mp4"
                                       << "1280x0"
                                       << "1000" << 5 << (video | sound) << "0x0" << 160 << 2;
    // flac uses only the channel box, so the size and bitrate texts change nothing: the bitrate
    // stays 0 and index 0 gives 1 channel.
    QTest::newRow("flac: channels only")
        << "flac"
        << "640x360"
        << "320" << 0 << int(ParameterBox::Channels) << "0x0" << 0 << 1;
    // copy-mkv uses no box, so every value stays as it is, including audio fields of 0.
    QTest::newRow("copy-mkv: nothing") << "copy-mkv"
                                       << "640x360"
                                       << "96" << 0 << 0 << "0x0" << 0 << 0;
}

void tst_Profiles::boxesAdjustTheProfile()
{
    QFETCH(QString, id);
    QFETCH(QString, frameSize);
    QFETCH(QString, audioBitrate);
    QFETCH(int, channelIndex);
    QFETCH(int, used);
    QFETCH(QString, maxSize);
    QFETCH(int, bitrate);
    QFETCH(int, channels);

    ProfileRefusal refusal;
    // Loads one file directly, without a store; on failure refusal holds the reason printed by the
    // check.
    const std::optional<Profile> profile = LoadProfileFile(shipped + "/" + id + ".json", &refusal);
    QVERIFY2(profile, qPrintable(refusal.text()));
    QCOMPARE(int(UsedBoxes(*profile)), used);
    // What the boxes show of a profile gives it back unchanged.
    QCOMPARE(WithBoxValues(*profile, BoxValuesOf(*profile, {})), *profile);

    // The fourth box value is left default-constructed.
    const Profile adjusted = WithBoxValues(*profile, {frameSize, audioBitrate, channelIndex, {}});
    // A profile without video is reported as 0x0, the same text as an unlimited size.
    const QString size = adjusted.video
        ? QStringLiteral("%1x%2").arg(adjusted.video->maxWidth).arg(adjusted.video->maxHeight)
        : QStringLiteral("0x0");
    QCOMPARE(size, maxSize);
    QCOMPARE(adjusted.audio.bitrate, bitrate);
    QCOMPARE(adjusted.audio.channels, channels);
}
