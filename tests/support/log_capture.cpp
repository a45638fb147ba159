// System-log interposer and console redirection behind LogCapture.
#include "log_capture.h"

#include <stdarg.h>
#include <unistd.h>

#include "log/log.h"

namespace testsupport {
namespace {
std::vector<SyslogEntry> *gEntries;
FILE *gConsole;
} // namespace

LogCapture::LogCapture(uint16_t level, uint16_t type)
    : savedLevel_(unvoziroruzLogLevel), savedType_(unvoziroruzLogType)
{
    fflush(stdout);
    savedStdout_ = dup(STDOUT_FILENO);
    file_ = tmpfile();
    dup2(fileno(file_), STDOUT_FILENO);
    gConsole = file_;
    gEntries = new std::vector<SyslogEntry>();
    unvoziroruzLogLevel = level;
    unvoziroruzLogType = type;
}

LogCapture::~LogCapture()
{
    unvoziroruzLogLevel = savedLevel_;
    unvoziroruzLogType = savedType_;
    fflush(stdout);
    dup2(savedStdout_, STDOUT_FILENO);
    close(savedStdout_);
    fclose(file_);
    gConsole = nullptr;
    delete gEntries;
    gEntries = nullptr;
}

const std::vector<SyslogEntry> &LogCapture::syslog() const
{
    return *gEntries;
}

std::string LogCapture::console()
{
    fflush(stdout);
    std::string out;
    char buf[4096];
    off_t offset = 0;
    ssize_t n;
    while ((n = pread(fileno(file_), buf, sizeof buf, offset)) > 0) {
        out.append(buf, static_cast<size_t>(n));
        offset += n;
    }
    return out;
}

std::string LogCapture::all()
{
    std::string out;
    for (const SyslogEntry &entry : *gEntries)
        out += entry.text;
    return out + console();
}

bool LogCapture::contains(const std::string &needle)
{
    return all().find(needle) != std::string::npos;
}

size_t LogCapture::syslogCount(const std::string &needle) const
{
    size_t count = 0;
    for (const SyslogEntry &entry : *gEntries)
        count += entry.text.find(needle) != std::string::npos;
    return count;
}

void LogCapture::clear()
{
    gEntries->clear();
    fflush(stdout);
    if (ftruncate(fileno(file_), 0) == 0)
        lseek(STDOUT_FILENO, 0, SEEK_SET);
}

} // namespace testsupport

// Replaces the C library's syslog for the whole test program: nothing reaches the machine's log.
extern "C" void syslog(int priority, const char *format, ...)
{
    using namespace testsupport;
    if (!gEntries)
        return;
    char text[16384];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fflush(stdout);
    long before = gConsole ? static_cast<long>(lseek(STDOUT_FILENO, 0, SEEK_CUR)) : 0;
    gEntries->push_back(SyslogEntry{priority, text, before});
}
