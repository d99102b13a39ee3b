/*
 * Table-driven Qt tests for the size-limit and loudness arithmetic, and for how an encoder plan is
 * rewritten into bitrate passes. Each pair of slots follows the Qt Test pattern: the _data slot
 * declares columns and rows, and the test slot fetches one row at a time and calls a free function
 * such as parseLoudnessMeasure, loudnessApply, videoBudget, nextBitrate or planCoder. Each row
 * builds everything it checks from its own values. Only passOptions chains calls: it builds a plan
 * with planCoder, then applies withVideoBitrate, then applies asFirstPass for a first pass.
 */
#include "ffmpegoptions.h"
#include "fitpasses.h"

#include <QTest>

// Registers SizeTry with Qt's meta-type system so that QList<SizeTry> can be a QTest column in
// nextBitrate_data.
Q_DECLARE_METATYPE(SizeTry)

// The figures behind a size limit and a loudness: loudnorm's measure read back, the choice of
// linear or dynamic gain, the picture's share of a limit, and the runs' share of one progress.
class tst_FitPasses : public QObject {
    Q_OBJECT

private slots:
    void loudnessMeasure_data();
    void loudnessMeasure();
    void loudnessApply_data();
    void loudnessApply();
    void videoBudget_data();
    void videoBudget();
    void nextBitrate_data();
    void nextBitrate();
    void passOptions_data();
    void passOptions();
    void refusedPlans_data();
    void refusedPlans();
};

namespace {

// Builds the tail of an FFmpeg run's output around loudnorm's JSON summary, where only the
// integrated loudness, the true peak and the target offset vary. The range is fixed at 4.30, which
// is why loudnessMeasure expects 4.3 for every parsed row.
QList<QByteArray> measureLines(const QByteArray &i, const QByteArray &tp, const QByteArray &offset)
{
    return {"video:0kB audio:1125kB subtitle:0kB other streams:0kB global headers:0kB",
            "[Parsed_loudnorm_0 @ 0x5637cee50040] ",
            "{",
            "\t\"input_i\" : \"" + i + "\",",
            "\t\"input_tp\" : \"" + tp + "\",",
            "\t\"input_lra\" : \"4.30\",",
            "\t\"input_thresh\" : \"-31.75\",",
            "\t\"output_i\" : \"-22.95\",",
            "\t\"normalization_type\" : \"dynamic\",",
            "\t\"target_offset\" : \"" + offset + "\"",
            "}"};
}

} // namespace

void tst_FitPasses::loudnessMeasure_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<bool>("measured");
    QTest::addColumn<double>("integrated");

    QTest::newRow("a track") << measureLines("-21.75", "-18.06", "-0.05") << true << -21.75;
    // Infinite values, as printed for silence, must give no measure rather than a number.
    QTest::newRow("silence") << measureLines("-inf", "-inf", "inf") << false << 0.0;
    QTest::newRow("no block") << QList<QByteArray>{"Conversion failed!"} << false << 0.0;
    // The first six lines stop after input_lra, before the closing brace, so a block that never
    // ends must give no measure even though its first numbers are there.
    QTest::newRow("cut short") << measureLines("-21.75", "-18.06", "-0.05").mid(0, 6) << false
                               << 0.0;
}

void tst_FitPasses::loudnessMeasure()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(bool, measured);
    QFETCH(double, integrated);

    const std::optional<LoudnessMeasure> m = parseLoudnessMeasure(lines);
    QCOMPARE(m.has_value(), measured);
    if (m) {
        QCOMPARE(m->integrated, integrated);
        QCOMPARE(m->truePeak, -18.06);
        QCOMPARE(m->range, 4.3);
        QCOMPARE(m->offset, -0.05);
    }
}

void tst_FitPasses::loudnessApply_data()
{
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("integrated");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("range");
    QTest::addColumn<bool>("linear");

    // The gain is the target minus the integrated loudness, -23 - (-9) = -14 dB, which takes the
    // peak from -0.1 to -14.1, well clear, so the gain stays linear.
    QTest::newRow("loud music down to TV") << -23.0 << -9.0 << -0.1 << 5.0 << true;
    QTest::newRow("quiet speech up within the peak") << -23.0 << -35.0 << -16.0 << 8.0 << true;
    // Reaching -14 instead needs +21 dB, which lifts the -16 peak to +5, so the choice falls to
    // dynamic.
    QTest::newRow("quiet speech up past the peak") << -14.0 << -35.0 << -16.0 << 8.0 << false;
    // Here +6 dB takes the -8 peak to exactly -2, and the row expects that equality to stay
    // linear.
    QTest::newRow("just at the ceiling") << -14.0 << -20.0 << -8.0 << 5.0 << true;
    // A measured range of 24 must force dynamic, even though +7 dB only lifts the -20 peak to -13.
    QTest::newRow("wider than loudnorm keeps") << -23.0 << -30.0 << -20.0 << 24.0 << false;
}

void tst_FitPasses::loudnessApply()
{
    QFETCH(double, target);
    QFETCH(double, integrated);
    QFETCH(double, peak);
    QFETCH(double, range);
    QFETCH(bool, linear);

    // The measure's last two members are fixed at -40 and 0.5 for every row, and 44100 is the rate
    // the filter must resample to.
    const LoudnessApply apply = ::loudnessApply(target, {integrated, peak, range, -40, 0.5}, 44100);
    QCOMPARE(apply.linear, linear);
    QVERIFY2(apply.filter.contains(linear ? ":linear=true" : ":linear=false"),
             qPrintable(apply.filter));
    // The measured loudness is written with two decimals, so -9.0 must appear as measured_I=-9.00:
    // in the filter.
    QVERIFY2(apply.filter.contains(QStringLiteral("measured_I=%1:").arg(integrated, 0, 'f', 2)),
             qPrintable(apply.filter));
    // Never loudnorm's own 192 kHz.
    QVERIFY(apply.filter.endsWith(",aresample=44100"));
}

void tst_FitPasses::videoBudget_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("audio");
    QTest::addColumn<bool>("twoPass");
    QTest::addColumn<qint64>("atLeast");
    QTest::addColumn<QString>("error");

    // 2 MB over 30 s: 533 kbit/s in all, 160 of them for the sound.
    QTest::newRow("2 MB, two passes")
        << qint64(2000000) << 30.0 << qint64(160000) << true << qint64(330000) << "";
    // One pass gets a lower floor, 300000 instead of 330000, out of the same 373,333 bit/s that
    // remain once the sound's 160,000 is taken from 533,333.
    QTest::newRow("2 MB, one pass keeps more back")
        << qint64(2000000) << 30.0 << qint64(160000) << false << qint64(300000) << "";
    // The sound alone needs 160000 × 30 / 8 = 600,000 bytes, which is over the 500,000-byte limit,
    // so the error gives both figures in kB along with the length and the rate.
    QTest::newRow("the sound alone is over")
        << qint64(500000) << 30.0 << qint64(160000) << true << qint64(0)
        << "the limit of 500.0 kB leaves nothing for the picture: the sound alone takes 600.0 kB "
           "(30.0 s at 160 kbit/s)";
    // A zero length is refused with its own message instead of a bitrate.
    QTest::newRow("no length") << qint64(2000000) << 0.0 << qint64(160000) << true << qint64(0)
                               << "the source's length is unknown, so no bitrate fits the limit";
}

void tst_FitPasses::videoBudget()
{
    QFETCH(qint64, limit);
    QFETCH(double, seconds);
    QFETCH(qint64, audio);
    QFETCH(bool, twoPass);
    QFETCH(qint64, atLeast);
    QFETCH(QString, error);

    const VideoBudget budget = ::videoBudget(limit, seconds, audio, twoPass);
    QCOMPARE(budget.error, error);
    if (error.isEmpty()) {
        QVERIFY2(budget.bitsPerSecond >= atLeast,
                 qPrintable(QString::number(budget.bitsPerSecond)));
        // Picture and sound together stay under the limit.
        QVERIFY((budget.bitsPerSecond + audio) * seconds / 8 < limit);
    }
}

void tst_FitPasses::nextBitrate_data()
{
    // Each try pairs a bitrate with the bytes it wrote. In the first row, 590,000 bit/s wrote
    // 1,020,000 bytes, over the limit, and the bound of 560,500 is 590,000 less 5 %.
    QTest::addColumn<QList<SizeTry>>("tries");
    QTest::addColumn<bool>("twoPass");
    QTest::addColumn<qint64>("above");
    QTest::addColumn<qint64>("below");

    // 10 s under a limit of 1 MB, 128 kbit/s of it sound; SVT-AV1's misses as measured.
    QTest::newRow("over after two passes: lower by at least 5 %")
        << QList<SizeTry>{{590000, 1020000}} << true << qint64(400000) << qint64(560500);
    // Only 633,574 of 1,000,000 bytes after one pass counts as far under, so the next try must
    // rise above 590,000.
    QTest::newRow("far under after one pass: higher")
        << QList<SizeTry>{{590000, 633574}} << false << qint64(590000) << qint64(1000000);
    // The line through both tries climbs about 2.02 bytes per bit/s and reaches 1,000,000 bytes
    // near 771,000 bit/s. The 770,000 bound therefore keeps the next try a little short of the
    // limit itself.
    QTest::newRow("between two tries, along their line")
        << QList<SizeTry>{{590000, 633574}, {900000, 1260930}} << false << qint64(700000)
        << qint64(770000);
}

void tst_FitPasses::nextBitrate()
{
    QFETCH(QList<SizeTry>, tries);
    QFETCH(bool, twoPass);
    QFETCH(qint64, above);
    QFETCH(qint64, below);

    // The fixed case is a 1,000,000-byte limit, 10 seconds and 128,000 bit/s of sound, which
    // leaves at most 800,000 - 128,000 = 672,000 bit/s for the picture.
    const qint64 next = ::nextBitrate(tries, 1000000, 10, 128000, twoPass);
    QVERIFY2(next > above && next < below, qPrintable(QString::number(next)));
    // farUnderLimit must be true only for the single one-pass try that wrote 633,574 bytes; the
    // other rows end either over the limit or after two passes.
    QCOMPARE(farUnderLimit(tries.constLast().writtenBytes, 1000000, twoPass),
             !twoPass && tries.size() == 1);
}

void tst_FitPasses::passOptions_data()
{
    QTest::addColumn<QString>("profileOptions");
    QTest::addColumn<int>("pass");
    QTest::addColumn<QString>("expected");

    // In the first x264 pass, -crf is gone, -pix_fmt yuv420p follows the preset, and -b:v and the
    // pass log come after the profile's own options.
    QTest::newRow("x264, first pass")
        << "-c:v libx264 -preset veryfast -crf 21 -c:a aac -b:a 160k -movflags +faststart" << 1
        << "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 160k -movflags "
           "+faststart -b:v 400000 -pass 1 -passlogfile pass";
    QTest::newRow("x265 takes its passes in its own parameters")
        << "-c:v libx265 -preset veryfast -crf 23 -c:a aac -b:a 160k" << 2
        << "-c:v libx265 -preset veryfast -c:a aac -b:a 160k -b:v 400000 -x265-params "
           "pass=2:stats=pass.log";
    // For VP9, -crf is dropped too, and the expected text carries the sound bitrate as 128000
    // rather than 128k.
    QTest::newRow("vp9 leaves constant quality")
        << "-c:v libvpx-vp9 -row-mt 1 -crf 31 -c:a libopus -b:a 128k" << 2
        << "-c:v libvpx-vp9 -row-mt 1 -c:a libopus -b:a 128000 -b:v 400000 -pass 2 "
           "-passlogfile pass";
    // Pass 0 adds no pass options at all: only -crf gives way to -b:v.
    QTest::newRow("SVT-AV1 runs once") << "-c:v libsvtav1 -preset 10 -crf 30 -c:a libopus" << 0
                                       << "-c:v libsvtav1 -preset 10 -c:a libopus -b:v 400000";
}

void tst_FitPasses::passOptions()
{
    QFETCH(QString, profileOptions);
    QFETCH(int, pass);
    QFETCH(QString, expected);

    // The profile string is split on single spaces, so no profile option here can hold a space of
    // its own.
    const AdapterPlan plan = planCoder(QStringList{"-i", "in.mkv"} + profileOptions.split(' ')
                                       + QStringList{"out.mp4"});
    QVERIFY2(plan.isValid(), qPrintable(plan.error));
    AdapterPlan fitted = withVideoBitrate(plan, 400000, pass, "pass");
    if (pass == 1)
        fitted = asFirstPass(fitted);
    QCOMPARE(fitted.outputOptions.join(' '), expected);
    // hasFirstPass is read from the unfitted plan and must be false only in the SVT-AV1 row, whose
    // pass is 0.
    QCOMPARE(hasFirstPass(videoEncoderOf(plan)), pass != 0);
}

void tst_FitPasses::refusedPlans_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("error");

    QTest::newRow("a size for sound only")
        << QStringList{"-vn", "-c:a", "aac", "-target-size", "5000000"} << "-target-size needs";
    QTest::newRow("a size for a copy")
        << QStringList{"-c", "copy", "-target-size", "5000000"} << "-target-size needs";
    QTest::newRow("a size of nothing") << QStringList{"-target-size", "0"} << "-target-size takes";
    QTest::newRow("a loudness for a copy")
        << QStringList{"-c:v", "libx264", "-c:a", "copy", "-loudness", "-23"} << "-loudness needs";
    QTest::newRow("a loudness out of range")
        << QStringList{"-c:a", "aac", "-loudness", "3"} << "-loudness takes";
}

void tst_FitPasses::refusedPlans()
{
    QFETCH(QStringList, options);
    QFETCH(QString, error);

    const AdapterPlan plan
        = planCoder(QStringList{"-i", "in.mkv"} + options + QStringList{"out.mkv"});
    // Only the opening of each refusal is compared, such as "-target-size needs", so the rest of
    // the wording can change without breaking a row.
    QVERIFY2(plan.error.startsWith(error), qPrintable(plan.error));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(tst_FitPasses)
#include "tst_fitpasses.moc"
