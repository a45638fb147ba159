// SPDX-License-Identifier: MIT
// System-log interposer and console redirection behind LogCapture.
#include "log_capture.h"

#include <gtest/gtest.h>
#include <stdarg.h>
#include <unistd.h>

#include <memory>

#include "log/log.h"
#include "timeline.h"

namespace testsupport {
namespace {
// Collects what is logged to the system log and to standard output while a LogCapture lives. The
// constructor points descriptor 1 at a temporary file and creates gEntries, to which the
// interposed syslog() appends; the destructor undoes both. These globals describe a single
// capture, so two must not overlap. A listener around gtest's own printer uses gRealStdout to show
// failures on the real output meanwhile.
std::vector<SyslogEntry> *gEntries;
FILE *gConsole;
int gRealStdout = -1;

// Test failures reported while the console is captured still reach the real standard output.
class UncapturedPrinter : public ::testing::EmptyTestEventListener {
public:
    explicit UncapturedPrinter(::testing::TestEventListener *inner) : inner_(inner) {}
    void OnTestProgramStart(const ::testing::UnitTest &u) override { inner_->OnTestProgramStart(u); }
    void OnTestIterationStart(const ::testing::UnitTest &u, int i) override { inner_->OnTestIterationStart(u, i); }
    void OnEnvironmentsSetUpStart(const ::testing::UnitTest &u) override { inner_->OnEnvironmentsSetUpStart(u); }
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest &u) override { inner_->OnEnvironmentsSetUpEnd(u); }
    void OnTestSuiteStart(const ::testing::TestSuite &t) override { inner_->OnTestSuiteStart(t); }
    void OnTestStart(const ::testing::TestInfo &t) override { inner_->OnTestStart(t); }
    void OnTestPartResult(const ::testing::TestPartResult &r) override
    {
        // Below 0 means no capture is running, so the printer can write directly.
        if (gRealStdout < 0) {
            inner_->OnTestPartResult(r);
            return;
        }
        // This flush puts buffered console text into the capture file before the descriptor is
        // swapped. The one after the printer sends its text to the real output before the swap
        // back; without them text would land on the wrong side.
        fflush(stdout);
        int captured = dup(STDOUT_FILENO);
        dup2(gRealStdout, STDOUT_FILENO);
        inner_->OnTestPartResult(r);
        fflush(stdout);
        dup2(captured, STDOUT_FILENO);
        close(captured);
    }
    void OnTestEnd(const ::testing::TestInfo &t) override { inner_->OnTestEnd(t); }
    void OnTestSuiteEnd(const ::testing::TestSuite &t) override { inner_->OnTestSuiteEnd(t); }
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest &u) override { inner_->OnEnvironmentsTearDownStart(u); }
    void OnEnvironmentsTearDownEnd(const ::testing::UnitTest &u) override { inner_->OnEnvironmentsTearDownEnd(u); }
    void OnTestIterationEnd(const ::testing::UnitTest &u, int i) override { inner_->OnTestIterationEnd(u, i); }
    void OnTestProgramEnd(const ::testing::UnitTest &u) override { inner_->OnTestProgramEnd(u); }

private:
    std::unique_ptr<::testing::TestEventListener> inner_;
};

// Runs during static initialization. Release() takes the default printer away from gtest, so
// failures are not printed twice, and hands over its ownership, which the wrapper keeps in inner_.
// With no default printer nothing is wrapped.
const bool gPrinterWrapped = [] {
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener *printer = listeners.Release(listeners.default_result_printer());
    if (printer)
        listeners.Append(new UncapturedPrinter(printer));
    return true;
}();
} // namespace

LogCapture::LogCapture(uint16_t level, uint16_t type) : savedLevel_(unvoziroruzLogLevel), savedType_(unvoziroruzLogType)
{
    // Text buffered before the capture belongs to the real output, so it has to leave before
    // descriptor 1 is replaced.
    fflush(stdout);
    savedStdout_ = dup(STDOUT_FILENO);
    gRealStdout = savedStdout_;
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
    // Must come before the dup2, or leftover captured text would appear on the real output.
    fflush(stdout);
    dup2(savedStdout_, STDOUT_FILENO);
    close(savedStdout_);
    gRealStdout = -1;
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
    return consoleWritten();
}

std::string LogCapture::consoleWritten() const
{
    std::string out;
    char buf[4096];
    off_t offset = 0;
    ssize_t n;
    // pread uses its own offset and leaves the file position alone. Standard output shares that
    // position through dup2, so moving it would misplace the next console write and the byte count
    // syslog() takes.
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
    // The console text follows all the system-log texts, so positions in the result say nothing
    // about time order.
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
    // Flushed first so that buffered text is cut off too. The seek back to 0 keeps the next write
    // from leaving a gap of zero bytes at the start of the file.
    fflush(stdout);
    if (ftruncate(fileno(file_), 0) == 0)
        lseek(STDOUT_FILENO, 0, SEEK_SET);
}

} // namespace testsupport

// Replaces the C library's syslog for the whole test program: nothing reaches the machine's log.
extern "C" void syslog(int priority, const char *format, ...)
{
    using namespace testsupport;
    // Outside a capture the message is dropped.
    if (!gEntries)
        return;
    char text[16384];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // After the flush the descriptor's position counts all console output so far: with 12 bytes
    // printed since the capture began, before is 12.
    fflush(stdout);
    long before = gConsole ? static_cast<long>(lseek(STDOUT_FILENO, 0, SEEK_CUR)) : 0;
    gEntries->push_back(SyslogEntry{priority, text, before, nextTimelineMark()});
}
