// SPDX-License-Identifier: MIT
// Stand-in for the framework's killall: signals every process whose name is exactly the one given.
#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#include "framework/scapi.h"

namespace {

// The kernel keeps at most this many characters of a process name.
constexpr size_t kCommLen = 15;

ssize_t readSmallFile(const char *path, char *buf, size_t size)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t total = 0;
    while (static_cast<size_t>(total) < size - 1) {
        ssize_t n = read(fd, buf + total, size - 1 - total);
        if (n <= 0)
            break;
        total += n;
    }
    close(fd);
    buf[total] = '\0';
    return total;
}

// /proc/<pid>/<what>, NUL-terminated in buf: its length, or -1.
ssize_t readProcFile(const char *pid, const char *what, char *buf, size_t size)
{
    char path[300];
    snprintf(path, sizeof path, "/proc/%s/%s", pid, what);
    return readSmallFile(path, buf, size);
}

bool baseNameIs(const char *path, const char *pcName)
{
    const char *base = strrchr(path, '/');
    return strcmp(base ? base + 1 : path, pcName) == 0;
}

// A name the kernel may have cut is confirmed against the program's file name: argv[0], or
// argv[1] for a script run by its interpreter.
bool commandLineMatches(const char *pid, const char *pcName)
{
    char cmdline[4096];
    ssize_t n = readProcFile(pid, "cmdline", cmdline, sizeof cmdline);
    if (n <= 0)
        return false;
    if (baseNameIs(cmdline, pcName))
        return true;
    size_t first = strlen(cmdline) + 1;
    return static_cast<ssize_t>(first) < n && baseNameIs(cmdline + first, pcName);
}

bool nameMatches(const char *pid, const char *pcName)
{
    char comm[64];
    ssize_t n = readProcFile(pid, "comm", comm, sizeof comm);
    if (n <= 0)
        return false;
    if (comm[n - 1] == '\n')
        comm[n - 1] = '\0';
    if (strlen(pcName) < kCommLen)
        return strcmp(comm, pcName) == 0;
    return strncmp(comm, pcName, kCommLen) == 0 && comm[kCommLen] == '\0' && commandLineMatches(pid, pcName);
}

bool isPid(const char *name)
{
    if (!*name)
        return false;
    for (const char *p = name; *p; ++p)
        if (!isdigit(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

} // namespace

// Returns the number of processes signalled, or -1 when /proc cannot be read.
extern "C" __attribute__((visibility("default"))) int scapi_killAll(const char *pcName, int nSignal)
{
    if (!pcName || !*pcName)
        return 0;
    DIR *proc = opendir("/proc");
    if (!proc)
        return -1;
    const pid_t self = getpid();
    int signalled = 0;
    while (struct dirent *entry = readdir(proc)) {
        if (!isPid(entry->d_name))
            continue;
        pid_t pid = static_cast<pid_t>(strtol(entry->d_name, nullptr, 10));
        if (pid == self || !nameMatches(entry->d_name, pcName))
            continue;
        if (kill(pid, nSignal) == 0)
            ++signalled;
    }
    closedir(proc);
    return signalled;
}
