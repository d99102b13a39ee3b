/*
 * Encodes generated sources with velkarin --batch under a size limit or a loudness target, then
 * measures the files made with ffprobe and ffmpeg. initTestCase writes a 30-second 1080p clip and
 * two 20-second WAV files, a quiet speech-like noise and a loud music mix. batch runs the program
 * on one of them into a fresh output folder and returns the process result and the single file
 * made. The size cases check bytes, duration and JSON progress, and the loudness cases check
 * integrated loudness, true peak and sample rate. The last tests check the dry-run plan and
 * refusals with status 2.
 */
#include "../childrun.h"
#include "../footage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Outputs fitted to their destination through velkarin --batch, the coder adapter and FFmpeg: a
// size limit on 1080p footage, a loudness on speech and music, each checked on the file itself.
class tst_DestinationFit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sizeLimit_data();
    void sizeLimit();
    void limitTheSoundAloneExceeds();
    void loudness_data();
    void loudness();
    void dryRunShowsThePasses();
    void refusedWhereNothingIsEncoded_data();
    void refusedWhereNothingIsEncoded();

private:
    ::Run batch(const QStringList &options, const QString &source, QString *output);

    // Holds the generated sources, the shared work folder and every output folder; m_runs numbers
    // the output folders, out1, out2 and so on, so no two runs share one.
    QTemporaryDir m_dir;
    int m_runs = 0;
};

namespace {

// What ebur128 measures of a file: integrated loudness (LUFS) and true peak (dBTP).
struct Loudness {
    // Loudness integrated over the whole file, in LUFS.
    double integrated = 0;
    // Read from the summary's Peak line, which ebur128 prints in dBFS units; with peak=true it is
    // the true peak.
    double truePeak = 0;
};

// Runs ffmpeg with ebur128=peak=true on the first audio stream and discards the decoded output
// with "-f null -". The filter writes its measurements to stderr, which is parsed here. Returns
// nullopt if ffmpeg fails or no summary or value is found.
std::optional<Loudness> measure(const QString &path)
{
    const ::Run r = run("ffmpeg",
                        {"-nostdin", "-hide_banner", "-nostats", "-i", path, "-map", "0:a:0", "-af",
                         "ebur128=peak=true", "-f", "null", "-"});
    const QString text = QString::fromUtf8(r.err);
    // The filter logs running values before the summary; starting both matches at the last
    // "Summary:" makes them read the final figures rather than an earlier line.
    const qsizetype summary = text.lastIndexOf("Summary:");
    if (r.exitCode != 0 || summary < 0)
        return std::nullopt;
    static const QRegularExpression integrated(R"(I:\s+(-?[\d.]+) LUFS)");
    // Accepts "-inf" as well, the value printed for a file without sound.
    static const QRegularExpression peak(R"(Peak:\s+(-?[\d.]+|-inf) dBFS)");
    const QRegularExpressionMatch i = integrated.match(text, summary);
    const QRegularExpressionMatch p = peak.match(text, summary);
    if (!i.hasMatch() || !p.hasMatch())
        return std::nullopt;
    return Loudness{i.captured(1).toDouble(), p.captured(1).toDouble()};
}

// Asks ffprobe for the first audio stream's sample_rate as a bare CSV value; a missing stream or a
// failed run leaves the text empty, toInt gives 0, and no expected rate matches it.
int sampleRateOf(const QString &path)
{
    const ::Run r = run("ffprobe",
                        {"-v", "error", "-select_streams", "a:0", "-show_entries",
                         "stream=sample_rate", "-of", "csv=p=0", path});
    return r.out.trimmed().toInt();
}

// The whole percentages of the JSON progress lines, in order.
QList<int> percents(const QByteArray &jsonLines)
{
    QList<int> found;
    for (const QByteArray &line : jsonLines.split('\n')) {
        // Blank lines and non-JSON lines give an empty object, whose empty state skips them; a
        // converting event without a percent is recorded as -1.
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value("state").toString() == QLatin1String("converting"))
            found << event.value("percent").toInt(-1);
    }
    return found;
}

} // namespace

void tst_DestinationFit::initTestCase()
{
    // Without the built adapters there is nothing to run, so every test of the file is skipped
    // rather than failed.
    if (!QFile::exists(VELKARIN_BUILD_DIR "/data/coder"))
        QSKIP("the adapters are not built");
    // The clip lasts 30 seconds; sizeLimit and limitTheSoundAloneExceeds compare durations and the
    // sound's size against that.
    QVERIFY(MakeFullHdFootageClip(m_dir.filePath("footage.mkv"), 30));
    // Speech: a voice's band of noise in syllables and pauses, quiet (about -35 LUFS).
    QVERIFY(ffmpeg({"-f", "lavfi", "-i",
                    "anoisesrc=color=pink:sample_rate=44100:amplitude=0.5,"
                    "bandpass=frequency=900:width_type=o:width=2,"
                    "volume='0.08*gt(sin(2*PI*3*t)+0.4*sin(2*PI*0.7*t),0)':eval=frame",
                    "-t", "20", "-c:a", "pcm_s16le", m_dir.filePath("speech.wav")}));
    // Music: chords over a beat, mastered loud (about -9 LUFS, peaks at full scale).
    QVERIFY(ffmpeg({"-f", "lavfi", "-i",
                    "aevalsrc='0.3*sin(2*PI*220*t)+0.25*sin(2*PI*277*t)+0.25*sin(2*PI*330*t)"
                    "+0.5*sin(2*PI*55*t)*exp(-8*mod(t,0.5))':s=48000:c=stereo",
                    "-f", "lavfi", "-i", "anoisesrc=color=white:sample_rate=48000:amplitude=0.3",
                    "-filter_complex",
                    "[1]highpass=f=5000,volume='exp(-30*mod(t,0.25))':eval=frame,"
                    "aformat=channel_layouts=stereo[h];[0][h]amix=inputs=2:normalize=0,"
                    "acompressor=threshold=0.1:ratio=8:makeup=4,alimiter=limit=0.99",
                    "-t", "20", "-c:a", "pcm_s16le", m_dir.filePath("music.wav")}));
}

::Run tst_DestinationFit::batch(const QStringList &options, const QString &source, QString *output)
{
    // The pre-increment makes the first call write to out1; the folder is left for the program to
    // create.
    const QString out = m_dir.filePath(QStringLiteral("out%1").arg(++m_runs));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELKARIN_WORK_DIR", m_dir.filePath("work"));
    const ::Run r = run(
        VELKARIN_BUILD_DIR "/velkarin",
        QStringList{"--home", VELKARIN_BUILD_DIR, "--batch", "--progress", "json", "--output", out}
            + options + QStringList{m_dir.filePath(source)},
        env, 1500000);
    // output is set only when exactly one file was made and is empty otherwise, which the callers
    // treat as a failure.
    const QStringList files = QDir(out).entryList(QDir::Files);
    if (output)
        *output = files.size() == 1 ? QDir(out).filePath(files.first()) : QString();
    return r;
}

void tst_DestinationFit::sizeLimit_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<qint64>("bytes");

    QTest::newRow("mp4 2 MB") << "mp4"
                              << "2M" << qint64(2000000);
    QTest::newRow("mp4 5 MB") << "mp4"
                              << "5M" << qint64(5000000);
    QTest::newRow("webm 2 MB") << "webm"
                               << "2M" << qint64(2000000);
    QTest::newRow("webm 5 MB") << "webm"
                               << "5M" << qint64(5000000);
}

void tst_DestinationFit::sizeLimit()
{
    QFETCH(QString, profile);
    QFETCH(QString, limit);
    QFETCH(qint64, bytes);

    QString output;
    // The limits are decimal: "2M" is checked against 2000000 bytes.
    const ::Run r = batch({"--format", profile, "--target-size", limit}, "footage.mkv", &output);
    QVERIFY2(r.exitCode == 0 && !output.isEmpty(), r.err.constData());
    const qint64 size = QFileInfo(output).size();
    QVERIFY2(size <= bytes, qPrintable(QString::number(size)));
    // Footage full of detail fills what the limit leaves.
    QVERIFY2(size >= bytes * 85 / 100, qPrintable(QString::number(size)));
    QVERIFY(qAbs(DurationOf(output) - 30) < 0.5);
    // One progress over both passes: from the start to 100, never back.
    const QList<int> shown = percents(r.out);
    // The progress must start at 0, show more than ten steps and never go down; is_sorted allows
    // repeated values.
    QVERIFY(shown.size() > 10);
    QCOMPARE(shown.first(), 0);
    QVERIFY(std::is_sorted(shown.begin(), shown.end()));
    QVERIFY2(r.out.contains("\"state\":\"converted\""), r.out.constData());
}

void tst_DestinationFit::limitTheSoundAloneExceeds()
{
    // 30 s of 160 kbit/s AAC take 600 kB.
    const ::Run r = batch({"--format", "mp4", "--target-size", "500K"}, "footage.mkv", nullptr);
    // Status 1 is a failed run, unlike the status 2 of the refusals below.
    QCOMPARE(r.exitCode, 1);
    // The container lasts a little longer than 30 s (the sound's encoder padding).
    QVERIFY2(r.err.contains("the limit of 500.0 kB leaves nothing for the picture: the sound alone "
                            "takes 600."),
             r.err.constData());
    // The end of the message is checked on its own, so the decimals of the sound's size are never
    // pinned.
    QVERIFY2(r.err.contains("kB (30.0 s at 160 kbit/s)"), r.err.constData());
    // Refused before any encode.
    QVERIFY2(!r.err.contains("pass"), r.err.constData());
}

void tst_DestinationFit::loudness_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<double>("target");
    QTest::addColumn<int>("sampleRate");

    // The sources keep their rate: the speech was written at 44100 Hz, the music at 48000 Hz.
    QTest::newRow("quiet speech to TV") << "speech.wav"
                                        << "m4a" << -23.0 << 44100;
    QTest::newRow("quiet speech to streaming") << "speech.wav"
                                               << "m4a" << -14.0 << 44100;
    QTest::newRow("loud music to TV") << "music.wav"
                                      << "m4a" << -23.0 << 48000;
    QTest::newRow("loud music to streaming") << "music.wav"
                                             << "opus" << -14.0 << 48000;
}

void tst_DestinationFit::loudness()
{
    QFETCH(QString, source);
    QFETCH(QString, profile);
    QFETCH(double, target);
    QFETCH(int, sampleRate);

    QString output;
    const ::Run r
        = batch({"--format", profile, "--loudness", QString::number(target)}, source, &output);
    QVERIFY2(r.exitCode == 0 && !output.isEmpty(), r.err.constData());
    const std::optional<Loudness> after = measure(output);
    QVERIFY(after);
    // Within 1 LU of the target, with the true peak at or below -1 dBTP.
    QVERIFY2(qAbs(after->integrated - target) <= 1.0,
             qPrintable(QString::number(after->integrated)));
    QVERIFY2(after->truePeak <= -1.0, qPrintable(QString::number(after->truePeak)));
    QCOMPARE(sampleRateOf(output), sampleRate);
    const QList<int> shown = percents(r.out);
    // Only the order of the progress values is checked here, not its start or its number of steps.
    QVERIFY(std::is_sorted(shown.begin(), shown.end()));
}

void tst_DestinationFit::dryRunShowsThePasses()
{
    const ::Run r
        = run(VELKARIN_BUILD_DIR "/velkarin",
              {"--home", VELKARIN_BUILD_DIR, "--dry-run", "--format", "mp4", "--target-size",
               "25MiB", "--loudness", "-16", m_dir.filePath("footage.mkv")});
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    // The command itself, then three lines starting with "#": the loudness measurement and the two
    // passes.
    QCOMPARE(lines.size(), 4);
    // The size passed to the adapter is in bytes: 25MiB is 25 × 1024 × 1024 = 26214400.
    QVERIFY2(lines[0].contains(" -target-size 26214400 -loudness -16 "), lines[0].constData());
    QVERIFY(lines[1].startsWith("#") && lines[1].contains("loudness"));
    QVERIFY(lines[2].startsWith("#") && lines[2].contains("pass 1 of 2"));
    QVERIFY(lines[3].startsWith("#") && lines[3].contains("pass 2 of 2"));
}

void tst_DestinationFit::refusedWhereNothingIsEncoded_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("why");

    QTest::newRow("a format of the nine")
        << QStringList{"--format", "mp4hd", "--loudness", "-23"} << "nine";
    QTest::newRow("sound only") << QStringList{"--format", "m4a", "--target-size", "5M"} << "m4a";
    QTest::newRow("a copy") << QStringList{"--format", "copy-mkv", "--target-size", "5M"}
                            << "copy-mkv";
    QTest::newRow("not a size") << QStringList{"--format", "mp4", "--target-size", "5X"}
                                << "--target-size";
    QTest::newRow("not a loudness")
        << QStringList{"--format", "mp4", "--loudness", "+3"} << "--loudness";
}

// Every row has to be refused as a usage error with status 2, naming the option or the format in
// why, and no file may be written.
void tst_DestinationFit::refusedWhereNothingIsEncoded()
{
    QFETCH(QStringList, options);
    QFETCH(QString, why);

    QString output;
    const ::Run r = batch(options, "speech.wav", &output);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(why.toUtf8()), r.err.constData());
    QVERIFY(output.isEmpty());
}

QTEST_GUILESS_MAIN(tst_DestinationFit)
#include "tst_destinationfit.moc"
