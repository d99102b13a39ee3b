// subreaper PROGRAM [ARGUMENT...]: adopts orphans as a desktop session's service manager does.
// Becomes a child subreaper and starts PROGRAM in this process's session and process group: a
// process group below PROGRAM that loses PROGRAM then still has a parent (this one) in the session,
// so the kernel does not count it orphaned and sends it no SIGHUP and SIGCONT. Prints PROGRAM's
// process id on stdout and reaps whatever ends below it. When its standard input closes it kills
// every process left below it, reaps them, and exits.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t parentOf(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE *file = std::fopen(path, "r");
    if (!file)
        return 0;
    char text[1024] = {};
    const size_t size = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[size] = 0;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const char *end = nullptr;
    for (const char *c = text; *c; ++c)
        if (*c == ')')
            end = c;
    int parent = 0;
    char state = 0;
    if (!end || std::sscanf(end + 1, " %c %d", &state, &parent) != 2)
        return 0;
    return pid_t(parent);
}

void killChildren()
{
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return;
    while (const dirent *entry = ::readdir(proc)) {
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        if (pid > 0 && parentOf(pid) == ::getpid())
            ::kill(pid, SIGKILL);
    }
    ::closedir(proc);
}

void reapEnded()
{
    while (::waitpid(-1, nullptr, WNOHANG) > 0) { }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: subreaper PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("subreaper: PR_SET_CHILD_SUBREAPER");
        return 1;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("subreaper: fork");
        return 1;
    }
    if (child == 0) {
        ::execvp(argv[1], argv + 1);
        std::perror("subreaper: exec");
        ::_exit(127);
    }
    std::printf("%d\n", int(child));
    std::fflush(stdout);

    for (;;) {
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, 50);
        reapEnded();
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            char byte;
            if (::read(STDIN_FILENO, &byte, 1) <= 0)
                break;
        }
    }
    // What the test left below this process goes, so no run outlives the test.
    for (;;) {
        killChildren();
        const pid_t ended = ::waitpid(-1, nullptr, 0);
        if (ended < 0 && errno == ECHILD)
            return 0;
    }
}
