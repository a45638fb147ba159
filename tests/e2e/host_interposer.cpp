// SPDX-License-Identifier: MIT
// Preloaded into servd-host by tests (LD_PRELOAD) to see what it sends to the system log and to
// make a system call fail that no setup of the machine makes fail on purpose:
//   E2E_SYSLOG_FILE=path   every line for the system log is appended to path ("<priority> <text>")
//                          instead of reaching the machine's log
//   E2E_FAIL=mount         every mount(2) fails (EPERM)
//   E2E_FAIL=listen-abstract  listen(2) on a socket bound to an abstract name fails (EADDRINUSE)
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#define INTERPOSED extern "C" __attribute__((visibility("default")))

namespace {

bool failing(const char *what)
{
    const char *fail = getenv("E2E_FAIL");
    return fail && strcmp(fail, what) == 0;
}

void record(int priority, const char *format, va_list args)
{
    const char *path = getenv("E2E_SYSLOG_FILE");
    if (!path)
        return;
    char text[16384];
    vsnprintf(text, sizeof text, format, args);
    char line[16448];
    int n = snprintf(line, sizeof line, "%d %s\n", priority & 7, text);
    if (n < 0)
        return;
    size_t length = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
    // One write of a file opened for appending: lines of several processes do not interleave.
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ssize_t written = write(fd, line, length);
    (void)written;
    close(fd);
}

// Programs the daemon starts do not load this library too.
__attribute__((constructor)) void keepToThisProcess()
{
    unsetenv("LD_PRELOAD");
}

} // namespace

INTERPOSED void vsyslog(int priority, const char *format, va_list args)
{
    record(priority, format, args);
}

// What a fortified build calls instead of vsyslog.
INTERPOSED void __vsyslog_chk(int priority, int flag, const char *format, va_list args);
INTERPOSED void __vsyslog_chk(int priority, int, const char *format, va_list args)
{
    record(priority, format, args);
}

INTERPOSED int mount(const char *source, const char *target, const char *type, unsigned long flags, const void *data)
{
    if (failing("mount")) {
        errno = EPERM;
        return -1;
    }
    using Mount = int (*)(const char *, const char *, const char *, unsigned long, const void *);
    static const Mount real = reinterpret_cast<Mount>(dlsym(RTLD_NEXT, "mount"));
    return real(source, target, type, flags, data);
}

INTERPOSED int listen(int fd, int backlog)
{
    if (failing("listen-abstract")) {
        sockaddr_un addr = {};
        socklen_t length = sizeof addr;
        if (getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) == 0 && addr.sun_family == AF_UNIX &&
            length > offsetof(sockaddr_un, sun_path) && addr.sun_path[0] == '\0') {
            errno = EADDRINUSE;
            return -1;
        }
    }
    using Listen = int (*)(int, int);
    static const Listen real = reinterpret_cast<Listen>(dlsym(RTLD_NEXT, "listen"));
    return real(fd, backlog);
}
