// SPDX-License-Identifier: MIT
// Writing the phddns configuration file: six lines, each ending in a blank and a newline. The file
// is never opened by its name: the lines go to a new file made exclusively beside it, which is then
// renamed over it, so nothing planted under the name (another user's file, a FIFO) is ever opened.
#include "sl/phddns_conf.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "log/log.h"
#include "sl/client_files.h"
#include "utils/result_codes.h"
#include "utils/text.h"

#undef SL_LOG_FUNCTION
#define SL_LOG_FUNCTION "sl_dyndns_respawn_daemon"

#ifndef VOZIRORUZ_PHDDNS_HOST
#error "VOZIRORUZ_PHDDNS_HOST (host name of the phddns update server) must be set by the build"
#endif

namespace phddns {
namespace {

using Path = char[PATH_MAX];

bool holdsLineBreak(std::string_view value)
{
    return value.find_first_of("\r\n") != std::string_view::npos;
}

// out = a followed by b, when it fits.
bool joinPath(Path &out, const char *a, const char *b = "")
{
    int n = snprintf(out, sizeof out, "%s%s", a, b);
    if (n >= 0 && static_cast<size_t>(n) < sizeof out)
        return true;
    errno = ENAMETOOLONG;
    return false;
}

// Where the lines go: the configured path, or its target when it is still a symbolic link after the
// removal (its folder refuses changes, as a read-only /etc linking into /var does). Only a link that
// root or this process's own user made is followed.
int finalPath(Path &out)
{
    struct stat link;
    if (lstat(kPhddnsConfPath, &link) != 0 || !S_ISLNK(link.st_mode))
        return joinPath(out, kPhddnsConfPath) ? codes::kOk : codes::kFailed;
    if (link.st_uid != 0 && link.st_uid != geteuid()) {
        SL_LOG_ERROR("%s is a link owned by another user, phddns not started\n", kPhddnsConfPath);
        return codes::kFailed;
    }
    Path target;
    ssize_t n = readlink(kPhddnsConfPath, target, sizeof target - 1);
    if (n < 0 || static_cast<size_t>(n) >= sizeof target - 1) {
        perror(kPhddnsConfPath);
        SL_LOG_ERROR("Cannot read the link %s, phddns not started\n", kPhddnsConfPath);
        return codes::kFailed;
    }
    target[n] = '\0';
    if (target[0] == '/')
        return joinPath(out, target) ? codes::kOk : codes::kFailed;
    // A relative target lies beside the link.
    Path folder;
    if (!joinPath(folder, kPhddnsConfPath))
        return codes::kFailed;
    char *slash = strrchr(folder, '/');
    if (!slash)
        return joinPath(out, target) ? codes::kOk : codes::kFailed;
    slash[1] = '\0';
    return joinPath(out, folder, target) ? codes::kOk : codes::kFailed;
}

// A new file beside path, made exclusively: never one that was there before, never through a link.
int createBeside(const char *path, Path &temp)
{
    static unsigned gunMade;
    for (int attempt = 0; attempt < 64; ++attempt) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned tag =
            static_cast<unsigned>(now.tv_nsec) ^ (static_cast<unsigned>(getpid()) << 16) ^ (++gunMade * 2654435761u);
        char sTag[16];
        snprintf(sTag, sizeof sTag, ".%08x", tag);
        if (!joinPath(temp, path, sTag))
            return -1;
        int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeLines(FILE *file, std::string_view userName, std::string_view password, std::string_view ifName)
{
    return fputs("[settings] \n", file) >= 0 && fputs("szHost = " VOZIRORUZ_PHDDNS_HOST " \n", file) >= 0 &&
           fprintf(file, "szUserID = %.*s \n", TEXT_VIEW_ARGS(userName)) >= 0 &&
           fprintf(file, "szUserPWD = %.*s \n", TEXT_VIEW_ARGS(password)) >= 0 &&
           fprintf(file, "nicName = %.*s \n", TEXT_VIEW_ARGS(ifName)) >= 0 && fputs("szLog = yes \n", file) >= 0;
}

} // namespace

bool valuesFit(std::string_view userName, std::string_view password, std::string_view ifName)
{
    return !holdsLineBreak(userName) && !holdsLineBreak(password) && !holdsLineBreak(ifName);
}

int writeConf(std::string_view userName, std::string_view password, std::string_view ifName)
{
    if (remove(kPhddnsConfPath) == 0)
        SL_LOG_DEBUG("Removed %s", kPhddnsConfPath);
    else
        perror("Remove");

    Path sFinal;
    if (finalPath(sFinal) != 0)
        return codes::kFailed;
    Path sTemp;
    int fd = createBeside(sFinal, sTemp);
    // The umask may have taken bits away: the file is its owner's to read and write, nobody else's.
    FILE *file = fd < 0 ? nullptr : fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? fdopen(fd, "w") : nullptr;
    if (!file) {
        perror(sFinal);
        if (fd >= 0) {
            close(fd);
            unlink(sTemp);
        }
        SL_LOG_ERROR("Cannot open %s, phddns not started\n", sFinal);
        return codes::kFailed;
    }
    bool written = writeLines(file, userName, password, ifName);
    // A short file would leave phddns without its account; fclose also reports a failed flush.
    written = fflush(file) == 0 && fsync(fileno(file)) == 0 && written;
    written = fclose(file) == 0 && written;
    if (!written) {
        unlink(sTemp);
        SL_LOG_ERROR("Writing %s failed, phddns not started\n", sFinal);
        return codes::kFailed;
    }
    if (rename(sTemp, sFinal) != 0) {
        perror(sFinal);
        unlink(sTemp);
        SL_LOG_ERROR("Cannot replace %s, phddns not started\n", sFinal);
        return codes::kFailed;
    }
    return codes::kOk;
}

} // namespace phddns
