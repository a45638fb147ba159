// The end-to-end tests run only as the first process of a process table of their own (see
// own_processes.sh): the programs they drive stop update programs by name, machine-wide otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class OwnProcessTable : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (getpid() != 1)
            GTEST_SKIP() << "end-to-end tests skipped: no process table of their own (run them through "
                            "own_processes.sh as root, or with user namespaces enabled)";
    }
};

const auto *const gOwnProcessTable = ::testing::AddGlobalTestEnvironment(new OwnProcessTable);

} // namespace
