/*
 * Tests how ChooseHardware turns a request of auto, off or a named kind into settings.hardware or
 * a refusal, using a HardwareProbe aimed at a shell script named ffmpeg and at a temporary device
 * folder. Each choice row creates empty files as device nodes, writes a script that ends as the
 * row says, loads a shipped profile, and checks both the hardware string and the refusal. Another
 * slot counts the script's runs across repeated probes of one object. The last slot uses the
 * ffmpeg found on PATH and the machine's own devices.
 */
#include "app/hardwarechoice.h"
#include "convert/hardwareprobe.h"
#include "convert/profile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The graphics card probe, run against a stand-in FFmpeg (a script that answers as a working or
// a failing card would) and a device folder of the test's own; and against this machine, which
// has no card.
class tst_HardwareProbe : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void probesOncePerStartWithTheEncodersOwnOptions();
    void thisMachineHasNoCard();

private:
    // A stand-in ffmpeg that records its arguments, one per line, and ends with the script's end.
    QString standIn(const QTemporaryDir &dir, const QByteArray &end);
    static ConversionSettings profileSettings(const QString &id);
};

// The script appends each argument on its own line to a calls file, then writes a --- line, so
// runs can be counted by counting separators. The row's end text then sets the exit status and any
// error output. An empty path comes back if the script cannot be written.
QString tst_HardwareProbe::standIn(const QTemporaryDir &dir, const QByteArray &end)
{
    const QString path = dir.filePath("ffmpeg");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + dir.filePath("calls").toUtf8()
                 + "\"\necho --- >> \"" + dir.filePath("calls").toUtf8() + "\"\n" + end + "\n");
    script.close();
    // Adds owner execute permission so that HardwareProbe can run the file directly through its
    // #!/bin/sh line.
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    return path;
}

ConversionSettings tst_HardwareProbe::profileSettings(const QString &id)
{
    // Reads the profile from the source tree. The open and the parse are not checked and the
    // result is dereferenced, so the id must name a profile file under resources/profiles whose
    // JSON parses.
    QFile file(QStringLiteral(VELKARIN_SOURCE_DIR "/resources/profiles/%1.json").arg(id));
    file.open(QIODevice::ReadOnly);
    ConversionSettings settings;
    settings.selectProfile(*ParseProfile(file.readAll()).profile);
    return settings;
}

void tst_HardwareProbe::choice_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QStringList>("devices"); // below the device folder
    QTest::addColumn<QByteArray>("ffmpegEnd");
    QTest::addColumn<QString>("hardware"); // what the settings get; "DEV" stands for the folder
    QTest::addColumn<QString>("error"); // a piece of the refusal; empty when the batch starts

    const QByteArray works = "exit 0";
    // Exit status 1 plus a libva error on standard error, the way a failing encode run ends.
    const QByteArray refuses = "echo '[AVHWDeviceContext @ 0x1] Failed to initialise VAAPI "
                               "connection: -1 (unknown libva error).' >&2; exit 1";
    const QStringList node{"dri/renderD128"};
    QTest::newRow("auto takes the working card")
        << "auto"
        << "mp4" << node << works << "vaapi:DEV/dri/renderD128"
        << "";
    QTest::newRow("vaapi named and working")
        << "vaapi"
        << "mp4-hevc" << node << works << "vaapi:DEV/dri/renderD128"
        << "";
    // With auto, a failed probe falls back to software: empty hardware and no refusal.
    QTest::newRow("auto, the probe fails: software") << "auto"
                                                     << "mp4" << node << refuses << ""
                                                     << "";
    QTest::newRow("vaapi named, the probe fails: refused with its reason")
        << "vaapi"
        << "mp4" << node << refuses << ""
        << "Failed to initialise VAAPI connection";
    // With no node under DEV/dri, the refusal names that folder.
    QTest::newRow("vaapi named, no render node") << "vaapi"
                                                 << "mp4" << QStringList{} << works << ""
                                                 << "DEV/dri";
    // A nvidiactl file alone lets auto settle on nvenc, which carries no device path, unlike
    // vaapi.
    QTest::newRow("auto passes over a kind without a device")
        << "auto"
        << "mp4" << QStringList{"nvidiactl"} << works << "nvenc"
        << "";
    QTest::newRow("VP9 on VA-API") << "auto"
                                   << "webm-vp9" << node << works << "vaapi:DEV/dri/renderD128"
                                   << "";
    // Asking for nvenc with a VP9 profile is refused with a message that mentions vp9, while the
    // same profile on VA-API succeeds.
    QTest::newRow("no VP9 on NVENC") << "nvenc"
                                     << "webm-vp9" << QStringList{"nvidiactl"} << works << ""
                                     << "vp9";
    QTest::newRow("off probes nothing") << "off"
                                        << "mp4" << node << works << ""
                                        << "";
    // A stream copy or a sound-only profile never refuses, even when the script would fail and no
    // node exists.
    QTest::newRow("a copy has no video to encode") << "vaapi"
                                                   << "copy-mp4" << QStringList{} << refuses << ""
                                                   << "";
    QTest::newRow("sound only") << "nvenc"
                                << "opus" << QStringList{} << refuses << ""
                                << "";
}

void tst_HardwareProbe::choice()
{
    QFETCH(QString, asked);
    QFETCH(QString, profile);
    QFETCH(QStringList, devices);
    QFETCH(QByteArray, ffmpegEnd);
    QFETCH(QString, hardware);
    QFETCH(QString, error);

    QTemporaryDir dir;
    const QString root = dir.filePath("dev");
    for (const QString &device : devices) {
        // Creates each device's parent folders, then an empty regular file at its path.
        QDir().mkpath(QFileInfo(root + "/" + device).absolutePath());
        QFile node(root + "/" + device);
        QVERIFY(node.open(QIODevice::WriteOnly));
    }
    HardwareProbe probe(standIn(dir, ffmpegEnd), root);
    ConversionSettings settings = profileSettings(profile);
    const QString refusal = ChooseHardware(asked, probe, settings);
    // The folder's path differs on each run, so the expected strings are rewritten with it before
    // comparing.
    QCOMPARE(settings.hardware, QString(hardware).replace("DEV", root));
    QCOMPARE(refusal.isEmpty(), error.isEmpty());
    // When error is empty this contains check always passes, so the isEmpty comparison above is
    // what checks that the batch starts cleanly.
    QVERIFY2(refusal.contains(QString(error).replace("DEV", root)), qPrintable(refusal));
}

void tst_HardwareProbe::probesOncePerStartWithTheEncodersOwnOptions()
{
    QTemporaryDir dir;
    // The node is renderD129, not renderD128, and the expected result must carry its real name.
    QDir().mkpath(dir.filePath("dev/dri"));
    QFile node(dir.filePath("dev/dri/renderD129"));
    QVERIFY(node.open(QIODevice::WriteOnly));
    HardwareProbe probe(standIn(dir, "exit 0"), dir.filePath("dev"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(probe.probe("auto", "hevc").encoder.text(), "vaapi:" + node.fileName());
    QFile calls(dir.filePath("calls"));
    QVERIFY(calls.open(QIODevice::ReadOnly));
    const QStringList arguments = QString::fromUtf8(calls.readAll()).split('\n');
    // Three probe calls with one separator in the calls file means the script ran once.
    QCOMPARE(arguments.count("---"), 1);
    const QString line = arguments.join(' ');
    // The probe's command must carry the VA-API device, a ten-frame limit, the upload filter,
    // hevc_vaapi with constant-QP rate control, and a null output.
    for (const QString &piece :
         {"-vaapi_device " + node.fileName(), QString("-frames:v 10"),
          QString("-vf format=nv12,hwupload -c:v hevc_vaapi -rc_mode CQP"), QString("-f null -")})
        QVERIFY2(line.contains(piece), qPrintable(line));
}

void tst_HardwareProbe::thisMachineHasNoCard()
{
    // Built from the ffmpeg found on PATH and with no device folder given, so the result depends
    // on the machine running the test, which must have no usable card.
    HardwareProbe probe(QStandardPaths::findExecutable("ffmpeg"));
    ConversionSettings settings = profileSettings("mp4");
    QCOMPARE(ChooseHardware("auto", probe, settings), QString());
    QCOMPARE(settings.hardware, QString());
    const QString refusal = ChooseHardware("vaapi", probe, settings);
    // The refusal names the option as the command line spells it and, below, must also carry the
    // probe's own detail.
    QVERIFY(refusal.contains("--hw vaapi"));
    const HardwareProbe::Result result = probe.probe("vaapi", "h264");
    // Either failure kind is accepted, since a machine may lack the node or have one that cannot
    // encode.
    QVERIFY(result.failure == HardwareProbe::Failure::NoDevice
            || result.failure == HardwareProbe::Failure::EncodeFailed);
    QVERIFY(!result.detail.isEmpty());
    QVERIFY2(refusal.contains(result.detail), qPrintable(refusal));
}

QTEST_GUILESS_MAIN(tst_HardwareProbe)
#include "tst_hardwareprobe.moc"
