// SPDX-License-Identifier: MIT
// The update-program stand-ins and the road from a WAN up to a reported Status: what the programs
// receive, and ez-ipupdate reporting back to the daemon of the model through its socket.
#include <gtest/gtest.h>

#include "host_runner.h"

using namespace e2e;

namespace {

std::map<std::string, std::string> standInEnv(const std::string &log)
{
    return {{"VOZIRORUZ_CLIENT_LOG", log}, {"PATH", std::string(E2E_CLIENTS_DIR) + ":/usr/bin:/bin"}};
}

// Runs one line through /bin/sh -c and waits for that shell alone; a program that went to the
// background may still be running on return. The output names are fixed, so calls sharing a
// WorkDir must follow one another, never overlap.
RunResult shell(const WorkDir &dir, const std::string &line, const std::map<std::string, std::string> &env)
{
    pid_t pid = startProgram({"/bin/sh", "-c", line}, env, dir.file("sh.out"), dir.file("sh.err"));
    return finishProgram(pid, dir.file("sh.out"), dir.file("sh.err"));
}

TEST(E2eClients, StandInsRecordExactArgumentsAndTheirConfiguration)
{
    WorkDir dir;
    std::string log = dir.file("log");
    // The blank before each newline and the bare quote in p'w are deliberate: the record's copy of
    // this file is compared byte for byte below. It has to exist before phddns is started with -c.
    writeFile(dir.file("phlinux.conf"), "szHost = phddns.example.com \nszUserPWD = p'w \n");
    // The shell joins 'me':'p'\''w and the rest into one argument, me:p'w, a real newline, then x.
    // Because of the && chain the programs start in a fixed order, which gives the record indexes
    // their meaning, and a failure stops the chain and shows in r.status.
    std::string line =
        "ez-ipupdate --user 'me':'p'\\''w\nx' --host 'a b;c' --obj_name 'Device.DynamicDNS.Client.1.Hostname.1.'"
        " && noip2 -C -c " +
        dir.file("noip") + " -u 'u' -p '' -I 'eth0' -U 5 && noip2 -c " + dir.file("noip") + " && phddns -c " +
        dir.file("phlinux.conf") + " -d";
    RunResult r = shell(dir, line, standInEnv(log));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<ClientRecord> records = waitForRecords(log, 4);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].program, "ez-ipupdate");
    EXPECT_EQ(records[0].args, (std::vector<std::string>{"--user", "me:p'w\nx", "--host", "a b;c", "--obj_name",
                                                         "Device.DynamicDNS.Client.1.Hostname.1."}));
    // The raw file holds one argument per line, so the newline inside the password makes seven
    // lines out of six arguments; records[0].args above still has it as a single argument.
    EXPECT_EQ(readFile(log + "/1/argv"),
              "--user\nme:p'w\nx\n--host\na b;c\n--obj_name\nDevice.DynamicDNS.Client.1.Hostname.1.\n");
    EXPECT_EQ(records[1].program, "noip2");
    // Counted out: -C, -c, the file, -u, u, -p, the empty password, -I, eth0, -U and 5. The
    // password is therefore index 6, and the assertion keeps that access in range.
    ASSERT_EQ(records[1].args.size(), 11u);
    EXPECT_EQ(records[1].args[6], ""); // the empty password is still one argument
    EXPECT_FALSE(records[1].hasConf);  // -C makes the file; it was not there before
    EXPECT_EQ(records[2].args, (std::vector<std::string>{"-c", dir.file("noip")}));
    // This run passes no user name; the username = u line can only come from the file that the -C
    // run before it wrote.
    EXPECT_TRUE(records[2].hasConf);
    EXPECT_NE(records[2].conf.find("username = u\n"), std::string::npos) << records[2].conf;
    EXPECT_EQ(records[3].program, "phddns");
    EXPECT_EQ(records[3].conf, "szHost = phddns.example.com \nszUserPWD = p'w \n");
    // phddns went to the background: the pid that stays is not the shell's child that exited.
    EXPECT_FALSE(records[3].pid.empty());
    EXPECT_TRUE(records[3].done);
}

// A refusal is exit status 2 with the reason on stderr, and it must come before anything is
// created on disk.
TEST(E2eClients, StandInsRefuseToRunWithoutALogFolder)
{
    WorkDir dir;
    RunResult r = shell(dir, "ez-ipupdate --daemon",
                        {{"VOZIRORUZ_CLIENT_LOG", ""}, {"PATH", std::string(E2E_CLIENTS_DIR) + ":/usr/bin:/bin"}});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("VOZIRORUZ_CLIENT_LOG is not set"), std::string::npos) << r.err;
    EXPECT_TRUE(listDir(dir.path()).size() <= 2u); // only the shell's two output files
    // A descriptor that names no open folder is no reason to fall back to the path.
    for (const char *fd : {"9", "0", "x"}) {
        SCOPED_TRACE(fd);
        RunResult bad = shell(dir, "ez-ipupdate --daemon",
                              {{"VOZIRORUZ_CLIENT_LOG", dir.file("log")},
                               {"VOZIRORUZ_CLIENT_LOG_FD", fd},
                               {"PATH", std::string(E2E_CLIENTS_DIR) + ":/usr/bin:/bin"}});
        EXPECT_EQ(bad.status, 2);
        EXPECT_NE(bad.err.find(std::string("VOZIRORUZ_CLIENT_LOG_FD=") + fd + " names no open folder"),
                  std::string::npos)
            << bad.err;
        EXPECT_FALSE(fileExists(dir.file("log")));
    }
}

// The status each run reports is the socket address it reports through. The model thus shows which
// road the report took, and the second pass cannot be satisfied by the value the first one left
// behind.
TEST(E2eClients, EzIpupdateReportsItsStatusBackThroughTheDaemonsSocket)
{
    WorkDir dir;
    std::string model = dir.file("model");
    std::string log = dir.file("log");
    writeFile(model, "Device.DynamicDNS.Client.2.Enable=true\nDevice.DynamicDNS.Client.2.Hostname.1.Name=h.example\n");
    // Without init the daemon starts no client for the enabled Client.2, so the records counted
    // below belong to the runs made by this test.
    Daemon daemon(model, {"--no-init"});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    // Started here, outside the sandbox: the socket file is as good as the abstract one.
    size_t started = 0;
    for (const std::string &socket : {model + ".sock", "@servd-host:" + model}) {
        SCOPED_TRACE(socket);
        // Both passes share one log folder, so records add up: the first pass expects one and
        // reads folder 1, the second expects two and reads folder 2.
        ++started;
        std::map<std::string, std::string> env = standInEnv(log);
        env["SERVD_HOST_SOCKET"] = socket;
        env["VOZIRORUZ_EZ_STATUS"] = socket;
        RunResult r = shell(dir, "ez-ipupdate --obj_name 'Device.DynamicDNS.Client.2.Hostname.1.' --daemon", env);
        ASSERT_EQ(r.status, 0) << r.err;
        // The shell's exit does not show that the daemon has taken the report, so the model is
        // waited on before anything is compared.
        RunResult waited = host(model, {"wait", "Device.DynamicDNS.Client.2.Status=" + socket, "20"});
        EXPECT_EQ(waited.status, 0) << waited.err;
        std::vector<ClientRecord> records = waitForRecords(log, started);
        ASSERT_EQ(records.size(), started);
        std::string record = log + "/" + std::to_string(started);
        EXPECT_EQ(readFile(record + "/report"), "notify\nstatus\nobj_name=Device.DynamicDNS.Client.2.Hostname.1.\n"
                                                "Status=" +
                                                    socket + "\nPid=" + records.back().pid + "\n");
        EXPECT_EQ(readFile(record + "/report.rc"), "0\n") << readFile(record + "/report.out");
        EXPECT_EQ(readFile(record + "/report.out"), "servd-host: notify status: result 0\n");
        std::string text = readFile(model);
        // The report names Client.2.Hostname.1., yet its Pid is stored on the client itself, as is
        // its Status.
        EXPECT_NE(text.find("Device.DynamicDNS.Client.2.X_QUORVA_COM_Pid=" + records.back().pid + "\n"),
                  std::string::npos)
            << text;
    }
}

// A failed report does not fail the program: it still exits with 0, and the failure is found only
// in report.rc and report.out.
TEST(E2eClients, EzIpupdateRecordsWhyItsReportFailed)
{
    WorkDir dir;
    std::string log = dir.file("log");
    std::map<std::string, std::string> env = standInEnv(log);
    // Nothing creates this socket in the fresh WorkDir, so the connection cannot succeed.
    env["SERVD_HOST_SOCKET"] = dir.file("nobody-listens.sock");
    RunResult r = shell(dir, "ez-ipupdate --obj_name 'Device.DynamicDNS.Client.2.' --daemon", env);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(waitForRecords(log, 1).size(), 1u);
    EXPECT_EQ(readFile(log + "/1/report.rc"), "1\n");
    EXPECT_NE(readFile(log + "/1/report.out").find("cannot reach " + dir.file("nobody-listens.sock")),
              std::string::npos)
        << readFile(log + "/1/report.out");
}

// One enabled dyndns client on erouter0 with one enabled and one disabled hostname.
const char kGateway[] = "Device.DynamicDNS.SupportedServices=dyndns,noip,phddns,qdns\n"
                        "Device.DynamicDNS.Client.1.Enable=true\n"
                        "Device.DynamicDNS.Client.1.Username=alice\n"
                        "Device.DynamicDNS.Client.1.Password=it's secret\n"
                        "Device.DynamicDNS.Client.1.X_QUORVA_COM_Server=dyn-main\n"
                        "Device.DynamicDNS.Client.1.X_QUORVA_COM_Interface=erouter0\n"
                        "Device.DynamicDNS.Client.1.X_QUORVA_COM_IpAddr=198.51.100.1\n"
                        "Device.DynamicDNS.Client.1.Hostname.1.Enable=true\n"
                        "Device.DynamicDNS.Client.1.Hostname.1.Name=home example.net\n"
                        "Device.DynamicDNS.Client.1.Hostname.2.Enable=false\n"
                        "Device.DynamicDNS.Client.1.Hostname.2.Name=old.example.net\n"
                        "Device.DynamicDNS.Server.1.Enable=true\n"
                        "Device.DynamicDNS.Server.1.Name=dyn-main\n"
                        "Device.DynamicDNS.Server.1.ServiceName=dyndns\n"
                        "Device.IP.Interface.1.Name=erouter0\n";

TEST(E2eClients, WanUpStartsEzIpupdateWhoseReportReachesTheModel)
{
    WorkDir dir;
    std::string model = dir.file("model");
    std::string log = dir.file("log");
    writeFile(model, kGateway);
    Daemon daemon(model, {"--no-init", "--stand-in-clients"},
                  {{"VOZIRORUZ_CLIENT_LOG", log}, {"VOZIRORUZ_EZ_STATUS", "Updated"}});
    ASSERT_TRUE(daemon.ready()) << daemon.err();
    RunResult r = host(model, {"notify", "wan-up", "conn_ifname=erouter0", "ipaddr=203.0.113.7"});
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult waited = host(model, {"wait", "Device.DynamicDNS.Client.1.Status=Updated", "20"});
    EXPECT_EQ(waited.status, 0) << waited.err;

    std::vector<ClientRecord> records = waitForRecords(log, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].program, "ez-ipupdate");
    // Username and Password arrive joined by a colon as one argument, with the quote and the blank
    // intact, and the host name with a blank is not split either. The object name ends in
    // Hostname.1., the enabled hostname.
    EXPECT_EQ(records[0].args,
              (std::vector<std::string>{"--service-type", "dyndns", "--user", "alice:it's secret", "--host",
                                        "home example.net", "--interface", "erouter0", "--retrys", "1",
                                        "--resolv-period", "30", "--period", "120", "--obj_name",
                                        "Device.DynamicDNS.Client.1.Hostname.1.", "--daemon"}));
    std::string text = readFile(model);
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.X_QUORVA_COM_IpAddr=203.0.113.7\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.X_QUORVA_COM_Pid=" + records[0].pid + "\n"), std::string::npos)
        << text;
    // The disabled hostname gets a status but no program, which is why one record is all there is.
    EXPECT_NE(text.find("Device.DynamicDNS.Client.1.Hostname.2.Status=Disabled\n"), std::string::npos) << text;
}

TEST(E2eClients, ScenarioLetsTheStartedClientReportWhileAWaitIsPending)
{
    // The daemon serves one command at a time; a wait that does not hold yet stands aside, so the
    // report of the ez-ipupdate that init started gets in, from inside the sandbox.
    WorkDir dir;
    std::string model = dir.file("model");
    std::string log = dir.file("log");
    writeFile(model, kGateway);
    writeFile(dir.file("scenario"), "wait Device.DynamicDNS.Client.1.Status=Updated 20\n");
    // Here no separate daemon is started by the test: this one call covers init, the scenario and
    // uninit, and its exit status also tells whether the wait was met.
    RunResult r = host(model, {"--stand-in-clients", "run", dir.file("scenario")},
                       {{"VOZIRORUZ_CLIENT_LOG", log}, {"VOZIRORUZ_EZ_STATUS", "Updated"}}, 60);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("servd-host: init: result 0\n"), std::string::npos) << r.out;
    // The daemon is gone, and with its uninit the program: its record may end before "done".
    std::vector<ClientRecord> records = readRecords(log);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args.back(), "--daemon");
    // The record is judged by its report rather than by its done mark, which uninit may have cut
    // off.
    EXPECT_NE(readFile(log + "/1/report").find("Status=Updated\n"), std::string::npos);
}

} // namespace
