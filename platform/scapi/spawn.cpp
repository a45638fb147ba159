// Stand-in for the framework's command runner: /bin/sh -c through posix_spawn, so a large daemon
// is never copied by fork.
#include <errno.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include "framework/scapi.h"

extern char **environ;

extern "C" __attribute__((visibility("default"))) int scapi_spawn(const char *pcCmdLine, int flags,
                                                                  int *pnChildStatus)
{
    (void)flags;
    if (!pcCmdLine)
        return -1;
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    char *argv[] = {shell, dashC, const_cast<char *>(pcCmdLine), nullptr};

    pid_t pid;
    int nErr = posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ);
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
