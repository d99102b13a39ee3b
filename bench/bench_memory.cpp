// Peak memory of `velkarin --batch`, the built program as a real process, while its tool prints
// 64 MB of progress, against the same batch whose tool prints nothing: once for a file that
// converts and once for a file that fails. The tool is the fake encoder under the adapters'
// names. Prints figures and the goal; it asserts nothing.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr qint64 FloodBytes = 64LL * 1024 * 1024;

struct Peak {
    double mib = 0; // the program's peak resident set (VmHWM), from wait4
    int exitCode = -1;
};

// How many of the fake encoder's progress lines make FloodBytes (every line has the same length).
QByteArray floodLineCount()
{
    QProcess probe;
    probe.start(VELKARIN_FAKE_ENCODER, {"--flood-lines", "1000"});
    probe.waitForFinished();
    return QByteArray::number(FloodBytes / (probe.readAll().size() / 1000));
}

// Runs the batch with its output thrown away and waits for it; the resource use wait4 reports is
// the program's own (its tool is far smaller, and the peak is a maximum, not a sum).
Peak runBatch(const QTemporaryDir &home, const QString &format, const QByteArray &toolActions)
{
    const QByteArray program = QByteArray(VELKARIN_BUILD_DIR "/velkarin");
    std::vector<QByteArray> arguments{program,
                                      "--home",
                                      QFile::encodeName(home.path()),
                                      "--batch",
                                      "--format",
                                      format.toUtf8(),
                                      "--output",
                                      QFile::encodeName(home.filePath("out")),
                                      QFile::encodeName(home.filePath("in.flv"))};
    std::vector<QByteArray> environment;
    for (char **entry = environ; *entry; ++entry) {
        const QByteArray variable(*entry);
        if (!variable.startsWith("VELKARIN_FAKE_ARGS=")
            && !variable.startsWith("VELKARIN_WORK_DIR="))
            environment.push_back(variable);
    }
    environment.push_back("VELKARIN_FAKE_ARGS=" + toolActions);
    environment.push_back("VELKARIN_WORK_DIR=" + QFile::encodeName(home.filePath("work")));

    const auto pointers = [](std::vector<QByteArray> &texts) {
        std::vector<char *> list;
        for (QByteArray &text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char *> argv = pointers(arguments);
    std::vector<char *> envp = pointers(environment);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return {};

    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return {};
    return {usage.ru_maxrss / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

} // namespace

int main()
{
    QTemporaryDir home;
    QDir(home.path()).mkpath("data");
    for (const char *tool : {"conv", "coder", "coder2"})
        QFile::link(VELKARIN_FAKE_ENCODER, home.filePath(QString("data/") + tool));
    QFile input(home.filePath("in.flv"));
    input.open(QIODevice::WriteOnly);
    input.write("the fake encoder does not read its input");
    input.close();

    const QByteArray flood = "--flood-lines\n" + floodLineCount();
    std::printf("velkarin --batch, peak resident memory (VmHWM) with a tool printing %lld MiB of "
                "progress against one printing nothing:\n",
                FloodBytes / 1024 / 1024);
    std::printf("%-6s %-9s %10s %10s %10s\n", "format", "file", "silent", "64 MiB", "growth");
    bool unexpected = false;
    // mpg reads its tool through the stage-one runner and parser, mp3 through the stage-two ones.
    for (const QString format : {"mpg", "mp3"}) {
        for (const bool fails : {false, true}) {
            const QByteArray exit = fails ? "--exit\n1" : "";
            const Peak silent = runBatch(home, format, exit);
            const Peak loud = runBatch(home, format, fails ? flood + "\n" + exit : flood);
            const int expected = fails ? 1 : 0;
            unexpected |= silent.exitCode != expected || loud.exitCode != expected;
            std::printf("%-6s %-9s %7.1f MiB %6.1f MiB %6.1f MiB (goal <= 16 MiB)\n",
                        qPrintable(format), fails ? "fails" : "converts", silent.mib, loud.mib,
                        loud.mib - silent.mib);
        }
    }
    if (unexpected)
        std::printf("note: a batch ended with an unexpected exit status; the figures may not "
                    "show what they claim\n");
    return 0;
}
