// SPDX-License-Identifier: MIT
// Stand-in for the framework's command runner: the shell through posix_spawn, so a large daemon is
// never copied by fork. The shell is /bin/sh unless SCAPI_SHELL names another program, such as
// /usr/bin/busybox, the shell of most gateways; it always runs as "sh", the name busybox's applet
// and dash both answer to.
#include <errno.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>

#include "framework/scapi.h"
#include "platform/environment.h"

extern char **environ;

namespace {

const char *shellProgram()
{
    constexpr const char *kShellSetting = environment::named("SCAPI_SHELL");
    const char *shell = getenv(kShellSetting);
    return shell && *shell ? shell : "/bin/sh";
}

} // namespace

extern "C" __attribute__((visibility("default"))) int scapi_spawn(const char *pcCmdLine, int flags, int *pnChildStatus)
{
    (void)flags;
    if (!pcCmdLine)
        return -1;
    char name[] = "sh";
    char dashC[] = "-c";
    char *argv[] = {name, dashC, const_cast<char *>(pcCmdLine), nullptr};

    pid_t pid;
    int nErr = posix_spawn(&pid, shellProgram(), nullptr, nullptr, argv, environ);
    if (nErr != 0)
        return nErr;

    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return 0;
    if (pnChildStatus)
        *pnChildStatus = status;
    return -1;
}
