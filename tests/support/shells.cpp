// SPDX-License-Identifier: MIT
// Running a line through one of the gateway shells, with its output read through a pipe.
#include "shells.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a command line under a chosen shell and returns its output as text, so tests can compare
// what different shells make of it. runInShell starts the shell with standard output on a pipe,
// reads to the end, then collects the exit status.
extern char **environ;

namespace testsupport {

const std::vector<Shell> &gatewayShells()
{
    static const std::vector<Shell> shells = {{"dash", "/bin/dash"}, {"busybox sh", "/usr/bin/busybox"}};
    return shells;
}

std::string shellMissing(const Shell &shell)
{
    return access(shell.program, X_OK) == 0 ? "" : std::string(shell.program) + " is not installed";
}

std::string runInShell(const Shell &shell, const std::string &line)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "<pipe failed>";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // busybox picks its applet by argv[0], so the name "sh" is what makes it act as a shell.
    char *argv[] = {const_cast<char *>("sh"), const_cast<char *>("-c"), const_cast<char *>(line.c_str()), nullptr};
    pid_t pid;
    int spawned = posix_spawn(&pid, shell.program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, the read loop below cannot reach end of file.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return "<cannot start " + std::string(shell.program) + ">";
    }
    std::string out;
    char buf[4096];
    ssize_t n;
    // Fuzzers' timers interrupt system calls now and then.
    while ((n = read(fds[0], buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    // Waiting comes after reading, since a child blocked on a full pipe would not exit.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The number is the raw wait status, not the exit code: on Linux exit 1 gives "<exit 256>".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out += "<exit " + std::to_string(status) + ">";
    return out;
}

} // namespace testsupport
