/*
 * Tests the two chunk parsers of converter output, which share a ProgressState (spinner, length in
 * seconds, carried unfinished line) that each call takes and returns. Helpers feed one text
 * through a parser cut at chosen offsets, collect every display it produced, and compute the
 * display each whole line gives when read alone. The table tests pin labels, fractions, rounding
 * and clamping for single chunks. The split, endless-line and random tests check one rule: however
 * the text is cut, the length and carry end the same, and each display belongs to some whole line
 * and stays within 0..1.
 */
#include "convert/progress.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

// Needed so ProgressDisplay can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(ProgressDisplay)

namespace {

// Builds the expected display for a table row, with the fraction first and then the label.
ProgressDisplay display(double fraction, const QString &label)
{
    return {fraction, label};
}

using Parser = ProgressUpdate (*)(QStringView, ProgressState);

// Everything a run of chunks showed, and the state after the last one.
struct Fed {
    QList<ProgressDisplay> shown;
    ProgressState state;
};

// Cuts are ascending end offsets, and the last one must equal text.size(), or the tail is never
// parsed. Each chunk runs from the previous cut to this one, and the state one call returns goes
// into the next call. For example, cuts {1024, 2048, 2500} parse [0,1024), [1024,2048) and
// [2048,2500).
Fed feed(Parser parse, const QString &text, const QList<qsizetype> &cuts, ProgressState state = {})
{
    Fed fed;
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        const ProgressUpdate update = parse(QStringView(text).mid(from, cut - from), state);
        state = update.state;
        if (update.display)
            fed.shown << *update.display;
        from = cut;
    }
    fed.state = state;
    return fed;
}

// Cuts every n characters and always ends on size. For size 2500 and n 1024 this gives {1024,
// 2048, 2500}. For size 1024 it gives only {1024}, and for size 0 it gives {0}, one empty chunk.
QList<qsizetype> everyN(qsizetype size, qsizetype n)
{
    QList<qsizetype> cuts;
    for (qsizetype at = n; at < size; at += n)
        cuts << at;
    cuts << size;
    return cuts;
}

// The label without its spinner, so displays of differently cut runs compare.
QString withoutSpinner(QString label)
{
    static const QString spinners = QStringLiteral("-\\|/");
    if (label.size() > 3 && spinners.contains(label.at(3)) && label.at(4) == QLatin1Char(' '))
        label.remove(3, 1);
    return label;
}

// QVERIFY2 inside a helper only returns from the helper, so callers must check
// QTest::currentTestFailed() afterwards to stop.
void verifyOnTheBar(const ProgressDisplay &shown, const QString &context)
{
    QVERIFY2(std::isfinite(shown.fraction), qPrintable(context));
    QVERIFY2(shown.fraction >= 0 && shown.fraction <= 1, qPrintable(context));
}

// Progress-like pieces, hostile numbers and plain garbage.
QString randomOutput(QRandomGenerator &random, qsizetype size)
{
    static const QStringList pieces{"Duration: ", "00:01:40.00, ",
                                    "N/A, ",      "time=",
                                    "12.5 ",      "00:00:30.00 ",
                                    "-1e300",     "1e300",
                                    "1e999",      "nan",
                                    "inf",        "(",
                                    "%)",         " 5",
                                    "100",        "(100%)",
                                    ":",          "-",
                                    "\r",         "\n",
                                    " ",          "99999999999:00:00 ",
                                    "frame=",     "Pos: ",
                                    "\r\n",       "中文",
                                    "😀"};
    QString text;
    qsizetype sinceLineEnd = 0;
    // The loop may overshoot size by the length of the last piece. About one piece in four is a
    // single printable ASCII character. About three in thirty-two are random integers, and the
    // rest come from the list.
    while (text.size() < size) {
        QString piece;
        if (random.bounded(4) == 0) {
            piece = QChar(char16_t(random.bounded(0x20, 0x7f)));
        } else if (random.bounded(8) == 0) {
            piece = QString::number(random.bounded(-100000, 100000));
        } else {
            piece = pieces.at(random.bounded(pieces.size()));
        }
        text += piece;
        // Counts the characters since the last CR or LF. A piece that contains a line end resets
        // the count to zero, even if text follows the line end inside the same piece.
        sinceLineEnd = piece.contains(QLatin1Char('\r')) || piece.contains(QLatin1Char('\n'))
            ? 0
            : sinceLineEnd + piece.size();
        if (sinceLineEnd > 300) { // keep every line far below the carried bound
            text += QLatin1Char('\n');
            sinceLineEnd = 0;
        }
    }
    return text;
}

// Every line on its own, read with the length the whole text gives: the only displays any
// cutting of the text may show.
QStringList lineDisplays(Parser parse, const QString &text, int durationSeconds)
{
    QStringList displays;
    qsizetype from = 0;
    // Each line includes its own CR or LF, so CR LF yields a line ending in CR and then a
    // one-character line holding only LF.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n'))
            continue;
        // Each line starts from a fresh state except for the length, so any carry or spinner from
        // earlier lines is ignored. The spinner is then stripped so labels compare whatever
        // spinner a cut run had reached.
        ProgressState state;
        state.durationSeconds = durationSeconds;
        const ProgressUpdate update = parse(QStringView(text).mid(from, i + 1 - from), state);
        if (update.display)
            displays << withoutSpinner(update.display->label);
        from = i + 1;
    }
    return displays;
}

} // namespace

// Each test drives the free parser functions directly, so no QObject state is kept between slots.
class tst_Progress : public QObject {
    Q_OBJECT

private slots:
    void spinnerTurnsAcrossChunksAndFiles();
    void stageOne_data();
    void stageOne();
    void stageTwo_data();
    void stageTwo();
    void durationSearchedUntilRead();
    void fieldSplitBetweenChunks_data();
    void fieldSplitBetweenChunks();
    void lineThatNeverEnds_data();
    void lineThatNeverEnds();
    void randomChunkings_data();
    void randomChunkings();
};

void tst_Progress::spinnerTurnsAcrossChunksAndFiles()
{
    // The spinner turns once per parser call, shown or not. From "-" it goes "\\", "|", "/" and
    // back to "-", and the turning goes on across both parsers.
    ProgressState state; // "-" at start-up
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        state = ParseStageOneChunk(u"no percentage here\n", state).state;
        seen << state.spinner;
    }
    // Resetting only the length starts the next file. The spinner is left as it is, so the
    // sequence continues without jumping back.
    state.durationSeconds = 0; // the next file; the spinner carries on
    for (int i = 0; i < 3; ++i) {
        state = ParseStageTwoChunk(u"frame=1", state).state;
        seen << state.spinner;
    }
    QCOMPARE(seen, QStringList({"\\", "|", "/", "-", "\\", "|"}));
    // A spinner outside the known four, empty included, restarts at "-".
    QCOMPARE(NextSpinner(""), "-");
    QCOMPARE(NextSpinner("x"), "-");
}

void tst_Progress::stageOne_data()
{
    // The spinner column is the state's spinner before the call. The label shows the next one, so
    // "|" gives "/" and "-" gives "\\". At 100 % the label has no spinner.
    QTest::addColumn<QString>("spinner");
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<ProgressDisplay>("expected");

    QTest::newRow("5 %") << "|"
                         << "Pos:  10.0s    250f ( 5%)  30fps\n"
                         << true << display(0.05, "转换中/ 5%");
    QTest::newRow("45 %") << "\\"
                          << "Pos: 90.0s 2250f (45%) 30fps\r" << true
                          << display(0.45, "转换中| 45%");
    QTest::newRow("100 %") << "-"
                           << "Pos: 200.0s 5000f (100%) 30fps\n"
                           << true << display(1, "结束 100%");
    QTest::newRow("first of two") << "-"
                                  << "(12%) (13%)\n"
                                  << true << display(0.12, "转换中\\ 12%");
    QTest::newRow("first of two lines")
        << "-"
        << "(12%)\r(13%)\r" << true << display(0.12, "转换中\\ 12%");
    QTest::newRow("parentheses in a name read as 0") << "-"
                                                     << "opening (abc) file\n"
                                                     << true << display(0, "转换中\\ 0%");
    // An unsigned inside needs no percent sign. 99.5 rounds half to even to 100 and the fraction
    // becomes 1.
    QTest::newRow("4-character inside") << "-"
                                        << "(99.5)\n"
                                        << true << display(1, "转换中\\ 100%");
    // 2.5 rounds half to even to 2, so the fraction is 0.02 and not 0.03.
    QTest::newRow("half to even") << "-"
                                  << "(2.5%)\n"
                                  << true << display(0.02, "转换中\\ 2%");
    // Without a line end nothing is read yet; the text is carried for the next chunk instead.
    QTest::newRow("cut at the end: carried") << "-"
                                             << "Pos: 1.0s 25f ( 1" << false << ProgressDisplay{};
    QTest::newRow("line not ended: carried")
        << "-"
        << "Pos: 1.0s 25f ( 1%) 30fps" << false << ProgressDisplay{};
    // A parenthesis pair must close on the same line. Here the first line holds only "(12" and the
    // second only "%)", so neither shows.
    QTest::newRow("closing parenthesis on the next line") << "-"
                                                          << "(12\n%)\n"
                                                          << false << ProgressDisplay{};
    QTest::newRow("nothing") << "-"
                             << "" << false << ProgressDisplay{};
    // Hostile insides stay on the bar.
    QTest::newRow("negative") << "-"
                              << "(-5%)\n"
                              << true << display(0, "转换中\\ 0%");
    QTest::newRow("beyond 100") << "-"
                                << "(999)\n"
                                << true << display(1, "转换中\\ 100%");
    QTest::newRow("exponent") << "-"
                              << "(9e99)\n"
                              << true << display(1, "转换中\\ 100%");
    QTest::newRow("negative exponent") << "-"
                                       << "(-9e9)\n"
                                       << true << display(0, "转换中\\ 0%");
}

void tst_Progress::stageOne()
{
    QFETCH(QString, spinner);
    QFETCH(QString, chunk);
    QFETCH(bool, shown);
    QFETCH(ProgressDisplay, expected);

    // The state is {spinner, length 7, empty carry}. Stage one must pass the length through
    // untouched.
    const ProgressUpdate update = ParseStageOneChunk(chunk, {spinner, 7, {}});
    QCOMPARE(update.state.durationSeconds, 7);
    QCOMPARE(update.display.has_value(), shown);
    if (shown) {
        QCOMPARE(update.display->label, expected.label);
        QCOMPARE(update.display->fraction, expected.fraction);
    }
}

void tst_Progress::stageTwo_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<int>("durationAfter");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<ProgressDisplay>("expected");

    // 00:01:40.00 is read as 100 seconds. Reading the length alone shows nothing.
    QTest::newRow("length read") << 0 << "  Duration: 00:01:40.00, start: 0.000000\n"
                                 << 100 << false << ProgressDisplay{};
    QTest::newRow("quarter") << 100 << "frame= 10 time=25.00 bitrate=1.0\r" << 100 << true
                             << display(0.25, "创建中\\ 25%");
    // 102.4 seconds halves to 102, and 102/205 is 49.756 %, which shows as 49.7. The next row
    // gives 10/205, that is 4.878 %, which shows as 4.87, so the digits are cut and not rounded.
    QTest::newRow("example 49.7") << 205 << "time=102.4 bitrate\r" << 205 << true
                                  << display(102.0 / 205, "创建中\\ 49.7%");
    QTest::newRow("both fields in one chunk")
        << 0 << "Duration: 00:03:25.30, start: 0.0\nsize= 1kB time=00:00:10.00 bitrate\r" << 205
        << true << display(10.0 / 205, "创建中\\ 4.87%");
    // The length is applied to the whole chunk, so a time written before it on an earlier line
    // still gets a fraction.
    QTest::newRow("time before the length in one chunk")
        << 0 << "time=00:00:10.00 bitrate\r  Duration: 00:03:25.30, start: 0.0\n"
        << 205 << true << display(10.0 / 205, "创建中\\ 4.87%");
    QTest::newRow("first of several times")
        << 100 << "time=7 x time=50\r" << 100 << true << display(0.07, "创建中\\ 7%");
    QTest::newRow("a time without a value does not count")
        << 100 << "time=\rtime=50\r" << 100 << true << display(0.5, "创建中\\ 50%");
    QTest::newRow("clock form time")
        << 3600 << "time=00:30:00.00 bitrate\r" << 3600 << true << display(0.5, "创建中\\ 50%");
    QTest::newRow("field ends at the line end")
        << 100 << "time=00:00:10.00\rframe=1\r" << 100 << true << display(0.1, "创建中\\ 10%");
    // Reaching the length switches to the finished label, which has no spinner.
    QTest::newRow("at the length")
        << 100 << "time=100.00\r" << 100 << true << display(1, "完成 100%");
    QTest::newRow("beyond the length")
        << 100 << "time=130\r" << 100 << true << display(1, "完成 100%");
    QTest::newRow("time cut at the end: carried")
        << 100 << "time=3" << 100 << false << ProgressDisplay{};
    QTest::newRow("elapsed halves to even")
        << 100 << "time=4.5\r" << 100 << true << display(0.04, "创建中\\ 4%");
    // A length of 0 means unknown, and no time shows until a length is read.
    QTest::newRow("no length yet") << 0 << "time=5.00\r" << 0 << false << ProgressDisplay{};
    QTest::newRow("N/A length") << 0 << "Duration: N/A, start\n" << 0 << false << ProgressDisplay{};
    QTest::newRow("N/A, then a length in the same chunk")
        << 0 << "Duration: N/A, start\n  Duration: 00:01:40.00, start\n"
        << 100 << false << ProgressDisplay{};
    // A length already in the state is kept. A second Duration field does not replace 50.
    QTest::newRow("length only read once") << 50 << "Duration: 00:01:40.00, time=25\n"
                                           << 50 << true << display(0.5, "创建中\\ 50%");

    // Hostile values: nothing leaves the bar, nothing reaches an integer unclamped.
    QTest::newRow("time -1e300") << 100 << "time=-1e300 bitrate\r" << 100 << true
                                 << display(0, "创建中\\ 0%");
    QTest::newRow("time 1e300") << 100 << "time=1e300 bitrate\r" << 100 << true
                                << display(1, "完成 100%");
    QTest::newRow("time overflowing to infinity")
        << 100 << "time=1e999\r" << 100 << true << display(1, "完成 100%");
    QTest::newRow("time minus infinity")
        << 100 << "time=-1e999\r" << 100 << true << display(0, "创建中\\ 0%");
    // An infinite hours field plus a minus-infinite minutes field adds up to NaN, and the field is
    // then not counted as a time at all.
    QTest::newRow("time nan: not a time")
        << 100 << "time=1e999:-1e999:00\r" << 100 << false << ProgressDisplay{};
    QTest::newRow("hours in the millions")
        << 100 << "time=99999999999:00:00.00\r" << 100 << true << display(1, "完成 100%");
    QTest::newRow("negative hours")
        << 100 << "time=-99999999999:00:00.00\r" << 100 << true << display(0, "创建中\\ 0%");
    // 1/2e9 is 5e-8 %, which shows as "0.00" with no exponent form.
    QTest::newRow("tiny fraction has no exponent")
        << 2000000000 << "time=1\r" << 2000000000 << true << display(1 / 2e9, "创建中\\ 0.00%");
    // 99999999 hours in seconds exceeds a 32-bit int, so the length stays unknown. An infinite or
    // negative length also stays unknown.
    QTest::newRow("length beyond 32 bits") << 0 << "Duration: 99999999:00:00.00, start\n"
                                           << 0 << false << ProgressDisplay{};
    QTest::newRow("infinite length") << 0 << "Duration: 1e999:00:00.00, start\n"
                                     << 0 << false << ProgressDisplay{};
    QTest::newRow("negative length") << 0 << "Duration: -01:00:00.00, start\n"
                                     << 0 << false << ProgressDisplay{};
}

void tst_Progress::stageTwo()
{
    QFETCH(int, duration);
    QFETCH(QString, chunk);
    QFETCH(int, durationAfter);
    QFETCH(bool, shown);
    QFETCH(ProgressDisplay, expected);

    // Every row starts at spinner "-", so after one call every row must show "\\", with or without
    // a display.
    const ProgressUpdate update = ParseStageTwoChunk(chunk, {"-", duration, {}});
    QCOMPARE(update.state.durationSeconds, durationAfter);
    QCOMPARE(update.state.spinner, "\\");
    QCOMPARE(update.display.has_value(), shown);
    if (shown) {
        QCOMPARE(update.display->label, expected.label);
        QCOMPARE(update.display->fraction, expected.fraction);
    }
}

// An unreadable length is looked for again in later chunks; a cut one is read once it is whole.
void tst_Progress::durationSearchedUntilRead()
{
    ProgressState state;
    // An N/A length leaves 0, so the search goes on in later chunks.
    state = ParseStageTwoChunk(u"Duration: N/A, start: 0\n", state).state;
    QCOMPARE(state.durationSeconds, 0);
    // An unfinished line is kept in carry, and the next chunk is read with it in front.
    state = ParseStageTwoChunk(u"  Durat", state).state;
    QCOMPARE(state.durationSeconds, 0);
    QCOMPARE(state.carry, "  Durat");
    state = ParseStageTwoChunk(u"ion: 01:00:00.50, start\n", state).state;
    // 1 h plus 0.5 s is 3600.5, which halves to even and gives 3600.
    QCOMPARE(state.durationSeconds, 3600); // 3600.5 halves to even
    QCOMPARE(state.carry, QString());
    // A second length line is ignored once one has been read.
    state = ParseStageTwoChunk(u"Duration: 00:00:09.00, start\n", state).state;
    QCOMPARE(state.durationSeconds, 3600);
}

// Real tool output cut into the runner's 1024-character chunks, with the border inside a field:
// the field is read once and whole, as if the text came in one piece.
void tst_Progress::fieldSplitBetweenChunks_data()
{
    QTest::addColumn<bool>("stageTwo");
    // Here "field" is the text that holds the field. It starts at offset 1024 - before, so the
    // first chunk border lands that many characters into it.
    QTest::addColumn<QString>("field"); // placed so the border falls after `before` of it
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("duration"); // after the last chunk
    QTest::addColumn<QStringList>("labels"); // without the spinner

    const QString length = "  Duration: 00:01:40.00, start: 0.000000, bitrate: 737 kb/s\n";
    const QString time = "frame= 50 fps=0.0 q=5.4 size= 17kB time=25.00 bitrate=1053.4kbits/s\r";
    // Before 5 cuts "  Dur|ation", 12 cuts right after "Duration: ", and 16 cuts inside "00:0|1".
    QTest::newRow("Duration: key") << true << length << 5 << 100 << QStringList();
    QTest::newRow("Duration: key and blank") << true << length << 12 << 100 << QStringList();
    QTest::newRow("Duration: value") << true << length << 16 << 100 << QStringList();
    QTest::newRow("time= key") << true << length + time << int(length.size()) + 44 << 100
                               << QStringList{"创建中 25%"};
    QTest::newRow("time= value") << true << length + time << int(length.size()) + 49 << 100
                                 << QStringList{"创建中 25%"};
    // Before 22 splits the percentage as "(4|5%)".
    QTest::newRow("percentage") << false << QString("Pos:  10.0s    250f (45%)  30fps\n") << 22 << 0
                                << QStringList{"转换中 45%"};
    // Before 26 cuts between the CR and the LF. Only one display is expected, so the lone LF in
    // the next chunk must not show again.
    QTest::newRow("line end of CR LF") << false << QString("Pos: 1.0s 25f (45%) 30fps\r\n") << 26
                                       << 0 << QStringList{"转换中 45%"};
}

void tst_Progress::fieldSplitBetweenChunks()
{
    QFETCH(bool, stageTwo);
    QFETCH(QString, field);
    QFETCH(int, before);
    QFETCH(int, duration);
    QFETCH(QStringList, labels);

    // Filler lines that end just before the border, so the border falls inside the field.
    QString text;
    const qsizetype start = 1024 - before;
    // Filler lines are 34 characters long. The loop stops within 34 of start-80, which leaves 46
    // to 80 characters for a last filler line of x's that carries no field.
    while (text.size() < start - 80)
        text += QStringLiteral("    Last message repeated 1 times\n");
    text += QString(start - text.size() - 1, QLatin1Char('x')) + QLatin1Char('\n');
    QCOMPARE(text.size(), start);
    text += field;

    const Parser parse = stageTwo ? ParseStageTwoChunk : ParseStageOneChunk;
    // The same text parsed in 1024-character chunks and in one piece must end with the same
    // length. The cut run must carry nothing, since every field ends with a line end.
    const Fed cut = feed(parse, text, everyN(text.size(), 1024));
    const Fed whole = feed(parse, text, {text.size()});
    QStringList shown;
    for (const ProgressDisplay &display : cut.shown)
        shown << withoutSpinner(display.label);
    QCOMPARE(shown, labels);
    QCOMPARE(cut.state.durationSeconds, duration);
    QCOMPARE(whole.state.durationSeconds, duration);
    QCOMPARE(cut.state.carry, QString());
}

// Text without a line end is carried only up to a bound; its fields are still read.
void tst_Progress::lineThatNeverEnds_data()
{
    QTest::addColumn<bool>("stageTwo");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("duration"); // at the start
    QTest::newRow("stage two, fields") << true << "Duration: 00:01:40.00, time=25.00 " << 0;
    // This piece has no Duration field, so the length is given at the start. The "x" right after
    // the value leaves no blank to end the field.
    QTest::newRow("stage two, no blank") << true << "time=25.00x" << 100;
    QTest::newRow("stage one") << false << "Pos: 1.0s 25f (25%) 30fps " << 0;
}

void tst_Progress::lineThatNeverEnds()
{
    QFETCH(bool, stageTwo);
    QFETCH(QString, piece);
    QFETCH(int, duration);
    const Parser parse = stageTwo ? ParseStageTwoChunk : ParseStageOneChunk;

    ProgressState state;
    state.durationSeconds = duration;
    int shown = 0;
    // Each chunk is the piece repeated and cut to exactly 1024 characters, and it never contains a
    // line end. This runs 200 chunks in all.
    for (int chunk = 0; chunk < 200; ++chunk) {
        const ProgressUpdate update
            = parse(piece.repeated(1024 / piece.size() + 1).left(1024), state);
        state = update.state;
        // The carry must never grow past MaxCarriedCharacters, however long the line runs.
        QVERIFY(state.carry.size() <= MaxCarriedCharacters);
        if (update.display) {
            verifyOnTheBar(*update.display, piece);
            // verifyOnTheBar only returns from itself on failure, so the loop is stopped here.
            if (QTest::currentTestFailed())
                return;
            ++shown;
        }
    }
    // Fields inside the endless line must still be read at least once.
    QVERIFY(shown > 0);
}

// Random progress-like text and garbage, cut at random places: every display stays on the bar,
// and the cutting changes nothing but which lines show (always a display of one whole line).
void tst_Progress::randomChunkings_data()
{
    QTest::addColumn<bool>("stageTwo");
    QTest::newRow("stage one") << false;
    QTest::newRow("stage two") << true;
}

void tst_Progress::randomChunkings()
{
    QFETCH(bool, stageTwo);
    const Parser parse = stageTwo ? ParseStageTwoChunk : ParseStageOneChunk;
    QRandomGenerator random(20240611); // fixed: a failure reproduces

    for (int round = 0; round < 300; ++round) {
        // Text sizes range from 1 to 5999. The whole-text run fixes the expected length and carry,
        // and lineDisplays gives the only labels any cutting may show.
        const QString text = randomOutput(random, random.bounded(1, 6000));
        const Fed whole = feed(parse, text, {text.size()});
        const QStringList possible = lineDisplays(parse, text, whole.state.durationSeconds);

        // There are three cuttings: runner-sized 1024 chunks, one character per chunk, and random
        // gaps of 1 to 1499 characters.
        QList<QList<qsizetype>> cuttings{everyN(text.size(), 1024), everyN(text.size(), 1)};
        QList<qsizetype> randomCuts;
        for (qsizetype at = random.bounded(1, 1500); at < text.size();
             at += random.bounded(1, 1500))
            randomCuts << at;
        // The last cut must be text.size(), or feed would leave the tail unparsed.
        cuttings << (randomCuts << text.size());

        for (const QList<qsizetype> &cuts : std::as_const(cuttings)) {
            const Fed fed = feed(parse, text, cuts);
            // The context names the round, the number of chunks and the start of the text, so a
            // failure can be found again.
            const QString context = QStringLiteral("round %1, %2 chunks: %3")
                                        .arg(round)
                                        .arg(cuts.size())
                                        .arg(text.left(200));
            // Lengths and carries must match the whole-text run under every cutting.
            QVERIFY2(fed.state.durationSeconds == whole.state.durationSeconds, qPrintable(context));
            QVERIFY2(fed.state.carry == whole.state.carry, qPrintable(context));
            for (const ProgressDisplay &shown : fed.shown) {
                verifyOnTheBar(shown, context);
                if (QTest::currentTestFailed())
                    return;
                // A display from a cut run may skip lines but must equal some whole line's display
                // once the spinner is stripped.
                QVERIFY2(possible.contains(withoutSpinner(shown.label)),
                         qPrintable(shown.label + " / " + context));
            }
        }
    }
}

// No application object is created; the parsers need no event loop.
QTEST_APPLESS_MAIN(tst_Progress)
#include "tst_progress.moc"
