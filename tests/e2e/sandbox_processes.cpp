// SPDX-License-Identifier: MIT
// Reading /proc for the sandbox's processes: the namespace link tells whose they are, the status
// file the pid inside (the last NSpid field).
#include "sandbox_processes.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace e2e {
namespace {

std::string namespaceOf(pid_t pid)
{
    char link[128] = {};
    std::string path = "/proc/" + std::to_string(pid) + "/ns/pid";
    ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<size_t>(n)) : "";
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The value after "Key:" in a status file.
std::string field(const std::string &statusFile, const std::string &key)
{
    const std::string status = "\n" + statusFile;
    size_t at = status.find("\n" + key + ":");
    if (at == std::string::npos)
        return "";
    size_t start = status.find_first_not_of(" \t", at + key.size() + 2);
    size_t end = status.find('\n', start);
    return start == std::string::npos ? "" : status.substr(start, end - start);
}

} // namespace

pid_t daemonPid(const std::string &model)
{
    // Only a whole line of digits counts: 0 from a file read half written would, given to kill(),
    // signal this process's whole group.
    std::string text = slurp(model + ".pid");
    if (text.size() < 2 || text.size() > 12 || text.back() != '\n' ||
        text.find_first_not_of("0123456789") != text.size() - 1)
        return 0;
    long pid = atol(text.c_str());
    return pid > 1 ? static_cast<pid_t>(pid) : 0;
}

pid_t parentOf(pid_t pid)
{
    // The fields after the name, which may itself hold spaces and parentheses.
    std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long parent = 0;
    rest >> state >> parent;
    return static_cast<pid_t>(parent);
}

std::vector<SandboxProcess> sandboxProcesses(pid_t daemon, const std::string &name)
{
    std::vector<SandboxProcess> found;
    const std::string ns = daemon > 0 ? namespaceOf(daemon) : "";
    if (ns.empty())
        return found;
    DIR *proc = opendir("/proc");
    if (!proc)
        return found;
    while (struct dirent *entry = readdir(proc)) {
        char *end = nullptr;
        long pid = strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == daemon || namespaceOf(static_cast<pid_t>(pid)) != ns)
            continue;
        const std::string dir = std::string("/proc/") + entry->d_name;
        std::string status = slurp(dir + "/status");
        std::string state = field(status, "State");
        if (state.empty() || state[0] == 'Z' || state[0] == 'X')
            continue;
        SandboxProcess p;
        p.outer = static_cast<pid_t>(pid);
        p.name = field(status, "Name");
        std::string nspid = field(status, "NSpid");
        p.inner = static_cast<pid_t>(atol(nspid.substr(nspid.find_last_of(" \t") + 1).c_str()));
        if (!name.empty() && p.name != name)
            continue;
        std::string cmdline = slurp(dir + "/cmdline");
        for (size_t start = 0; start < cmdline.size();) {
            size_t nul = cmdline.find('\0', start);
            if (nul == std::string::npos)
                nul = cmdline.size();
            p.args.push_back(cmdline.substr(start, nul - start));
            start = nul + 1;
        }
        found.push_back(p);
    }
    closedir(proc);
    return found;
}

long residentKiB(pid_t pid)
{
    std::string rss = field(slurp("/proc/" + std::to_string(pid) + "/status"), "VmRSS");
    return rss.empty() ? -1 : atol(rss.c_str());
}

} // namespace e2e
