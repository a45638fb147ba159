// SPDX-License-Identifier: MIT
// get --json and show --json, read back by python3's json module as a script reads them: one
// object, each parameter's path to its value in the model's order, passwords masked, control
// characters escaped, a byte that is no UTF-8 as the model file's \xHH; standard output holds the
// JSON alone.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "host_runner.h"

using namespace e2e;

namespace {

// A model whose Alias holds what JSON must escape: a quote, a backslash, a control byte, a byte
// that is no UTF-8, two bytes of UTF-8 and a C1 control.
const char kModel[] = "Device.DynamicDNS.ClientNumberOfEntries=2\n"
                      "Device.DynamicDNS.Client.1.Enable=false\n"
                      "Device.DynamicDNS.Client.1.Alias=\"q\\\\\\x01\\x80\\xc3\\xa9\\xc2\\x85\\t\n"
                      "Device.DynamicDNS.Client.1.Username=alice\n"
                      "Device.DynamicDNS.Client.1.Password=secret\n"
                      "Device.DynamicDNS.Client.2.Username=bob\n"
                      "Device.DynamicDNS.Client.2.Password=\n"
                      "Device.IP.Interface.1.Name=erouter0\n";

// The decoded members as python3 reads them: "path=value" a line, the value's UTF-8 in hex.
const char kReader[] = "import json, sys\n"
                       "members = json.load(open(sys.argv[1]), object_pairs_hook=lambda pairs: pairs)\n"
                       "for name, value in members:\n"
                       "    print(name + '=' + value.encode('utf-8').hex())\n";

std::string hexOf(const std::string &text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

std::string member(const std::string &path, const std::string &value)
{
    return path + "=" + hexOf(value) + "\n";
}

} // namespace

TEST(E2eJsonOutput, GetAndShowPrintOneObjectThatAScriptReadsBackInTheModelsOrder)
{
    WorkDir dir;
    const std::string model = dir.file("model");
    writeFile(model, kModel);
    ASSERT_EQ(chmod(model.c_str(), 0600), 0);
    const std::string c1 = "Device.DynamicDNS.Client.1.", c2 = "Device.DynamicDNS.Client.2.";
    // The Alias as a script reads it: the byte 0x80 as the four characters \x80, U+0085 as itself.
    const std::string alias = std::string("\"q\\\x01") + "\\x80" + "\xc3\xa9\xc2\x85\t";
    const std::string client1 = member(c1 + "Enable", "false") + member(c1 + "Alias", alias) +
                                member(c1 + "Username", "alice") + member(c1 + "Password", "********");
    const std::string client2 = member(c2 + "Username", "bob") + member(c2 + "Password", "");

    const struct {
        const char *name;
        std::vector<std::string> args;
        std::string members;
    } kShows[] = {
        {"the whole model",
         {"show", "--json"},
         member("Device.DynamicDNS.ClientNumberOfEntries", "2") + client1 + client2 +
             member("Device.IP.Interface.1.Name", "erouter0")},
        {"a prefix", {"show", "--json", "Device.DynamicDNS.Client."}, client1 + client2},
        {"an object", {"show", "Device.DynamicDNS.Client.2", "--json"}, client2},
        {"a parameter", {"show", "--json", c1 + "Alias"}, member(c1 + "Alias", alias)},
    };
    for (const auto &c : kShows) {
        SCOPED_TRACE(c.name);
        RunResult r = host(model, c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(python3(dir, kReader, r.out), c.members) << r.out;
    }

    // get answers in the model's order, each parameter once, whatever order the paths come in;
    // its result line goes to standard error.
    Daemon daemon(model, {"--no-init"});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    RunResult got = host(model, {"get", "--json", "Device.IP.Interface.1.Name", c2, c1, c2});
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.err, "servd-host: get: result 0\n");
    EXPECT_EQ(python3(dir, kReader, got.out), client1 + client2 + member("Device.IP.Interface.1.Name", "erouter0"))
        << got.out;
    // Without --json the same get prints its lines for a person, after the result line.
    RunResult lines = host(model, {"get", c2});
    EXPECT_EQ(lines.out, "servd-host: get: result 0\n" + c2 + "Username=bob\n" + c2 + "Password=\n");
}
