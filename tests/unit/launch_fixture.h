// SPDX-License-Identifier: MIT
// Client launch tests: start values, the update programs' records and the client files of the
// development library, with stderr (perror reports) captured.
#ifndef VOZIRORUZ_TESTS_LAUNCH_FIXTURE_H
#define VOZIRORUZ_TESTS_LAUNCH_FIXTURE_H

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "sl/launch.h"
#include "sl/quote.h"
#include "support/client_run.h"
#include "support/log_capture.h"
#include "support/scapi_recorder.h"

namespace testsupport {

using Args = std::vector<std::string>;

inline const std::string kNoip = ClientRun::noipConfPath();
inline const std::string kPhddns = ClientRun::phddnsConfPath();
inline const std::string kPassword = "S3cr'et pw;$(x)";

inline DdnsLaunchArgs argsFor(std::string_view service)
{
    DdnsLaunchArgs args{};
    args.serviceName = service;
    args.clientObjName = "Device.DynamicDNS.Client.1.";
    args.hostObjName = "Device.DynamicDNS.Client.1.Hostname.1.";
    args.hostName = "home.example.org";
    args.userName = "alice";
    args.password = "pw";
    args.ifName = "eth1";
    args.maxRetries = 1;
    args.retryInterval = 30;
    args.checkInterval = 120;
    args.notifyIpAddr = "";
    return args;
}

inline Args ezIpupdateArgs(const DdnsLaunchArgs &a)
{
    return {"--service-type",  std::string(a.serviceName),
            "--user",          std::string(a.userName) + ":" + std::string(a.password),
            "--host",          std::string(a.hostName),
            "--interface",     std::string(a.ifName),
            "--retrys",        std::to_string(a.maxRetries),
            "--resolv-period", std::to_string(a.retryInterval),
            "--period",        std::to_string(a.checkInterval),
            "--obj_name",      std::string(a.hostObjName),
            "--daemon"};
}

inline std::string quoted(const char *value)
{
    char buf[4096];
    quote::CommandLine line(buf);
    line.word(value);
    return line.text();
}

// Captures the process's standard error (where perror reports) for its lifetime.
class StderrCapture {
public:
    StderrCapture()
    {
        fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        file_ = tmpfile();
        dup2(fileno(file_), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        restore();
        fclose(file_);
    }
    std::string text()
    {
        restore();
        rewind(file_);
        std::string out;
        char buf[1024];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, file_)) > 0)
            out.append(buf, n);
        return out;
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    int saved_;
    FILE *file_;
};

inline void writeFile(const std::string &path, const std::string &content, mode_t mode)
{
    FILE *f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fputs(content.c_str(), f);
    fclose(f);
    chmod(path.c_str(), mode);
}

inline mode_t modeOf(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

inline std::string phddnsFile(const std::string &user, const std::string &password, const std::string &ifName)
{
    return "[settings] \nszHost = " VOZIRORUZ_PHDDNS_HOST " \nszUserID = " + user + " \nszUserPWD = " + password +
           " \nnicName = " + ifName + " \nszLog = yes \n";
}

// Removes, in the phddns file's own folder (the development library's, never the machine's), the
// file and whatever an earlier run left beside it: "phlinux.conf.*" and ".phlinux.conf.tmp-*".
inline void removePhddnsLeftovers()
{
    const std::string folder = kPhddns.substr(0, kPhddns.rfind('/'));
    const std::string base = kPhddns.substr(kPhddns.rfind('/') + 1);
    removeTree(kPhddns);
    if (DIR *dir = opendir(folder.c_str())) {
        std::vector<std::string> names;
        while (dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.rfind(base + ".", 0) == 0 || name.rfind("." + base + ".tmp-", 0) == 0)
                names.push_back(name);
        }
        closedir(dir);
        for (const std::string &name : names)
            removeTree(folder + "/" + name);
    }
}

// Each test starts from no client files and leaves none behind; one leftover of a run that died
// never fails a later one.
class Launch : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("SERVD_HOST");
        unsetenv("VOZIRORUZ_CLIENT_LINGER");
        removeTree(kNoip);
        removePhddnsLeftovers();
    }
    void TearDown() override
    {
        removeTree(kNoip);
        removePhddnsLeftovers();
    }

    StderrCapture quiet_; // perror reports of missing files
    ClientRun run_;
    ScapiRecorder recorder_;
};

// The same, with the spawns going to the real /bin/sh and the stand-ins.
class LaunchReal : public Launch {
protected:
    void SetUp() override
    {
        std::string why = ClientRun::unavailable();
        if (!why.empty())
            GTEST_SKIP() << "stand-ins cannot run: " << why;
        Launch::SetUp();
        recorder_.runSpawns(true);
    }
};

} // namespace testsupport

#endif
