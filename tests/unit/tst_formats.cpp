/*
 * Checks the nine-entry output format table and the form's fixed lists, then
 * ConversionSettings::selectFormat. formatTable walks each index through FormatFromIndex, the item
 * text, the extension, the stage count and the route of tools and runner slot. presets starts
 * every box from a filler value, so a row passes only if selectFormat writes each one.
 * mp3LeavesVideoBoxesAlone shows that switching to MP3 rewrites the sound boxes but not the
 * picture ones.
 */
#include "convert/conversionsettings.h"

#include <QTest>

class tst_Formats : public QObject
{
    Q_OBJECT

private slots:
    void formatTable_data();
    void formatTable();
    void itemLists();
    void presets_data();
    void presets();
    void mp3LeavesVideoBoxesAlone();
};

void tst_Formats::formatTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("stages");
    QTest::addColumn<bool>("onFfmpegRunner");
    QTest::addColumn<QString>("stageOneTool");
    QTest::addColumn<QString>("stageTwoTool");

    // Two-stage formats run "conv" and then "coder" or "coder2", while one-stage formats leave the
    // second tool empty.
    QTest::newRow("Rmvb") << 0 << "RMVB(RealPlayerRMVB)" << ".rmvb" << 2 << false << "conv" << "coder";
    QTest::newRow("Rm") << 1 << "RM(RealPlayerRM)" << ".rm" << 2 << false << "conv" << "coder";
    QTest::newRow("Mpg") << 2 << "MPG(MPEG2)" << ".mpg" << 1 << false << "conv" << "";
    QTest::newRow("Avi") << 3 << "AVI(Windows Media Player格式)" << ".avi" << 1 << false << "conv" << "";
    QTest::newRow("Mp4Hd") << 4 << "MP4(高清MPEG4格式)" << ".mp4" << 1 << false << "conv" << "";
    QTest::newRow("Mov") << 5 << "MOV(QuickTime格式)" << ".mov" << 2 << false << "conv" << "coder";
    QTest::newRow("Mp4Phone") << 6 << "MP4(手机MP4格式)" << ".mp4" << 2 << false << "conv" << "coder2";
    QTest::newRow("Phone3gp") << 7 << "3GP(手机3GP格式)" << ".3gp" << 2 << false << "conv" << "coder2";
    // MP3 alone runs its single stage with "coder" on the FFmpeg runner slot rather than with
    // "conv".
    QTest::newRow("Mp3") << 8 << "MP3(纯音频格式)" << ".mp3" << 1 << true << "coder" << "";
}

void tst_Formats::formatTable()
{
    QFETCH(int, index);
    QFETCH(QString, item);
    QFETCH(QString, extension);
    QFETCH(int, stages);
    QFETCH(bool, onFfmpegRunner);
    QFETCH(QString, stageOneTool);
    QFETCH(QString, stageTwoTool);

    // The optional is dereferenced without a check, so every row's index must lie within 0..8.
    const OutputFormat format = *FormatFromIndex(index);
    QCOMPARE(FormatItemText(format), item);
    QCOMPARE(FormatItems().at(index), item);
    QCOMPARE(FormatExtension(format), extension);
    QCOMPARE(FormatStageCount(format), stages);
    const FormatRoute route = RouteOf(format);
    QCOMPARE(route.stageOneRunner == RunnerSlot::Ffmpeg, onFfmpegRunner);
    QCOMPARE(route.stageOneTool, stageOneTool);
    QCOMPARE(route.stageTwoTool, stageTwoTool);
}

void tst_Formats::itemLists()
{
    QCOMPARE(FormatItems().size(), 9);
    // Indices just outside the table on both sides, -1 and 9, give no format.
    QVERIFY(!FormatFromIndex(-1));
    QVERIFY(!FormatFromIndex(9));
    QCOMPARE(FrameSizeItems(),
             QStringList({"原始大小", "128x96", "160x120", "176x144", "320x180", "320x240",
                          "352x288", "640x272", "480x480", "640x360", "640x480", "720x306",
                          "720x320"}));
    QCOMPARE(VideoBitrateItems(),
             QStringList({"40", "80", "120", "128", "256", "384", "512", "600", "640", "768",
                          "800", "900", "1000", "1500"}));
    QCOMPARE(FrameRateItems(), QStringList({"15", "23", "29"}));
    QCOMPARE(SampleRateItems(), QStringList({"48000", "44100", "32000", "24000", "22050",
                                             "16000", "12050", "8000"}));
    QCOMPARE(AudioBitrateItems(),
             QStringList({"10.2", "12.2", "32", "48", "56", "64", "80", "96", "112", "128", "192",
                          "224", "256", "320"}));
    QCOMPARE(ChannelItems(), QStringList({"单声道", "双声道"}));
}

void tst_Formats::presets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("videoBitrate");
    QTest::addColumn<QString>("frameRate");
    QTest::addColumn<QString>("frameSize");
    QTest::addColumn<QString>("sampleRate");
    QTest::addColumn<QString>("audioBitrate");
    QTest::addColumn<int>("channel");

    QTest::newRow("Rmvb") << 0 << "1200" << "29" << "原始大小" << "44100" << "320" << 1;
    QTest::newRow("Rm") << 1 << "1200" << "29" << "原始大小" << "44100" << "320" << 1;
    QTest::newRow("Mpg") << 2 << "600" << "24" << "原始大小" << "28000" << "64" << 1;
    QTest::newRow("Avi") << 3 << "600" << "24" << "原始大小" << "28000" << "64" << 1;
    QTest::newRow("Mp4Hd") << 4 << "1200" << "29" << "原始大小" << "48000" << "320" << 1;
    QTest::newRow("Mov") << 5 << "256" << "29" << "原始大小" << "48000" << "64" << 1;
    QTest::newRow("Mp4Phone") << 6 << "128" << "29" << "320x240" << "8000" << "12.2" << 0;
    QTest::newRow("Phone3gp") << 7 << "128" << "29" << "320x240" << "8000" << "12.2" << 0;
}

void tst_Formats::presets()
{
    QFETCH(int, index);
    QFETCH(QString, videoBitrate);
    QFETCH(QString, frameRate);
    QFETCH(QString, frameSize);
    QFETCH(QString, sampleRate);
    QFETCH(QString, audioBitrate);
    QFETCH(int, channel);

    // Start from typed values everywhere: a preset overwrites each box of its row.
    ConversionSettings settings{OutputFormat::Mp3, "x", "x", "x", "x", "x", -1, "/out/"};
    // The filler "x" strings and -1 match no preset, so any box left untouched fails the
    // comparison below, and the folder /out/ must come through unchanged.
    settings.selectFormat(*FormatFromIndex(index));
    const ConversionSettings expected{*FormatFromIndex(index), frameSize, videoBitrate, frameRate,
                                      sampleRate, audioBitrate, channel, "/out/"};
    // Whole structs are compared through ConversionSettings' equality, covering all eight members,
    // the output folder included.
    QCOMPARE(settings, expected);
}

void tst_Formats::mp3LeavesVideoBoxesAlone()
{
    ConversionSettings settings;
    // Phone3gp sets the picture boxes to 128, 29 and 320x240, and the sound boxes to 8000, 12.2
    // and channel 0.
    settings.selectFormat(OutputFormat::Phone3gp);
    settings.videoBitrate = "700";
    settings.selectFormat(OutputFormat::Mp3);
    QCOMPARE(settings.format, OutputFormat::Mp3);
    // A video bitrate typed after the preset survives the switch to MP3.
    QCOMPARE(settings.videoBitrate, "700");
    QCOMPARE(settings.frameRate, "29");
    QCOMPARE(settings.frameSize, "320x240");
    // The sound boxes do change: 48000, 320 and channel 1 replace Phone3gp's 8000, 12.2 and
    // channel 0.
    QCOMPARE(settings.sampleRate, "48000");
    QCOMPARE(settings.audioBitrate, "320");
    QCOMPARE(settings.channelIndex, 1);
}

// QTEST_APPLESS_MAIN creates no application object.
QTEST_APPLESS_MAIN(tst_Formats)
#include "tst_formats.moc"
