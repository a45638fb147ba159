// SPDX-License-Identifier: MIT
// The end-to-end tests run every daemon in servd-host's sandbox. Where the system gives no
// namespaces for it, serve refuses with the reason, and the tests are skipped with that reason;
// any other refusal fails the program.
#include <stdio.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include "host_runner.h"

namespace {

class SandboxAvailable : public ::testing::Environment {
public:
    void SetUp() override
    {
        e2e::WorkDir dir;
        e2e::RunResult refused;
        {
            e2e::Daemon daemon(dir.file("model"), {"--lib", E2E_PROBE_LIB, "--no-init", "--create"});
            if (daemon.ready())
                return;
            refused = daemon.finish();
        }
        if (refused.err.find("cannot have them here") != std::string::npos)
            GTEST_SKIP() << "end-to-end tests skipped: " << refused.err;
        // A failure here would skip every test, which the test runner counts as passed: the
        // program fails instead.
        fprintf(stderr, "servd-host serve did not start: %s\n", refused.err.c_str());
        exit(1);
    }
};

const auto *const gSandboxAvailable = ::testing::AddGlobalTestEnvironment(new SandboxAvailable);

} // namespace
