// SPDX-License-Identifier: MIT
// Writing the phddns configuration file: six lines, each ending in a blank and a newline. The file
// is never opened by its name: the lines go to a new file made exclusively beside it, which is then
// renamed over it, so nothing planted under the name (another user's file, a FIFO, a link that
// appeared after the removal) is ever opened. Temporaries a killed daemon left are removed first.
#include "sl/phddns_conf.h"

#include <errno.h>
#include <fcntl.h>
#include <dirent.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log/log.h"
#include "log/log_names.h"
#include "sl/client_files.h"
#include "utils/result_codes.h"
#include "utils/text.h"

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

// The folder part of path ("." for a bare name) and where its last part begins.
bool splitPath(const char *path, Path &folder, const char *&base)
{
    const char *slash = strrchr(path, '/');
    base = slash ? slash + 1 : path;
    if (!slash)
        return joinPath(folder, ".");
    if (!joinPath(folder, path))
        return false;
    folder[slash == path ? 1 : slash - path] = '\0';
    return true;
}

// A folder that its group and everyone else cannot change: nobody but its owner planted a link in it.
bool closedToOthers(const char *path)
{
    Path folder;
    const char *base;
    struct stat st;
    return splitPath(path, folder, base) && stat(folder, &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Where the lines go: the configured path, or its target when it is still a symbolic link after the
// removal. Followed only where the folder refused the removal because it refuses changes (as a
// read-only /etc linking into /var does) and nobody but its owner can change it, and only a link
// that root or this process's own user made. After a removal that succeeded, whatever is at the
// name now appeared since: it is replaced, never followed.
int finalPath(Path &out, int removed, int why)
{
    const bool refused = removed != 0 && (why == EROFS || why == EACCES || why == EPERM);
    if (!refused || !closedToOthers(kPhddnsConfPath))
        return joinPath(out, kPhddnsConfPath) ? codes::kOk : codes::kFailed;
    struct stat link;
    if (lstat(kPhddnsConfPath, &link) != 0 || !S_ISLNK(link.st_mode))
        return joinPath(out, kPhddnsConfPath) ? codes::kOk : codes::kFailed;
    if (link.st_uid != 0 && link.st_uid != geteuid()) {
        SL_LOG_ERROR_AS(logname::kRespawn, "%s is a link owned by another user, phddns not started\n", kPhddnsConfPath);
        return codes::kFailed;
    }
    Path target;
    ssize_t n = readlink(kPhddnsConfPath, target, sizeof target - 1);
    if (n < 0 || static_cast<size_t>(n) >= sizeof target - 1) {
        perror(kPhddnsConfPath);
        SL_LOG_ERROR_AS(logname::kRespawn, "Cannot read the link %s, phddns not started\n", kPhddnsConfPath);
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

// The temporary beside a file is ".<name>.tmp-" and six random letters or digits: a name no other
// file has, unlike "<name>.<date>", which may be someone's backup.
constexpr char kTempTag[] = ".tmp-";
constexpr size_t kTempRandom = 6;

bool isTemporaryOf(const char *entry, const char *base)
{
    const size_t baseLen = strlen(base);
    if (entry[0] != '.' || strncmp(entry + 1, base, baseLen) != 0 ||
        strncmp(entry + 1 + baseLen, kTempTag, sizeof kTempTag - 1) != 0)
        return false;
    const char *random = entry + 1 + baseLen + sizeof kTempTag - 1;
    size_t n = 0;
    while (random[n] != '\0' && n <= kTempRandom) {
        const char c = random[n];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
        ++n;
    }
    return n == kTempRandom && random[n] == '\0';
}

// A start killed while it wrote leaves its temporary, with the password, behind: the next start
// removes those of this user that are regular files. Anything else of that name is left alone.
void removeLeftovers(const char *path)
{
    Path folder;
    const char *base;
    if (!splitPath(path, folder, base))
        return;
    DIR *dir = opendir(folder);
    if (!dir)
        return;
    while (const dirent *entry = readdir(dir)) {
        struct stat st;
        if (!isTemporaryOf(entry->d_name, base) || fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != geteuid())
            continue;
        if (unlinkat(dirfd(dir), entry->d_name, 0) == 0)
            SL_LOG_DEBUG_AS(logname::kRespawn, "Removed %s/%s left by an earlier start\n", folder, entry->d_name);
    }
    closedir(dir);
}

// A new file beside path, made exclusively: never one that was there before, never through a link.
int createBeside(const char *path, Path &temp)
{
    Path folder;
    const char *base;
    if (!splitPath(path, folder, base))
        return -1;
    int n = snprintf(temp, sizeof temp, "%s/.%s%sXXXXXX", folder, base, kTempTag);
    if (n < 0 || static_cast<size_t>(n) >= sizeof temp) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return mkostemp(temp, O_CLOEXEC);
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
    const int removed = remove(kPhddnsConfPath);
    const int why = errno;
    if (removed == 0)
        SL_LOG_DEBUG_AS(logname::kRespawn, "Removed %s", kPhddnsConfPath);
    else
        perror("Remove");

    Path sFinal;
    if (finalPath(sFinal, removed, why) != 0)
        return codes::kFailed;
    removeLeftovers(sFinal);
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
        SL_LOG_ERROR_AS(logname::kRespawn, "Cannot open %s, phddns not started\n", sFinal);
        return codes::kFailed;
    }
    bool written = writeLines(file, userName, password, ifName);
    // A short file would leave phddns without its account; fclose also reports a failed flush.
    written = fflush(file) == 0 && fsync(fileno(file)) == 0 && written;
    written = fclose(file) == 0 && written;
    if (!written) {
        unlink(sTemp);
        SL_LOG_ERROR_AS(logname::kRespawn, "Writing %s failed, phddns not started\n", sFinal);
        return codes::kFailed;
    }
    if (rename(sTemp, sFinal) != 0) {
        perror(sFinal);
        unlink(sTemp);
        SL_LOG_ERROR_AS(logname::kRespawn, "Cannot replace %s, phddns not started\n", sFinal);
        return codes::kFailed;
    }
    return codes::kOk;
}

} // namespace phddns
