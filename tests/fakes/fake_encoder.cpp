// fake_encoder: a console program whose behaviour the test picks, run as a real child.
//
// Options are actions, carried out in the order given:
//   --print TEXT        write TEXT as is; escapes \n \r \t \\ and \xHH (any byte)
//   --print-file PATH   write the bytes of PATH
//   --flood BYTES       write BYTES bytes of numbered 64-byte lines ("flood 0000000 ...\n")
//   --flood-lines N     write N progress-like lines (a "( 5%)" part and a "time=" field)
//   --split-utf8        write "<", half of U+4E2D, pause 200 ms, the rest, ">"
//   --sleep MS          pause
//   --wait-for PATH     pause until PATH exists (looked for every 10 ms)
//   --exit CODE         exit code at the end (default 0)
//   --crash             die by SIGSEGV (no core file)
//   --ignore-term       ignore SIGTERM and SIGINT (every polite quit request) from now on
//   --hang              never end on its own
//   --print-pid         write "pid=<process id>\n"
//   --cat-stdin         copy standard input to the output until it ends
//   --touch PATH        create PATH (a few bytes) at the end when the exit code is 0
//   --print-env NAME    write "NAME=<its value>\n"
//   --clock             write "clock=<CLOCK_MONOTONIC ns>\n" as the very last thing before exit
// Output is unbuffered: every action reaches the pipe before the next one starts.
//
// Under its own name an unknown option is an error (exit 2). Copied or linked under another
// name (conv, coder, ...) it stands in for an encoder: it ignores what it does not understand,
// takes further actions from the environment variable VELKARIN_FAKE_ARGS (one argument per
// line), and creates its output file at the end when the exit code is 0: the argument after
// "-o", or else the last argument when it is not an option (less a "file:" prefix). When one of its
// own arguments holds the text of VELKARIN_FAKE_FAIL_ON, it carries out its actions, then prints
// "error: cannot read <that argument>" and exits 1. As an encoder it also keeps the adapters'
// promise to end with the program: once its parent is no longer the process that
// VELKARIN_PARENT names, which it learns when woken by SIGCONT, it exits 143.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

void writeAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            std::exit(3);
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
}

std::string unescaped(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'n') {
            out += '\n';
        } else if (next == 'r') {
            out += '\r';
        } else if (next == 't') {
            out += '\t';
        } else if (next == 'x' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += next;
        }
    }
    return out;
}

void sleepMs(long ms)
{
    timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) { }
}

void printFile(const char *path)
{
    FILE *file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "fake_encoder: cannot open %s\n", path);
        std::exit(2);
    }
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        writeAll({buffer, count});
    std::fclose(file);
}

void flood(long long bytes)
{
    std::string block;
    for (long long line = 0; bytes > 0; ++line) {
        char text[96];
        std::snprintf(text, sizeof text, "flood %07lld %s\n", line % 10000000,
                      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVW");
        block.append(text, static_cast<size_t>(std::min<long long>(bytes, 64)));
        bytes -= 64;
        if (block.size() >= 65536) {
            writeAll(block);
            block.clear();
        }
    }
    writeAll(block);
}

void floodLines(long long count)
{
    std::string block;
    for (long long line = 0; line < count; ++line) {
        char text[128];
        const int length = std::snprintf(
            text, sizeof text,
            "Pos: %6.1fs %7lldf (%2lld%%) 30fps size= %8lldkB time=%lld.%02lld bitrate= 838.9\r",
            line / 25.0, line, line * 100 / count, line / 4, line / 25, line % 25 * 4);
        block.append(text, static_cast<size_t>(length));
        if (block.size() >= 65536) {
            writeAll(block);
            block.clear();
        }
    }
    writeAll(block);
}

void crash()
{
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
}

bool isNamedFakeEncoder(const char *argv0)
{
    const char *name = std::strrchr(argv0, '/');
    name = name ? name + 1 : argv0;
    return std::string_view(name).starts_with("fake_encoder");
}

std::vector<std::string> environmentArguments()
{
    std::vector<std::string> arguments;
    const char *value = std::getenv("VELKARIN_FAKE_ARGS");
    if (!value)
        return arguments;
    std::string_view rest(value);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        arguments.emplace_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return arguments;
}

pid_t namedParent = 0;

void onContinued(int)
{
    if (::getppid() != namedParent)
        ::_exit(143);
}

// The runner has the program's end send SIGCONT, which wakes a stopped child too.
void endWithProgram()
{
    const char *parent = std::getenv("VELKARIN_PARENT");
    namedParent = parent ? pid_t(std::atol(parent)) : 0;
    if (namedParent <= 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onContinued;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGCONT, &action, nullptr);
    onContinued(SIGCONT); // the program may have ended before the handler was there
}

} // namespace

int main(int argc, char **argv)
{
    const bool strict = isNamedFakeEncoder(argv[0]);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string touchPath;
    if (!strict) {
        for (size_t i = 0; i < arguments.size(); ++i) {
            if (arguments[i] == "-o" && i + 1 < arguments.size())
                touchPath = arguments[i + 1];
        }
        if (touchPath.empty() && !arguments.empty() && !arguments.back().starts_with('-'))
            touchPath = arguments.back();
        if (touchPath.starts_with("file:"))
            touchPath.erase(0, 5);
        const std::vector<std::string> extra = environmentArguments();
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        endWithProgram();
    }

    std::string failingArgument;
    if (const char *failOn = std::getenv("VELKARIN_FAKE_FAIL_ON"); !strict && failOn && *failOn) {
        for (const std::string &argument : arguments) {
            if (failingArgument.empty() && argument.find(failOn) != std::string::npos)
                failingArgument = argument;
        }
    }

    int exitCode = 0;
    bool clock = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string &option = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (option == "--print" && hasValue) {
            writeAll(unescaped(arguments[++i]));
        } else if (option == "--print-file" && hasValue) {
            printFile(arguments[++i].c_str());
        } else if (option == "--flood" && hasValue) {
            flood(std::atoll(arguments[++i].c_str()));
        } else if (option == "--flood-lines" && hasValue) {
            floodLines(std::atoll(arguments[++i].c_str()));
        } else if (option == "--split-utf8") {
            writeAll("<\xe4\xb8");
            sleepMs(200);
            writeAll("\xad>");
        } else if (option == "--sleep" && hasValue) {
            sleepMs(std::atol(arguments[++i].c_str()));
        } else if (option == "--wait-for" && hasValue) {
            const std::string path = arguments[++i];
            while (access(path.c_str(), F_OK) != 0)
                sleepMs(10);
        } else if (option == "--exit" && hasValue) {
            exitCode = std::atoi(arguments[++i].c_str());
        } else if (option == "--crash") {
            crash();
        } else if (option == "--ignore-term") {
            std::signal(SIGTERM, SIG_IGN);
            std::signal(SIGINT, SIG_IGN);
        } else if (option == "--hang") {
            for (;;)
                pause();
        } else if (option == "--print-pid") {
            writeAll("pid=" + std::to_string(getpid()) + "\n");
        } else if (option == "--cat-stdin") {
            char buffer[4096];
            ssize_t count;
            while ((count = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0)
                writeAll({buffer, static_cast<size_t>(count)});
        } else if (option == "--touch" && hasValue) {
            touchPath = arguments[++i];
        } else if (option == "--print-env" && hasValue) {
            const char *value = std::getenv(arguments[++i].c_str());
            writeAll(arguments[i] + "=" + (value ? value : "") + "\n");
        } else if (option == "--clock") {
            clock = true;
        } else if (strict) {
            std::fprintf(stderr, "fake_encoder: unknown option %s\n", option.c_str());
            return 2;
        }
    }

    if (!failingArgument.empty()) {
        writeAll("error: cannot read " + failingArgument + "\n");
        return 1;
    }
    if (exitCode == 0 && !touchPath.empty()) {
        FILE *file = std::fopen(touchPath.c_str(), "wb");
        if (!file) {
            std::fprintf(stderr, "fake_encoder: cannot create %s\n", touchPath.c_str());
            return 4;
        }
        std::fputs("fake output\n", file);
        std::fclose(file);
    }
    if (clock) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        char text[64];
        const int length = std::snprintf(text, sizeof text, "clock=%lld\n",
                                         now.tv_sec * 1000000000LL + now.tv_nsec);
        writeAll({text, static_cast<size_t>(length)});
    }
    return exitCode;
}
