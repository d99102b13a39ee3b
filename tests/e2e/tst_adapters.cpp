#include "convert/commandbuilder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The adapters in data/ run for real over FFmpeg, on clips generated here, with the exact
// commands the builders produce.

Q_DECLARE_METATYPE(OutputFormat)

namespace {

const double clipSeconds = 3.0;

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

bool ffmpegMake(const QStringList &inputs, const QString &output, const QStringList &extra = {})
{
    QStringList args{"-nostdin", "-loglevel", "error", "-y"};
    args << inputs << extra << "-c:v" << "flv1" << "-c:a" << "libmp3lame" << "-ac" << "2" << output;
    return run("ffmpeg", args).exitCode == 0;
}

QStringList lavfiClip(const QString &size, double seconds, bool audio)
{
    QStringList inputs{"-f", "lavfi", "-i",
                       QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size).arg(seconds)};
    if (audio)
        inputs << "-f" << "lavfi" << "-i"
               << QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds);
    return inputs;
}

QJsonObject probe(const QString &path)
{
    const Run r = run("ffprobe", {"-v", "error", "-of", "json", "-show_format", "-show_streams",
                                  path});
    return QJsonDocument::fromJson(r.out).object();
}

QJsonObject streamOf(const QJsonObject &info, const QString &type)
{
    for (const QJsonValue &stream : info.value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    return {};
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

} // namespace

class tst_Adapters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void formats_data();
    void formats();
    void progress();
    void errors_data();
    void errors();
    void awkwardNames();
    void stopping();

private:
    // Runs the one or two stages the builders make for the format; the final output path.
    QString convert(OutputFormat format, const QString &input, const QString &frameSize = {});

    QTemporaryDir m_dir;
    QString m_clip, m_awkward, m_silent, m_corrupt;
    QString m_out;
    Layout m_layout;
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
    // A real FLV header followed by garbage.
    QFile corrupt(m_corrupt);
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    corrupt.write(QByteArray("FLV\x01\x05\x00\x00\x00\x09", 9) + QByteArray(4096, '\x7f'));
    corrupt.close();
    QVERIFY(QDir().mkpath(m_dir.filePath("work")));
    m_layout = Layout::posix(VELKARIN_BUILD_DIR, m_dir.filePath("work"));
}

void tst_Adapters::init()
{
    m_out = m_dir.filePath(QStringLiteral("out-%1/").arg(QTest::currentDataTag()));
    QDir(m_out).removeRecursively();
    QVERIFY(QDir().mkpath(m_out));
}

QString tst_Adapters::convert(OutputFormat format, const QString &input, const QString &frameSize)
{
    ConversionSettings settings;
    settings.selectFormat(format);
    settings.outputFolder = m_out;
    if (!frameSize.isEmpty())
        settings.frameSize = frameSize;
    const QTime clock(10, 20, 30);
    const Command one = BuildStageOneCommand(settings, input, clock, m_layout);
    const Run first = run(one.program, one.arguments);
    if (first.exitCode != 0) {
        qWarning().noquote() << one.toText() << "\n" << first.err;
        return {};
    }
    const Command two = BuildStageTwoCommand(settings, input, clock, m_layout);
    if (two.isEmpty())
        return one.outputPath;
    const Run second = run(two.program, two.arguments);
    if (second.exitCode != 0) {
        qWarning().noquote() << two.toText() << "\n" << second.err << second.out.right(800);
        return {};
    }
    return two.outputPath;
}

void tst_Adapters::formats_data()
{
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<QString>("source"); // clip, awkward or silent
    QTest::addColumn<QString>("frameSize"); // empty: the format's preset
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("videoCodec"); // empty: no video stream
    QTest::addColumn<QString>("audioCodec"); // empty: no audio stream
    QTest::addColumn<QSize>("size");         // invalid: not checked
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");

    const QString iso = "mov,mp4,m4a,3gp,3g2,mj2";
    using F = OutputFormat;
    // clang-format off
    QTest::newRow("rmvb")       << F::Rmvb << "clip" << "" << "rm" << "rv10" << "ac3" << QSize() << 44100 << 2;
    QTest::newRow("rmvb-sized") << F::Rmvb << "clip" << "176x144" << "rm" << "rv10" << "ac3" << QSize(176, 144) << 44100 << 2;
    QTest::newRow("rm")         << F::Rm << "clip" << "" << "rm" << "rv10" << "ac3" << QSize(320, 240) << 44100 << 2;
    QTest::newRow("mpg")        << F::Mpg << "clip" << "" << "mpeg" << "mpeg1video" << "mp2" << QSize(320, 240) << 44100 << 2;
    QTest::newRow("avi")        << F::Avi << "clip" << "" << "avi" << "mpeg1video" << "mp2" << QSize(320, 240) << 44100 << 2;
    QTest::newRow("mp4hd")      << F::Mp4Hd << "clip" << "" << "avi" << "mpeg4" << "mp3" << QSize(320, 240) << 44100 << 2;
    QTest::newRow("mov")        << F::Mov << "clip" << "" << iso << "h264" << "aac" << QSize(320, 240) << 48000 << 2;
    QTest::newRow("mp4phone")   << F::Mp4Phone << "clip" << "" << iso << "mpeg4" << "amr_nb" << QSize(320, 240) << 8000 << 1;
    QTest::newRow("3gp")        << F::Phone3gp << "clip" << "" << iso << "mpeg4" << "amr_nb" << QSize(320, 240) << 8000 << 1;
    QTest::newRow("mp3")        << F::Mp3 << "clip" << "" << "mp3" << "" << "mp3" << QSize() << 48000 << 2;
    // A size no encoder likes as it stands: rv10 wants multiples of 16, H.264 even sides.
    QTest::newRow("awkward-rmvb") << F::Rmvb << "awkward" << "" << "rm" << "rv10" << "ac3" << QSize(720, 416) << 44100 << 2;
    QTest::newRow("awkward-rm-sized") << F::Rm << "awkward" << "718x404" << "rm" << "rv10" << "ac3" << QSize(720, 400) << 44100 << 2;
    QTest::newRow("awkward-mpg")  << F::Mpg << "awkward" << "" << "mpeg" << "mpeg1video" << "mp2" << QSize(718, 404) << 44100 << 2;
    QTest::newRow("awkward-mov")  << F::Mov << "awkward" << "359x203" << iso << "h264" << "aac" << QSize(360, 204) << 48000 << 2;
    QTest::newRow("awkward-3gp")  << F::Phone3gp << "awkward" << "" << iso << "mpeg4" << "amr_nb" << QSize(320, 240) << 8000 << 1;
    // No audio track: the video alone where the format can hold it.
    QTest::newRow("silent-rmvb")  << F::Rmvb << "silent" << "" << "rm" << "rv10" << "" << QSize(320, 240) << 0 << 0;
    QTest::newRow("silent-avi")   << F::Avi << "silent" << "" << "avi" << "mpeg1video" << "" << QSize(320, 240) << 0 << 0;
    QTest::newRow("silent-mp4hd") << F::Mp4Hd << "silent" << "" << "avi" << "mpeg4" << "" << QSize(320, 240) << 0 << 0;
    QTest::newRow("silent-mp4phone") << F::Mp4Phone << "silent" << "" << iso << "mpeg4" << "" << QSize(320, 240) << 0 << 0;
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
    QFETCH(int, sampleRate);
    QFETCH(int, channels);

    const QString input = source == "awkward" ? m_awkward : source == "silent" ? m_silent : m_clip;
    const QString output = convert(format, input, frameSize);
    QVERIFY(!output.isEmpty());
    QVERIFY(QFileInfo(output).isFile());
    QCOMPARE(entriesOf(m_out), QStringList{QFileInfo(output).fileName()});

    const QJsonObject info = probe(output);
    const QJsonObject fmt = info.value("format").toObject();
    QCOMPARE(fmt.value("format_name").toString(), container);
    QVERIFY2(qAbs(fmt.value("duration").toString().toDouble() - clipSeconds) <= 0.5,
             qPrintable(fmt.value("duration").toString()));

    const QJsonObject video = streamOf(info, "video");
    QCOMPARE(video.value("codec_name").toString(), videoCodec);
    if (size.isValid())
        QCOMPARE(QSize(video.value("width").toInt(), video.value("height").toInt()), size);

    const QJsonObject audio = streamOf(info, "audio");
    QCOMPARE(audio.value("codec_name").toString(), audioCodec);
    if (!audioCodec.isEmpty()) {
        QCOMPARE(audio.value("sample_rate").toString().toInt(), sampleRate);
        QCOMPARE(audio.value("channels").toInt(), channels);
    }
    if (format == OutputFormat::Mp4Phone)
        QVERIFY(fmt.value("tags").toObject().value("major_brand").toString().startsWith("3g"));
}

void tst_Adapters::progress()
{
    ConversionSettings settings;
    settings.selectFormat(OutputFormat::Mp4Hd);
    settings.outputFolder = m_out;
    const Command conv = BuildStageOneCommand(settings, m_awkward, QTime(1, 2, 3), m_layout);
    const Run one = run(conv.program, conv.arguments);
    QCOMPARE(one.exitCode, 0);
    QList<int> percents;
    static const QRegularExpression percent(R"(\((\s?\d{1,2}|100)%\))");
    for (auto it = percent.globalMatch(QString::fromUtf8(one.out)); it.hasNext();)
        percents << it.next().captured(1).trimmed().toInt();
    QVERIFY2(!percents.isEmpty(), one.out.constData());
    QCOMPARE(percents.last(), 100);
    QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
    QVERIFY(one.out.startsWith("Pos:"));

    settings.selectFormat(OutputFormat::Mp3);
    const Command coder = BuildStageOneCommand(settings, m_clip, QTime(1, 2, 3), m_layout);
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
    QTest::addColumn<QString>("ffmpeg");        // VELKARIN_FFMPEG; empty: unset
    QTest::addColumn<QString>("message");       // part of the one stderr line

    const QStringList mp4hd{"-oac", "mp3lame", "-lameopts", "preset=320", "-ovc", "lavc",
                            "-lavcopts", "vcodec=mpeg4:vbitrate=1200", "-of", "avi", "-o", "OUT.mp4"};
    const QString missing = m_dir.filePath("nowhere.flv");
    QTest::newRow("conv-corrupt") << "conv" << (QStringList{m_corrupt} + mp4hd) << "" << "ffmpeg failed";
    QTest::newRow("conv-missing") << "conv" << (QStringList{missing} + mp4hd) << "" << "not found";
    QTest::newRow("conv-unknown") << "conv" << (QStringList{m_clip, "-vf", "scale"} + mp4hd) << "" << "unknown option -vf";
    QTest::newRow("conv-no-ffmpeg") << "conv" << (QStringList{m_clip} + mp4hd) << "/nonexistent/ffmpeg" << "ffmpeg not found";
    QTest::newRow("conv-no-output") << "conv" << QStringList{m_clip, "-of", "avi"} << "" << "no output";
    const QStringList mp3{"-y", "-vn", "-ar", "48000", "-ab", "320k", "-ac", "2", "OUT.mp3"};
    QTest::newRow("coder-corrupt") << "coder" << (QStringList{"-i", m_corrupt} + mp3) << "" << "ffmpeg failed";
    QTest::newRow("coder-missing") << "coder" << (QStringList{"-i", missing} + mp3) << "" << "not found";
    QTest::newRow("coder-unknown") << "coder" << (QStringList{"-i", m_clip, "-filter_complex", "x"} + mp3) << "" << "unknown option -filter_complex";
    QTest::newRow("coder-no-ffmpeg") << "coder" << (QStringList{"-i", m_clip} + mp3) << "/nonexistent/ffmpeg" << "ffmpeg not found";
    QTest::newRow("coder-mp3-of-silence") << "coder" << (QStringList{"-i", m_silent} + mp3) << "" << "no audio";
    QTest::newRow("coder2-missing-value") << "coder2" << QStringList{"-i", m_clip, "OUT.3gp", "-s"} << "" << "needs a value";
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

void tst_Adapters::stopping()
{
    const QString longClip = m_dir.filePath("long.flv");
    QVERIFY(ffmpegMake(lavfiClip("640x360", 60, true), longClip, {"-shortest"}));
    ConversionSettings settings;
    settings.selectFormat(OutputFormat::Mpg);
    settings.outputFolder = m_out;
    const Command command = BuildStageOneCommand(settings, longClip, QTime(1, 2, 3), m_layout);

    QProcess process;
    process.start(command.program, command.arguments);
    QVERIFY(process.waitForStarted());
    // Stop once the work is under way and a partial file exists.
    QByteArray seen;
    QTRY_VERIFY_WITH_TIMEOUT((seen += process.readAllStandardOutput()).contains("Pos:")
                                 || process.state() == QProcess::NotRunning,
                             30000);
    QCOMPARE(process.state(), QProcess::Running);
    QCOMPARE(entriesOf(m_out).size(), 1);
    process.terminate();
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 0);
    QVERIFY(process.readAllStandardError().contains("stopped"));
    QCOMPARE(entriesOf(m_out), QStringList());
}

QTEST_GUILESS_MAIN(tst_Adapters)
#include "tst_adapters.moc"
