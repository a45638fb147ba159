// SPDX-License-Identifier: MIT
// What reaches one pipe for standard output and errors comes in the order it happened: the
// daemon's init result before what it says of that init, a scenario's heading before the failure
// of its line.
#include <gtest/gtest.h>

#include "host_runner.h"

using namespace e2e;

namespace {

// argv with standard output and errors on one file, as a terminal or "2>&1" shows them.
RunResult onePipe(const std::vector<std::string> &argv, const std::string &file, int timeoutSeconds = 60)
{
    std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1"};
    shell.insert(shell.end(), argv.begin(), argv.end());
    pid_t pid = startProgram(shell, {}, file, file + ".unused");
    return finishProgram(pid, file, file + ".unused", timeoutSeconds);
}

// The lines of text in order, each cut to its first n characters.
std::vector<std::string> linesOf(const std::string &text, size_t n = 60)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        lines.push_back(text.substr(at, std::min(n, end - at)));
        at = end + 1;
    }
    return lines;
}

} // namespace

TEST(E2eOutputOrder, TheInitResultComesBeforeWhatTheDaemonSaysOfIt)
{
    WorkDir dir;
    const std::string model = dir.file("model");
    // The probe's init writes back to Client.1, which this model does not hold: the host says so
    // on its errors, after the result on its output.
    writeFile(model, "Device.DynamicDNS.Server.1.Name=main\n");
    const std::string out = dir.file("serve.out");
    pid_t serve = startProgram(
        {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", E2E_HOST, "--model", model, "--lib", E2E_PROBE_LIB, "serve"}, {},
        out, out + ".unused");
    ASSERT_TRUE(waitUntil("the daemon serving", [&] {
        const std::string soFar = readFile(out);
        return soFar.find("servd-host: serving ") != std::string::npos ? "" : "output so far: [" + soFar + "]";
    }));
    RunResult down = host(model, {"shutdown"});
    EXPECT_EQ(down.status, 0) << down.out << down.err;
    RunResult ended = finishProgram(serve, out, out + ".unused");
    EXPECT_EQ(ended.status, 0) << ended.out;
    const std::vector<std::string> lines = linesOf(ended.out, 45);
    ASSERT_GE(lines.size(), 3u) << ended.out;
    EXPECT_EQ(lines[0], "servd-host: init: result 0");
    EXPECT_EQ(lines[1], "servd-host: init: write-back to Device.Dynami");
    EXPECT_EQ(lines.back(), "servd-host: serving " + model.substr(0, 25));
}

TEST(E2eOutputOrder, AFailingScenarioLineIsToldAfterItsHeadingAndItsResult)
{
    WorkDir dir;
    const std::string model = dir.file("model");
    writeFile(model, "Device.DynamicDNS.Client.1.Alias=first\n");
    writeFile(dir.file("scenario"), "# a refusal\nset Device.DynamicDNS.Client.1.Alias=refuse\nget Device.\n");
    RunResult run =
        onePipe({E2E_HOST, "--model", model, "--lib", E2E_PROBE_LIB, "--no-init", "run", dir.file("scenario")},
                dir.file("run.out"));
    EXPECT_EQ(run.status, 1) << run.out;
    // In the order they happened, whatever the daemon of the scenario prints around them.
    size_t at = 0;
    for (const char *line : {"\n# a refusal\nservd-host> set Device.DynamicDNS.Client.1.Alias=refuse\n",
                             "\nservd-host: modify: result -217\n",
                             "\nservd-host: Device.DynamicDNS.Client.1.Alias: Refused by the probe (-217)\n",
                             "scenario:2: stopped, the command failed\n"}) {
        const size_t found = run.out.find(line, at);
        EXPECT_NE(found, std::string::npos) << "not after what came before: " << line << "\n" << run.out;
        if (found != std::string::npos)
            at = found;
    }
}
