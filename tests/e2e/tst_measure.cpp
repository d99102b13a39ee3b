#include "../childrun.h"
#include "../footage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// --measure run as the built program on footage: each video output's SSIM and PSNR against its
// source, in the --batch report, the JSON progress and the file's log; a coarse quality step
// scores below a fine one.
class tst_Measure : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void measuredSteps();

private:
    QTemporaryDir m_dir;
    QString m_clip;
};

void tst_Measure::initTestCase()
{
    m_clip = m_dir.filePath("street.flv");
    QVERIFY(MakeFootageClip(m_clip, 2));
    // A program folder of its own, so that the logs read below are this test's.
    QVERIFY(QDir().mkpath(m_dir.filePath("home/profiles")));
    QVERIFY(QFile::link(VELKARIN_BUILD_DIR "/data", m_dir.filePath("home/data")));
    QVERIFY(QFile::copy(VELKARIN_SOURCE_DIR "/resources/profiles/mp4.json",
                        m_dir.filePath("home/profiles/mp4.json")));
}

void tst_Measure::measuredSteps()
{
    QHash<QString, QJsonObject> converted;
    for (const QString step : {"small", "best"}) {
        const ::Run r = run(VELKARIN_BUILD_DIR "/velkarin",
                            {"--home", m_dir.filePath("home"), "--lang", "en", "--batch",
                             "--format", "mp4", "--quality", step, "--measure", "--progress",
                             "json", "--output", m_dir.filePath(step), m_clip});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        for (const QByteArray &line : r.out.split('\n')) {
            const QJsonObject event = QJsonDocument::fromJson(line).object();
            if (event.value("state") == "converted")
                converted.insert(step, event);
        }
        const QJsonObject event = converted.value(step);
        QCOMPARE(event.value("encoder").toString(), "libx264");
        const double ssim = event.value("ssim").toDouble();
        const double psnr = event.value("psnr").toDouble();
        QVERIFY2(ssim > 0.5 && ssim < 1 && psnr > 20 && psnr < 70, r.out.constData());
        // The report's line for the file, and the log's.
        QVERIFY2(r.err.contains(QStringLiteral("street.flv: encoder libx264, SSIM %1, PSNR %2 dB")
                                    .arg(ssim, 0, 'f', 4)
                                    .arg(psnr, 0, 'f', 2)
                                    .toUtf8()),
                 r.err.constData());
    }
    QVERIFY(converted.value("small").value("ssim").toDouble()
            < converted.value("best").value("ssim").toDouble());
    QVERIFY(converted.value("small").value("psnr").toDouble() + 2
            < converted.value("best").value("psnr").toDouble());
    int logsWithQuality = 0;
    for (QDirIterator it(m_dir.filePath("home/logs"), QDir::Files); it.hasNext();) {
        QFile log(it.next());
        QVERIFY(log.open(QIODevice::ReadOnly));
        logsWithQuality += log.readAll().contains("coder: quality: ssim=") ? 1 : 0;
    }
    QCOMPARE(logsWithQuality, 2);
}

QTEST_GUILESS_MAIN(tst_Measure)
#include "tst_measure.moc"
