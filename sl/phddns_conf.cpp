// Writing the phddns configuration file: six lines, each ending in a blank and a newline.
#include "sl/phddns_conf.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "log/log.h"
#include "sl/client_files.h"

#undef SL_LOG_FUNCTION
#define SL_LOG_FUNCTION "sl_dyndns_respawn_daemon"

#ifndef VOZIRORUZ_PHDDNS_HOST
#error "VOZIRORUZ_PHDDNS_HOST (host name of the phddns update server) must be set by the build"
#endif

namespace {

bool holdsLineBreak(const char *value)
{
    return value && strpbrk(value, "\r\n") != nullptr;
}

// Opened for writing with mode 0600 whatever the umask, also when an old file could not be removed.
FILE *openOwnerOnly(const char *path)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    if (fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        close(fd);
        return nullptr;
    }
    FILE *file = fdopen(fd, "w");
    if (!file)
        close(fd);
    return file;
}

} // namespace

bool phddns_confValuesFit(const char *pcUserName, const char *pcPassword, const char *pcIfName)
{
    return !holdsLineBreak(pcUserName) && !holdsLineBreak(pcPassword) && !holdsLineBreak(pcIfName);
}

int phddns_writeConf(const char *pcUserName, const char *pcPassword, const char *pcIfName)
{
    if (remove(kPhddnsConfPath) == 0)
        SL_LOG_DEBUG("Removed %s", kPhddnsConfPath);
    else
        perror("Remove");

    FILE *file = openOwnerOnly(kPhddnsConfPath);
    if (!file) {
        perror(kPhddnsConfPath);
        SL_LOG_ERROR("Cannot open %s, phddns not started\n", kPhddnsConfPath);
        return -1;
    }
    bool written = fputs("[settings] \n", file) >= 0 && fputs("szHost = " VOZIRORUZ_PHDDNS_HOST " \n", file) >= 0 &&
                   fprintf(file, "szUserID = %s \n", pcUserName ? pcUserName : "") >= 0 &&
                   fprintf(file, "szUserPWD = %s \n", pcPassword ? pcPassword : "") >= 0 &&
                   fprintf(file, "nicName = %s \n", pcIfName ? pcIfName : "") >= 0 &&
                   fputs("szLog = yes \n", file) >= 0;
    // A short file would leave phddns without its account; fclose also reports a failed flush.
    written = fclose(file) == 0 && written;
    if (!written) {
        SL_LOG_ERROR("Writing %s failed, phddns not started\n", kPhddnsConfPath);
        return -1;
    }
    return 0;
}
