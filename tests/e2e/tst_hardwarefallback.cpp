#include "../childrun.h"
#include "../footage.h"
#include "convert/batchengine.h"
#include "filelist/filelist.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The coder adapter on a graphics card, played by a stand-in FFmpeg (this machine has none): a
// card that encodes, one that fails in the middle of a file, which costs the file its speed and
// not its output; the batch then reports which encoder made each output, and holds no more of
// the card's sessions at once than the card allows.
class tst_HardwareFallback : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void coderOnTheCard_data();
    void coderOnTheCard();
    void batchReportsTheEncoderAndCapsTheSessions();

private:
    QString standIn(const QString &name);
    QTemporaryDir m_dir;
    QString m_clip;
};

namespace {

// The card's run made by libx264: the device and the upload dropped, the card's encoder swapped.
const QByteArray cardWorks = R"(args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -vaapi_device|-rc_mode) shift 2; continue;;
    h264_vaapi) args+=(libx264); shift; continue;;
    *,hwupload) args+=("${1%,hwupload}"); shift; continue;;
  esac
  args+=("$1"); shift
done
exec ffmpeg "${args[@]}")";

// The card stops after a few frames, as a driver fault or a full session table does.
const QByteArray cardFailsMidFile = R"(case " $* " in *" h264_vaapi "*)
  echo "frame=   12 fps=0.0 q=-0.0 size=       0kB time=00:00:00.48 bitrate=N/A speed=0.9x" >&2
  echo "[h264_vaapi @ 0x5581] Failed to end picture encode issue: 23 (internal encoding error)." >&2
  exit 1;;
esac
exec ffmpeg "$@")";

const QStringList mp4Options{"-c:v",       "libx264", "-preset",  "veryfast", "-crf", "21",
                             "-profile:v", "high",    "-pix_fmt", "yuv420p",  "-c:a", "aac",
                             "-b:a",       "160k",    "-ac",      "2"};

QString videoCodecOf(const QString &path)
{
    const ::Run r = run("ffprobe",
                        {"-v", "error", "-select_streams", "v", "-show_entries",
                         "stream=codec_name", "-of", "csv=p=0", path});
    return QString::fromUtf8(r.out).trimmed();
}

} // namespace

QString tst_HardwareFallback::standIn(const QString &name)
{
    const QString path = m_dir.filePath(name);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/bash\n" + (name == "works" ? cardWorks : cardFailsMidFile) + "\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    return path;
}

void tst_HardwareFallback::initTestCase()
{
    m_clip = m_dir.filePath("street.flv");
    QVERIFY(MakeFootageClip(m_clip, 2));
}

void tst_HardwareFallback::coderOnTheCard_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("encoders"); // the encoder lines, in order
    QTest::addColumn<bool>("fellBack");
    QTest::newRow("the card encodes") << "works" << QStringList{"h264_vaapi"} << false;
    QTest::newRow("the card fails mid-file")
        << "fails" << QStringList{"h264_vaapi", "libx264"} << true;
}

void tst_HardwareFallback::coderOnTheCard()
{
    QFETCH(QString, card);
    QFETCH(QStringList, encoders);
    QFETCH(bool, fellBack);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VELKARIN_FFMPEG", standIn(card));
    const QString output = m_dir.filePath(card + ".mp4");
    const ::Run r = run(VELKARIN_BUILD_DIR "/data/coder",
                        QStringList{"-i", m_clip, "-y"} + mp4Options
                            + QStringList{"-hw", "vaapi:/dev/dri/renderD128", output},
                        environment);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QStringList said;
    for (const QByteArray &line : r.out.split('\n'))
        if (line.startsWith("coder: encoder: "))
            said << QString::fromUtf8(line.mid(16));
    QCOMPARE(said, encoders);
    const QRegularExpression note("coder: warning: h264_vaapi failed \\(.*internal encoding "
                                  "error.*\\); converting again with libx264");
    QCOMPARE(note.match(QString::fromUtf8(r.err)).hasMatch(), fellBack);
    QCOMPARE(videoCodecOf(output), "h264");
    QVERIFY(qAbs(DurationOf(output) - 2.0) < 0.2);
}

void tst_HardwareFallback::batchReportsTheEncoderAndCapsTheSessions()
{
    qputenv("VELKARIN_FFMPEG", standIn("fails").toUtf8());
    QTemporaryDir home;
    QFile file(VELKARIN_SOURCE_DIR "/resources/profiles/mp4.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    ConversionSettings settings;
    settings.selectProfile(*ParseProfile(file.readAll()).profile);
    settings.hardware = "nvenc"; // three sessions at most
    settings.outputFolder = home.filePath("out");
    FileList queue;
    QStringList inputs;
    for (int i = 1; i <= 5; ++i) {
        inputs << home.filePath(QString("clip%1.flv").arg(i));
        QVERIFY(QFile::link(m_clip, inputs.last()));
    }
    queue.AddPaths(inputs);
    BatchEngine engine(queue);
    Layout layout = Layout::posix(VELKARIN_BUILD_DIR, home.filePath("work"));
    QDir().mkpath(layout.workFolder);
    engine.setLayout(layout);
    engine.setSettings(settings);
    engine.setJobCount(4);

    int onCard = 0;
    int mostOnCard = 0;
    QHash<QString, bool> onCardByInput;
    connect(&engine, &BatchEngine::stageStarted, this,
            [&](const QueueRow &row, int, const EncoderCommand &command) {
                onCardByInput.insert(row.path, command.arguments.contains("-hw"));
                if (onCardByInput.value(row.path))
                    mostOnCard = qMax(mostOnCard, ++onCard);
            });
    connect(&engine, &BatchEngine::fileFinished, this, [&](const QueueRow &row) {
        if (onCardByInput.value(row.path))
            --onCard;
    });
    QHash<QString, OutputFacts> facts;
    connect(&engine, &BatchEngine::outputDescribed, this,
            [&](const QueueRow &row, const OutputFacts &f) { facts.insert(row.path, f); });
    QSignalSpy finished(&engine, &BatchEngine::finished);
    QVERIFY(engine.Start());
    QVERIFY(finished.wait(240000));
    qunsetenv("VELKARIN_FFMPEG");
    QVERIFY(finished.at(0).at(0).value<QList<FailedFile>>().isEmpty());
    QCOMPARE(mostOnCard, 3);
    QVERIFY(onCardByInput.values().contains(false)); // the fourth job ran in software
    // This machine's FFmpeg has no NVENC: each file sent to the card was made again in software,
    // and the report says so.
    QCOMPARE(facts.size(), 5);
    for (const QString &input : inputs) {
        const OutputFacts expected{"libx264", onCardByInput.value(input) ? "h264_nvenc" : "",
                                   std::nullopt};
        QCOMPARE(facts.value(input), expected);
    }
}

QTEST_GUILESS_MAIN(tst_HardwareFallback)
#include "tst_hardwarefallback.moc"
