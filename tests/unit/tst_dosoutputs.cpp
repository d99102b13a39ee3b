/*
 * Runs DOSOutputs, a runner of one external command at a time, against a fake encoder whose
 * arguments script its output, exit code, crash, sleeps and signal handling. Recorder captures the
 * ReceiveOutputs, CommandOver and Failed signals, and it snapshots everything delivered at the
 * moment a run ends, so tests can require that no output trails CommandOver. Fixture files made in
 * initTestCase supply large multi-byte output and an executable that no system can start. The
 * tests cover chunking and UTF-8 borders, failed starts, handlers that spin the event loop,
 * repeated and chained runs, refusal of overlapping runs, and stopping or destroying a running
 * child.
 */
#include "process/dosoutputs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <utility>

namespace {

// Guards against a hang only; nothing here measures time.
constexpr int Patience = 30000;

// VELKARIN_FAKE_ENCODER is the fake program's path, given at compile time; the third Command
// member is left empty.
Command fake(const QStringList &arguments)
{
    return {VELKARIN_FAKE_ENCODER, arguments, {}};
}

// Everything one runner reports, with the output as it stood when the run was declared over.
struct Recorder {
    // The lambdas use the runner as context and capture this, so the recorder must stay alive for
    // as long as the runner can emit.
    explicit Recorder(DOSOutputs &runner)
    {
        QObject::connect(&runner, &DOSOutputs::ReceiveOutputs, &runner,
                         [this](const QString &chunk) { chunks << chunk; });
        QObject::connect(&runner, &DOSOutputs::CommandOver, &runner,
                         [this](int exitCode, bool crashed) {
                             overs << qMakePair(exitCode, crashed);
                             // The join is taken at this moment so tests can compare what had
                             // arrived before CommandOver with everything delivered later.
                             deliveredAtOver = chunks.join(QString());
                         });
        QObject::connect(&runner, &DOSOutputs::Failed, &runner,
                         [this](const QString &message) { failures << message; });
    }

    QStringList chunks;
    // One pair is added for each CommandOver: the exit code and whether the child crashed.
    QList<QPair<int, bool>> overs;
    QString deliveredAtOver;
    QStringList failures;
};

// Mixed one-, two-, three- and four-byte characters, so chunk and read borders fall inside them.
QByteArray floodText(qsizetype size)
{
    // Each line carries a counter, so lines differ. The size check runs only between whole lines,
    // so the result may exceed size by part of a line.
    const QString line = QStringLiteral("Pos: 1.0s ( 5%) éß 中文 😀 time=%1\n");
    QByteArray text;
    for (int i = 0; text.size() < size; ++i)
        text += line.arg(i).toUtf8();
    return text;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // This returns true only if the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Outputs() is the end of everything delivered, as much of it as the tail holds.
void verifyTail(const DOSOutputs &runner, const QString &delivered)
{
    const QString tail = runner.Outputs();
    // OutputsTailCharacters caps how much output the runner keeps.
    QVERIFY(tail.size() <= DOSOutputs::OutputsTailCharacters);
    // Only a character cut in half at the tail's start is left out.
    QVERIFY(tail.size() >= std::min(delivered.size(), DOSOutputs::OutputsTailCharacters - 1));
    // The kept tail must be a suffix of what the handlers received; with 10 characters delivered
    // and a larger cap, the tail is all 10.
    QVERIFY(delivered.endsWith(tail));
}

} // namespace

class tst_DOSOutputs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void runs_data();
    void runs();
    void failedStarts_data();
    void failedStarts();
    void handlerLettingEventsRunLosesNothing();
    void argumentReplacesStoredCommand();
    void nextRunStartsFromCommandOver();
    void secondStartWhileRunningIsRefused();
    void sameNamedProcessDoesNotDelayEnd();
    void stop_data();
    void stop();
    void destructorEndsChild();

private:
    // m_dir holds the fixture files for the whole run. m_flood is at least 1 MiB of whole lines,
    // and m_tail is its leading whole lines up to byte 60000.
    QTemporaryDir m_dir;
    QByteArray m_flood;
    QByteArray m_tail;
};

void tst_DOSOutputs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_flood = floodText(1024 * 1024);
    // Less than a pipe holds, so a child writes all of it and exits before anything is read.
    m_tail = m_flood.left(m_flood.lastIndexOf('\n', 60000) + 1);
    QVERIFY(writeFile(m_dir.filePath("flood.txt"), m_flood));
    QVERIFY(writeFile(m_dir.filePath("tail.txt"), m_tail));
    // Executable, but no program the system can start.
    QVERIFY(writeFile(m_dir.filePath("garbage"), QByteArray(64, '\x01')));
    // Read and execute for the owner only, so the start passes the permission check and fails
    // afterwards.
    QVERIFY(QFile::setPermissions(m_dir.filePath("garbage"), QFile::ReadOwner | QFile::ExeOwner));
}

void tst_DOSOutputs::runs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashed");

    QTest::newRow("silent") << QStringList() << QString() << 0 << false;
    // The fake encoder turns escapes such as \n in its argument text into bytes, so partial\n
    // prints a real line break.
    QTest::newRow("exit code") << QStringList{"--print", "partial\\n", "--exit", "3"} << "partial\n"
                               << 3 << false;
    // A crashed run's exit code is not compared.
    QTest::newRow("crash") << QStringList{"--print", "before\\n", "--crash"} << "before\n"
                           << 0 << true;
    QTest::newRow("pipe full at exit") << QStringList{"--print-file", m_dir.filePath("tail.txt")}
                                       << QString::fromUtf8(m_tail) << 0 << false;
    QTest::newRow("1 MB flood") << QStringList{"--print-file", m_dir.filePath("flood.txt")}
                                << QString::fromUtf8(m_flood) << 0 << false;
    QTest::newRow("split three-byte character")
        << QStringList{"--split-utf8"} << QString::fromUtf8("<中>") << 0 << false;
    // The four-byte character is split across two writes 200 ms apart, so the runner must hold the
    // first two bytes until the rest arrives.
    QTest::newRow("split four-byte character")
        << QStringList{"--print", "\\xf0\\x9f", "--sleep", "200", "--print", "\\x98\\x80"}
        << QString::fromUtf8("😀") << 0 << false;
    // Output that ends inside a character yields one replacement character for the unfinished
    // bytes.
    QTest::newRow("ends inside a character")
        << QStringList{"--print", "ab\\xe4\\xb8"} << QString("ab") + QChar::ReplacementCharacter
        << 0 << false;
    // Reaching 'end' shows the child sees end of input at once instead of waiting on standard
    // input.
    QTest::newRow("no standard input")
        << QStringList{"--cat-stdin", "--print", "end"} << "end" << 0 << false;
}

void tst_DOSOutputs::runs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QFETCH(int, exitCode);
    QFETCH(bool, crashed);

    DOSOutputs runner;
    Recorder recorder(runner);
    runner.setCommandLine(fake(arguments));
    // Called without an argument, ExecuteCommand runs the command set by setCommandLine.
    QVERIFY(runner.ExecuteCommand());
    QVERIFY(runner.isRunning());
    QTRY_COMPARE_WITH_TIMEOUT(recorder.overs.size(), 1, Patience);

    QVERIFY(!runner.isRunning());
    QCOMPARE(recorder.failures, QStringList());
    QCOMPARE(runner.crashed(), crashed);
    QCOMPARE(recorder.overs.first().second, crashed);
    if (!crashed) {
        QCOMPARE(runner.exitCode(), exitCode);
        QCOMPARE(recorder.overs.first().first, exitCode);
    }
    // Chunks are non-empty and at most 1024 characters. None starts with the low half of a
    // surrogate pair, so a four-byte character is never split between chunks.
    for (const QString &chunk : std::as_const(recorder.chunks)) {
        QVERIFY(!chunk.isEmpty());
        QVERIFY(chunk.size() <= 1024);
        QVERIFY2(!chunk.front().isLowSurrogate(), "a surrogate pair was split between chunks");
    }
    QCOMPARE(recorder.deliveredAtOver.toUtf8(), expected.toUtf8());
    verifyTail(runner, recorder.deliveredAtOver);

    // Nothing trails the end of the run.
    QTest::qWait(50);
    // Waiting 50 ms with the event loop running gives late signals a chance to appear.
    QCOMPARE(recorder.overs.size(), 1);
    QCOMPARE(recorder.chunks.join(QString()), expected);
}

void tst_DOSOutputs::failedStarts_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("message");
    // reportedLater is the expected return of ExecuteCommand: true only where the start is
    // attempted and fails afterwards. Every row expects exactly one Failed message and no
    // CommandOver.
    QTest::addColumn<bool>("reportedLater");

    const QString notFound = "File or command not found";
    // A default Command has an empty program and gets its own message.
    QTest::newRow("empty") << Command() << "Command Line empty" << false;
    QTest::newRow("missing path") << Command{"/nonexistent/velkarin/conv", {"-o", "x"}, {}}
                                  << notFound << false;
    QTest::newRow("missing on PATH")
        << Command{"velkarin-no-such-tool", {}, {}} << notFound << false;
    // A readable file without execute permission is reported the same way as a missing one.
    QTest::newRow("not executable")
        << Command{m_dir.filePath("flood.txt"), {}, {}} << notFound << false;
    QTest::newRow("executable but no program")
        << Command{m_dir.filePath("garbage"), {}, {}} << notFound << true;
}

void tst_DOSOutputs::failedStarts()
{
    QFETCH(Command, command);
    QFETCH(QString, message);
    QFETCH(bool, reportedLater);

    DOSOutputs runner;
    Recorder recorder(runner);
    QCOMPARE(runner.ExecuteCommand(command), reportedLater);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.failures, QStringList{message}, Patience);
    QVERIFY(!runner.isRunning());
    QCOMPARE(recorder.overs.size(), 0);

    // Still usable, and the failed start leaves no late event behind.
    QVERIFY(runner.ExecuteCommand(fake({"--print", "again"})));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.overs.size(), 1, Patience);
    QCOMPARE(runner.Outputs(), QString("again"));
    // The earlier failure is still the only one.
    QCOMPARE(recorder.failures.size(), 1);
}

// A handler that opens a modal dialog runs a nested event loop; the child ends meanwhile.
void tst_DOSOutputs::handlerLettingEventsRunLosesNothing()
{
    DOSOutputs runner;
    Recorder recorder(runner);
    bool nested = false;
    // The first handler call waits 300 ms with the event loop running. std::exchange makes later
    // calls return at once, including those delivered during that wait.
    connect(&runner, &DOSOutputs::ReceiveOutputs, this, [&nested] {
        if (std::exchange(nested, true))
            return;
        QTest::qWait(300);
    });
    // The child prints, sleeps 50 ms, then writes the tail file and exits while the first handler
    // is still waiting.
    QVERIFY(runner.ExecuteCommand(fake(
        {"--print", "first\\n", "--sleep", "50", "--print-file", m_dir.filePath("tail.txt")})));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.overs.size(), 1, Patience);
    // Output that arrived during the nested loop must still come before CommandOver, with nothing
    // lost or delivered twice.
    QCOMPARE(recorder.deliveredAtOver, "first\n" + QString::fromUtf8(m_tail));
    QCOMPARE(recorder.chunks.join(QString()), recorder.deliveredAtOver);
    verifyTail(runner, recorder.deliveredAtOver);
}

void tst_DOSOutputs::argumentReplacesStoredCommand()
{
    DOSOutputs runner;
    Recorder recorder(runner);
    runner.setCommandLine(fake({"--print", "stored"}));
    const Command replacement = fake({"--print", "replacement"});

    // A command passed to ExecuteCommand replaces the stored one, so the next argument-less run
    // repeats it.
    QVERIFY(runner.ExecuteCommand(replacement));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.overs.size(), 1, Patience);
    QCOMPARE(runner.Outputs(), QString("replacement"));
    QCOMPARE(runner.CommandLine(), replacement);

    QVERIFY(runner.ExecuteCommand());
    QTRY_COMPARE_WITH_TIMEOUT(recorder.overs.size(), 2, Patience);
    QCOMPARE(runner.Outputs(), QString("replacement"));
    QCOMPARE(recorder.chunks, QStringList({"replacement", "replacement"}));
}

void tst_DOSOutputs::nextRunStartsFromCommandOver()
{
    DOSOutputs runner;
    Recorder recorder(runner);
    QStringList outputs;
    // Starting the next run from inside CommandOver must work. The handler chains runs that print
    // 1 and 2, then stops after three outputs.
    connect(&runner, &DOSOutputs::CommandOver, this, [&] {
        outputs << runner.Outputs();
        if (outputs.size() < 3)
            QVERIFY(runner.ExecuteCommand(fake({"--print", QString::number(outputs.size())})));
    });
    QVERIFY(runner.ExecuteCommand(fake({"--print", "0"})));
    QTRY_COMPARE_WITH_TIMEOUT(outputs.size(), 3, Patience);
    // Each Outputs() holds only its own run, so output is cleared when a new run starts.
    QCOMPARE(outputs, QStringList({"0", "1", "2"}));
    QVERIFY(!runner.isRunning());
}

void tst_DOSOutputs::secondStartWhileRunningIsRefused()
{
    DOSOutputs runner;
    Recorder recorder(runner);
    const Command first = fake({"--print", "first", "--sleep", "300"});
    QVERIFY(runner.ExecuteCommand(first));
    // A start during a run returns false, emits Failed once, and leaves the running command and
    // its output untouched.
    QVERIFY(!runner.ExecuteCommand(fake({"--print", "second"})));
    QCOMPARE(recorder.failures.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.overs.size(), 1, Patience);
    QCOMPARE(runner.Outputs(), QString("first"));
    QCOMPARE(runner.CommandLine(), first);
}

void tst_DOSOutputs::sameNamedProcessDoesNotDelayEnd()
{
    QProcess other;
    // A hanging instance of the same program stands for an unrelated process with the encoder's
    // name.
    other.start(VELKARIN_FAKE_ENCODER, {"--hang"});
    QVERIFY(other.waitForStarted());

    DOSOutputs runner;
    Recorder recorder(runner);
    // Giving the runner that process name must neither make its run wait for the other process nor
    // end it.
    runner.setEncoderProcessName("fake_encoder");
    QVERIFY(runner.ExecuteCommand(fake({"--print", "done"})));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.overs.size(), 1, Patience);
    QCOMPARE(other.state(), QProcess::Running);
    QCOMPARE(runner.Outputs(), QString("done"));

    other.kill();
    QVERIFY(other.waitForFinished());
}

void tst_DOSOutputs::stop_data()
{
    QTest::addColumn<bool>("ignoreTerm");
    QTest::newRow("ends on SIGTERM") << false;
    QTest::newRow("ignores SIGTERM") << true;
}

// Ended by SIGTERM, or killed once the grace has passed; either way its id stays known, so
// whoever owns the run can clean up after it.
void tst_DOSOutputs::stop()
{
    QFETCH(bool, ignoreTerm);
    QStringList arguments{"--print-pid", "--hang"};
    if (ignoreTerm)
        arguments.prepend("--ignore-term");

    DOSOutputs runner;
    Recorder recorder(runner);
    // lastProcessId is 0 before any run.
    QCOMPARE(runner.lastProcessId(), 0);
    runner.Stop(); // idle: nothing to stop
    QVERIFY(runner.ExecuteCommand(fake(arguments)));
    // The fake encoder prints its id, then hangs. The anchors require the whole line to have
    // arrived.
    const QRegularExpression pidLine("^pid=(\\d+)\n$");
    QTRY_VERIFY_WITH_TIMEOUT(pidLine.match(runner.Outputs()).hasMatch(), Patience);
    const qint64 pid = pidLine.match(runner.Outputs()).captured(1).toLongLong();
    QCOMPARE(runner.lastProcessId(), pid);
    runner.Stop();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.overs.size(), 1, Patience);
    // A stopped run counts as crashed, both in the signal and in crashed().
    QVERIFY(recorder.overs.first().second);
    QVERIFY(runner.crashed());
    QVERIFY(!runner.isRunning());
    QCOMPARE(runner.lastProcessId(), pid);
    // kill with signal 0 sends nothing and only checks the id; -1 means the process is gone.
    QCOMPARE(::kill(pid, 0), -1);
}

void tst_DOSOutputs::destructorEndsChild()
{
    qint64 pid = 0;
    {
        DOSOutputs runner;
        Recorder recorder(runner);
        // --ignore-term means the destructor cannot end this child with SIGTERM alone.
        QVERIFY(runner.ExecuteCommand(fake({"--ignore-term", "--print-pid", "--hang"})));
        const QRegularExpression pidLine("pid=(\\d+)\n");
        QTRY_VERIFY_WITH_TIMEOUT(pidLine.match(runner.Outputs()).hasMatch(), Patience);
        pid = pidLine.match(runner.Outputs()).captured(1).toLongLong();
        QVERIFY(pid > 0);
        // The child is alive before the runner goes out of scope.
        QCOMPARE(::kill(pid, 0), 0);
    }
    // Gone and reaped: not even a zombie keeps the id.
    QCOMPARE(::kill(pid, 0), -1);
    // ESRCH, rather than EPERM, shows that no process holds the id at all.
    QCOMPARE(errno, ESRCH);
}

// Runs without a GUI application object, and the .moc include supplies meta-object code for the
// test class.
QTEST_GUILESS_MAIN(tst_DOSOutputs)
#include "tst_dosoutputs.moc"
