/*
 * Exercises the command-line parser, profile resolution, the help, usage and manual texts, the
 * early language lookup, the hand-off reader and terminal escaping, mostly as Qt data-driven
 * tests. Each _data function builds a table of rows, and QtTest runs the matching slot once for
 * each row, fetching its columns by name. Translations are installed before any test runs, so
 * every message compared below is the English one. A usage error must come from the parser or,
 * when the parser accepts the arguments, from ResolveProfile. Hand-off messages are fed whole, in
 * pieces, one byte at a time and split at every byte.
 */
#include "app/commandline.h"
#include "app/handoff.h"
#include "app/language.h"
#include "app/terminaltext.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The command line as the program reads it: modes, values, the usage errors in their words, the
// help and the manual that must name every option; and the message a second start hands over.
// The texts are compared in English, as the program shows them on an English desktop.
class tst_CommandLine : public QObject {
    Q_OBJECT

private slots:
    void terminalText_data();
    void terminalText();
    // QtTest calls initTestCase before any test slot, whatever its place in this list, so even
    // terminalText sees English texts. A failure here skips every test.
    void initTestCase() { QVERIFY(InstallTranslations(Language::English)); }
    void parse_data();
    void parse();
    void usageErrors_data();
    void usageErrors();
    void valueRanges_data();
    void valueRanges();
    void helpAndManualNameEveryOption();
    void languageBeforeParsing_data();
    void languageBeforeParsing();
    void handOffMessage_data();
    void handOffMessage();
};

using Mode = CommandLineRequest::Mode;

// Mode is stored as an int so the enum fits a test column. Files are given as the user types them,
// and parse() makes them absolute before comparing. An empty home or language means the option was
// not given.
void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("files"); // relative ones are made absolute
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("language");

    QTest::newRow("window") << QStringList{} << int(Mode::Window) << QStringList{} << ""
                            << "";
    QTest::newRow("window with files and a folder")
        << QStringList{"/v/a.mp4", "clips", "/v/no extension"} << int(Mode::Window)
        << QStringList{"/v/a.mp4", "clips", "/v/no extension"} << ""
        << "";
    // The trailing slash of /opt/v/ is dropped from the stored home, and options may follow file
    // names.
    QTest::newRow("home and language, options after files")
        << QStringList{"/v/a.mp4", "--home", "/opt/v/", "--lang", "en"} << int(Mode::Window)
        << QStringList{"/v/a.mp4"} << "/opt/v"
        << "en";
    // After --, every argument is a file even when it starts with a dash, so --batch here is a
    // name and the mode stays Window.
    QTest::newRow("-- takes a dash name as a file")
        << QStringList{"--", "-odd.flv", "--batch"} << int(Mode::Window)
        << QStringList{"-odd.flv", "--batch"} << ""
        << "";
    QTest::newRow("-h") << QStringList{"-h"} << int(Mode::Help) << QStringList{} << ""
                        << "";
    // Help wins over a mode and files: the files come back empty.
    QTest::newRow("--help beats everything else")
        << QStringList{"--batch", "a.flv", "--help"} << int(Mode::Help) << QStringList{} << ""
        << "";
    QTest::newRow("-v") << QStringList{"-v"} << int(Mode::Version) << QStringList{} << ""
                        << "";
    QTest::newRow("--version") << QStringList{"--version"} << int(Mode::Version) << QStringList{}
                               << ""
                               << "";
    QTest::newRow("batch") << QStringList{"--batch", "a.flv", "--lang", "zh"} << int(Mode::Batch)
                           << QStringList{"a.flv"} << ""
                           << "zh";
    // --home=/h is the joined form of --home /h and gives the same stored value.
    QTest::newRow("dry run with --option=value")
        << QStringList{"--dry-run", "--home=/h", "a.flv"} << int(Mode::DryRun)
        << QStringList{"a.flv"} << "/h"
        << "";
}

void tst_CommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(QStringList, files);
    QFETCH(QString, home);
    QFETCH(QString, language);

    // Every row here must parse cleanly; on failure the parser's message is printed.
    const CommandLineRequest request = ParseCommandLine(arguments);
    QVERIFY2(request.error.isEmpty(), qPrintable(request.error));
    QCOMPARE(int(request.mode), mode);
    // Relative names resolve against the test's current directory, so clips becomes <cwd>/clips,
    // while absolute ones pass through absoluteFilePath unchanged.
    QStringList absolute;
    for (const QString &file : files)
        absolute << QDir::current().absoluteFilePath(file);
    QCOMPARE(request.files, absolute);
    QCOMPARE(request.home, home);
    QCOMPARE(request.language, language);
}

// Each row pairs arguments with the exact English message. Where several faults appear, the row
// shows which one is reported.
void tst_CommandLine::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown long option")
        << QStringList{"--dry-run", "--speed", "2", "a.flv"} << "unknown option --speed";
    QTest::newRow("unknown short option") << QStringList{"-x", "a.flv"} << "unknown option -x";
    // A switch that takes no value is unknown in its joined form and is named with the value
    // attached.
    QTest::newRow("a switch with a value")
        << QStringList{"--batch=1", "a.flv"} << "unknown option --batch=1";
    QTest::newRow("missing value")
        << QStringList{"--dry-run", "a.flv", "--output"} << "--output needs a value";
    QTest::newRow("unknown format")
        << QStringList{"--dry-run", "--format", "wmv", "a.flv"} << "unknown format wmv";
    // A number past the known formats is reported the same way as an unknown word.
    QTest::newRow("format out of range")
        << QStringList{"--dry-run", "--format", "9", "a.flv"} << "unknown format 9";
    QTest::newRow("bad size") << QStringList{"--dry-run", "--size", "big", "a.flv"}
                              << "bad value for --size: big";
    // Only the first bad value is reported: --fps x is named, and --rate y is never mentioned.
    QTest::newRow("first bad value is the one named")
        << QStringList{"--dry-run", "--fps", "x", "--rate", "y", "a.flv"}
        << "bad value for --fps: x";
    QTest::newRow("bad channels") << QStringList{"--dry-run", "--channels", "5.1", "a.flv"}
                                  << "bad value for --channels: 5.1";
    QTest::newRow("progress other than json")
        << QStringList{"--batch", "--progress", "xml", "a.flv"} << "bad value for --progress: xml";
    // --progress is checked against the mode, so even the valid value json fails without --batch.
    QTest::newRow("progress without a batch")
        << QStringList{"--dry-run", "--progress", "json", "a.flv"} << "--progress needs --batch";
    // An empty home is refused with nothing after the colon and space.
    QTest::newRow("empty home") << QStringList{"--home", ""} << "bad value for --home: ";
    QTest::newRow("bad language") << QStringList{"--lang", "fr"} << "bad value for --lang: fr";
    // Two modes given together produce one message naming all four exclusive options, not just the
    // two that were given.
    QTest::newRow("both modes") << QStringList{"--batch", "--dry-run", "a.flv"}
                                << "--batch, --dry-run, --formats and --export-profile exclude each other";
    QTest::newRow("no files") << QStringList{"--dry-run"} << "no input files";
    QTest::newRow("empty file name") << QStringList{"--batch", ""} << "an empty file name";
    // Conversion options on a plain window start are refused rather than ignored, whether they
    // come before or after the file.
    QTest::newRow("conversion options without a mode")
        << QStringList{"a.flv", "--size", "320x240"}
        << "conversion options need --batch or --dry-run";
    QTest::newRow("a format without a mode") << QStringList{"--format", "mpg", "a.flv"}
                                             << "conversion options need --batch or --dry-run";
    // The jobs message adds the allowed range 1 to 16 alike for zero, for 17 and for a word that
    // is not a number.
    QTest::newRow("no jobs") << QStringList{"--dry-run", "--jobs", "0", "a.flv"}
                             << "bad value for --jobs: 0 (1 to 16 files at once)";
    QTest::newRow("too many jobs") << QStringList{"--dry-run", "--jobs", "17", "a.flv"}
                                   << "bad value for --jobs: 17 (1 to 16 files at once)";
    QTest::newRow("jobs not a number") << QStringList{"--dry-run", "--jobs", "two", "a.flv"}
                                       << "bad value for --jobs: two (1 to 16 files at once)";
}

void tst_CommandLine::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    CommandLineRequest request = ParseCommandLine(arguments);
    // A word of none of the nine formats may name a profile: the loaded ones decide.
    if (request.mode != Mode::UsageError) {
        // ResolveProfile gets a default-constructed ProfileStore here, and the row's message must
        // be what it returns. A non-empty result is required, so every row is an error one way or
        // the other.
        request.error = ResolveProfile(request, ProfileStore());
        QVERIFY(!request.error.isEmpty());
    }
    QCOMPARE(request.error, error);
}

// Values the encoders cannot take are refused, naming the range; the ends of each range pass.
void tst_CommandLine::valueRanges_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("range"); // in the message; empty: accepted

    // Each range string is the tail of the refusal message, and rows with an empty range must be
    // accepted. Each side of a size is checked on its own: 16x16 and 4096x4096 pass, while
    // 4097x720 and 1280x15 fail.
    const QString size = "16 to 4096 pixels each";
    QTest::newRow("size far too large") << "--size"
                                        << "99999x99999" << size;
    QTest::newRow("size too wide") << "--size"
                                   << "4097x720" << size;
    QTest::newRow("size too low") << "--size"
                                  << "1280x15" << size;
    QTest::newRow("smallest size") << "--size"
                                   << "16x16"
                                   << "";
    QTest::newRow("largest size") << "--size"
                                  << "4096x4096"
                                  << "";
    // original keeps the source size; it is not a WxH value, so no range applies.
    QTest::newRow("original size") << "--size"
                                   << "original"
                                   << "";

    const QString video = "16 to 16000 kbit/s";
    QTest::newRow("video bitrate 0") << "--vbitrate"
                                     << "0" << video;
    // Fractional bitrates are compared with the limit, so 15.9 falls below 16.
    QTest::newRow("video bitrate too low") << "--vbitrate"
                                           << "15.9" << video;
    QTest::newRow("video bitrate too high") << "--vbitrate"
                                            << "16001" << video;
    QTest::newRow("video bitrate ends") << "--vbitrate"
                                        << "16000"
                                        << "";

    const QString fps = "1 to 60 frames per second";
    QTest::newRow("frame rate 100000") << "--fps"
                                       << "100000" << fps;
    QTest::newRow("frame rate 0") << "--fps"
                                  << "0" << fps;
    QTest::newRow("frame rate 60.5") << "--fps"
                                     << "60.5" << fps;
    // 29.97 lies inside 1 to 60, so frame rates need not be whole numbers.
    QTest::newRow("frame rate 29.97") << "--fps"
                                      << "29.97"
                                      << "";

    const QString rate = "8000 to 48000 Hz";
    QTest::newRow("sample rate 9999999") << "--rate"
                                         << "9999999" << rate;
    QTest::newRow("sample rate 7999") << "--rate"
                                      << "7999" << rate;
    QTest::newRow("sample rate 96000") << "--rate"
                                       << "96000" << rate;
    QTest::newRow("sample rate 8000") << "--rate"
                                      << "8000"
                                      << "";

    const QString audio = "8 to 320 kbit/s";
    // A value far beyond the range of a 32-bit int is still reported as out of range, not as a bad
    // value.
    QTest::newRow("audio bitrate 99999999999") << "--abitrate"
                                               << "99999999999" << audio;
    QTest::newRow("audio bitrate 0") << "--abitrate"
                                     << "0" << audio;
    QTest::newRow("audio bitrate 321") << "--abitrate"
                                       << "321" << audio;
    // 10.2 passes, so audio bitrates may be fractional within 8 to 320.
    QTest::newRow("audio bitrate 10.2") << "--abitrate"
                                        << "10.2"
                                        << "";
}

void tst_CommandLine::valueRanges()
{
    QFETCH(QString, option);
    QFETCH(QString, value);
    QFETCH(QString, range);

    // Dry run, the mpg format and one absolute file make a valid request, so the option under test
    // is the only thing that can fail.
    CommandLineRequest request
        = ParseCommandLine({"--dry-run", "--format", "mpg", option, value, "/a/b.flv"});
    if (range.isEmpty()) {
        QVERIFY2(request.error.isEmpty(), qPrintable(request.error));
        QCOMPARE(request.mode, Mode::DryRun);
        // An accepted value must also survive profile resolution, which returns an empty string on
        // success.
        QCOMPARE(ResolveProfile(request, ProfileStore()), QString());
        return;
    }
    QCOMPARE(request.mode, Mode::UsageError);
    // Only the start, '<option> <value> is out of range', and the range at the end are compared.
    // For example, --fps 0 must begin '--fps 0 is out of range' and end with '1 to 60 frames per
    // second'.
    QVERIFY2(request.error.startsWith(option + " " + value + " is out of range")
                 && request.error.endsWith(range),
             qPrintable(request.error));
}

void tst_CommandLine::helpAndManualNameEveryOption()
{
    // VELKARIN_SOURCE_DIR is a macro this test is compiled with, so the manual page is read from
    // the source tree.
    QFile manual(VELKARIN_SOURCE_DIR "/docs/velkarin.1");
    QVERIFY(manual.open(QIODevice::ReadOnly));
    // Manual-page source writes dashes as \-; replacing them lets plain names such as --help be
    // found.
    const QString page = QString::fromUtf8(manual.readAll()).replace("\\-", "-");
    const QString help = HelpText();
    // section("options:", 0, 0) is the usage text before its first 'options:'. The help must open
    // with exactly that part, so the two agree on the synopsis.
    QVERIFY(help.startsWith(UsageText().section("options:", 0, 0)));

    QStringList options;
    // The lookbehind rejects a match that follows a word character or a dash. So --dry-run is
    // taken whole, and neither its inner -run nor the -h in a word like a-h counts.
    const QRegularExpression option("(?<![\\w-])(--[a-z][a-z-]*|-[hv])\\b");
    for (auto it = option.globalMatch(help); it.hasNext();)
        options << it.next().captured(1);
    options.removeDuplicates();
    // At least 14 distinct names guards against the pattern matching too little; the names found
    // are printed on failure.
    QVERIFY2(options.size() >= 14, qPrintable(options.join(' ')));
    for (const QString &name : options) {
        QVERIFY2(page.contains(name), qPrintable(name + " is not in the manual"));
        // --batch and --dry-run are exempt from the usage check, but every other option must
        // appear in the usage text.
        if (name != "--batch" && name != "--dry-run")
            QVERIFY2(UsageText().contains(name), qPrintable(name + " is not in the usage"));
        // Every option the help names is one the parser takes.
        const CommandLineRequest request = ParseCommandLine({name});
        // An option given alone may still fail for a missing value or missing files. Only an
        // 'unknown option' error would show that the parser lacks the name.
        QVERIFY2(!request.error.startsWith("unknown option"), qPrintable(request.error));
    }
    // The version text is a single line ending in a newline.
    QCOMPARE(VersionText(), "Velkarin 9.8.0\n");
}

// LanguageOption scans the raw arguments for --lang before full parsing. It skips unknown options,
// takes the joined form, keeps the last value, yields empty for a bad or missing value, and treats
// anything after -- as a file.
void tst_CommandLine::languageBeforeParsing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");
    QTest::newRow("none") << QStringList{"--batch", "a.flv"} << "";
    QTest::newRow("after a bad option") << QStringList{"--speed", "--lang", "zh"} << "zh";
    QTest::newRow("joined form") << QStringList{"--lang=en", "a.flv"} << "en";
    QTest::newRow("last one wins") << QStringList{"--lang", "zh", "--lang", "en"} << "en";
    QTest::newRow("a bad value leaves the desktop's") << QStringList{"--lang", "fr"} << "";
    QTest::newRow("no value") << QStringList{"--lang"} << "";
    QTest::newRow("a file after --") << QStringList{"--", "--lang", "zh"} << "";
}

void tst_CommandLine::languageBeforeParsing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    QCOMPARE(LanguageOption(arguments), language);
}

// Rows give the chunks in arrival order, the final reader state and the files read so far. More
// means the message is not finished, Done that it is complete, and Bad that it is refused.
void tst_CommandLine::handOffMessage_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("files");

    using State = HandOffMessage::State;
    // The paths hold a space, multi-byte UTF-8 and a line break, and all of them must come back
    // unchanged.
    const QStringList files{"/v/a b.mp4", QStringLiteral("/视频/片段.flv"), "/v/line\nbreak"};
    // HandOffServer::Message builds the bytes a second start sends; ParseHandOff must read them
    // back.
    const QByteArray whole = HandOffServer::Message(files);
    QTest::newRow("whole") << QByteArrayList{whole} << int(State::Done) << files;
    QTest::newRow("no files") << QByteArrayList{HandOffServer::Message({})} << int(State::Done)
                              << QStringList{};
    // A chunk may end anywhere: in the header, in a path, in a character.
    const qsizetype inChinese = whole.indexOf("\xe7\x89\x87") + 1;
    // The second piece ends one byte into the three-byte sequence, and the third starts with its
    // other two bytes plus one more.
    QTest::newRow("in pieces") << QByteArrayList{whole.left(5), whole.mid(5, inChinese - 5),
                                                 whole.mid(inChinese, 3), whole.mid(inChinese + 3)}
                               << int(State::Done) << files;
    QTest::newRow("cut in the header")
        << QByteArrayList{whole.left(5)} << int(State::More) << QStringList{};
    // Dropping the last 4 bytes leaves the final path unfinished, so only the first two files are
    // reported, and the state is More.
    QTest::newRow("cut in a path")
        << QByteArrayList{whole.left(whole.size() - 4)} << int(State::More) << files.mid(0, 2);
    // All three files are read, but without the last byte the state stays More, so the end mark is
    // required for Done.
    QTest::newRow("before the end mark")
        << QByteArrayList{whole.chopped(1)} << int(State::More) << files;
    // A header of another protocol is refused at once instead of waiting for more bytes.
    QTest::newRow("another header")
        << QByteArrayList{"GET / HTTP/1.1\r\n"} << int(State::Bad) << QStringList{};
    // Bytes after the end mark make the message Bad, whether they come in the same chunk or in a
    // later one.
    QTest::newRow("bytes after the end")
        << QByteArrayList{whole + "x"} << int(State::Bad) << QStringList{};
    QTest::newRow("bytes after the end, later")
        << QByteArrayList{whole, "x"} << int(State::Bad) << QStringList{};
    // The second start makes its paths absolute; a relative one would name a file relative to
    // wherever the window runs.
    QTest::newRow("relative path")
        << QByteArrayList{HandOffServer::Message({"/v/a.mp4", "clip.mp4"})} << int(State::Bad)
        << QStringList{};
    // A resource path beginning with ':' is refused like a relative one.
    QTest::newRow("resource path") << QByteArrayList{HandOffServer::Message({":/art/app.svg"})}
                                   << int(State::Bad) << QStringList{};
    // Sixteen bytes of a real message followed by MaxMessageBytes more exceed the limit, so the
    // message is Bad before any end mark arrives.
    QTest::newRow("too large") << QByteArrayList{whole.left(16),
                                                 QByteArray(HandOffServer::MaxMessageBytes, 'a')}
                               << int(State::Bad) << QStringList{};
}

// Each message is also read one byte at a time and cut in two at every place: the result must
// not depend on how the bytes arrive.
void tst_CommandLine::handOffMessage()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(int, state);
    QFETCH(QStringList, files);
    // The reader state is passed in by value and returned, so each call takes the previous state
    // and returns the next.
    HandOffMessage read;
    for (const QByteArray &chunk : chunks)
        read = ParseHandOff(std::move(read), chunk);
    QCOMPARE(int(read.state), state);
    QCOMPARE(read.files, files);

    const QByteArray whole = chunks.join();
    // Inputs over 4096 bytes skip the bytewise and split checks, which cost one parse per byte and
    // one per cut.
    if (whole.size() > 4096)
        return;
    HandOffMessage bytewise;
    for (char byte : whole)
        bytewise = ParseHandOff(std::move(bytewise), QByteArrayView(&byte, 1));
    QCOMPARE(int(bytewise.state), state);
    QCOMPARE(bytewise.files, files);
    // cut runs from 0 up to the size inclusive, so an empty first or second half is covered; {} is
    // a fresh reader.
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        const HandOffMessage halves
            = ParseHandOff(ParseHandOff({}, whole.left(cut)), whole.mid(cut));
        // On a mismatch, the failing cut position is printed.
        QVERIFY2(int(halves.state) == state && halves.files == files,
                 qPrintable(QString::number(cut)));
    }
}

void tst_CommandLine::terminalText_data()
{
    // Escapes are \x followed by two uppercase hex digits.
    QTest::addColumn<QByteArray>("bytes"); // a name as the file system holds it
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("text"); // valid UTF-8
    // clang-format off
    QTest::newRow("plain") << QByteArray("/v/my clip.flv") << "/v/my clip.flv" << true;
    QTest::newRow("Chinese") << QByteArray("/v/\xe8\xa7\x86\xe9\xa2\x91.flv") << QString::fromUtf8("/v/视频.flv") << true;
    QTest::newRow("escape and bell") << QByteArray("a\x1b]0;x\x07.flv") << "a\\x1B]0;x\\x07.flv" << true;
    QTest::newRow("line break, tab, return") << QByteArray("a\nb\tc\rd") << "a\\x0Ab\\x09c\\x0Dd" << true;
    // DEL and the two-byte C1 character are valid UTF-8 yet still escaped; the C1 character
    // appears as one code point, \x9B, not as its two bytes.
    QTest::newRow("DEL and C1 CSI") << QByteArray("a\x7f\xc2\x9b" "2J") << "a\\x7F\\x9B2J" << true;
    // Each byte of invalid UTF-8 is escaped on its own, so the lone E9 becomes \xE9 and the rest
    // of the name stays readable.
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9.flv") << "caf\\xE9.flv" << false;
    QTest::newRow("cut-off sequence at the end") << QByteArray("a\xe8\xa7") << "a\\xE8\\xA7" << false;
    // Overlong and surrogate encodings count as invalid UTF-8, so each of their bytes is escaped.
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf" "b") << "a\\xC0\\xAFb" << false;
    QTest::newRow("surrogate half") << QByteArray("a\xed\xa0\x80") << "a\\xED\\xA0\\x80" << false;
    // clang-format on
}

// What --batch prints of a name: control characters escaped, bytes that are no UTF-8 too; and
// a name that is not UTF-8 is refused with its bytes shown.
void tst_CommandLine::terminalText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, text);
    // TerminalText takes raw bytes as well as a QString, and for valid text both must give the
    // same result.
    QCOMPARE(TerminalText(bytes), shown);
    QCOMPARE(IsUtf8Text(bytes), text);
    if (text)
        QCOMPARE(TerminalText(QString::fromUtf8(bytes)), shown);
    // UndecodableArgumentError is empty when all arguments are valid UTF-8. Otherwise its message
    // contains the bad argument in escaped form.
    const QString error = UndecodableArgumentError({"--batch", bytes, "ok.flv"});
    QCOMPARE(error.isEmpty(), text);
    if (!text)
        QVERIFY2(error.contains(shown), qPrintable(error));
}

// Runs without a GUI application object. The .moc include supplies meta-object code for a QObject
// class defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
