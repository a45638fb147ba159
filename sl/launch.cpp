// SPDX-License-Identifier: MIT
// Client launch: the service name picks the program; its files are prepared, its command line is
// built with every value quoted, and it is handed to the shell. The start is a step of the respawn
// cycle and logs under its name.
#include "sl/launch.h"

#include <signal.h>
#include <stdio.h>
#include <string.h>

#include "framework/scapi.h"
#include "log/log.h"
#include "sl/client_files.h"
#include "sl/phddns_conf.h"
#include "sl/quote.h"
#include "sl/respawn.h"
#include "utils/result_codes.h"
#include "utils/text.h"

namespace launch {
namespace {

// Shown in the log where the password stands in the started line.
constexpr const char kPasswordMask[] = "****";

int refuseTooLong(const ClientProgram &program)
{
    SL_LOG_ERROR_AS(respawn::kLogAs, "Command line of %s does not fit in %d bytes, not started\n", program.name,
                    static_cast<int>(DDNS_CMD_LEN));
    return codes::kFailed;
}

int spawn(const ClientProgram &program, const char *pcCmd)
{
    int nChildStatus = 0;
    int nRet = scapi_spawn(pcCmd, 0, &nChildStatus);
    if (nRet == 0)
        return codes::kOk;
    if (nChildStatus != 0)
        SL_LOG_ERROR_AS(respawn::kLogAs, "%s process failed to start nRet = [%d] nChildStatus [%d]\n", program.logWord,
                        nRet, nChildStatus);
    return nRet;
}

int startNoip2(const ClientProgram &program, const DdnsLaunchArgs &args)
{
    char sCmd[DDNS_CMD_LEN];
    quote::CommandLine line(sCmd);
    // The first command writes the configuration from the options, the second runs on it.
    line.raw("noip2 -C -c ").raw(kNoipConfPath);
    line.raw(" -u ").word(args.userName).raw(" -p ").word(args.password).raw(" -I ").word(args.ifName);
    line.raw(" -U ").number(5).raw(" && noip2 -c ").raw(kNoipConfPath);
    if (!line.fits())
        return refuseTooLong(program);

    if (remove(kNoipConfPath) == 0)
        SL_LOG_DEBUG_AS(respawn::kLogAs, "Removed %s", kNoipConfPath);
    else
        perror("Remove");
    return spawn(program, line.text());
}

int startPhddns(const ClientProgram &program, const DdnsLaunchArgs &args)
{
    // A line break would add lines of its own to the file.
    if (!phddns::valuesFit(args.userName, args.password, args.ifName)) {
        SL_LOG_ERROR_AS(respawn::kLogAs, "A value for %s holds a line break, phddns not started\n", kPhddnsConfPath);
        return codes::kFailed;
    }
    char sCmd[DDNS_CMD_LEN];
    quote::CommandLine line(sCmd);
    line.raw("phddns -c ").raw(kPhddnsConfPath).raw(" -d");
    if (!line.fits())
        return refuseTooLong(program);

    if (phddns::writeConf(args.userName, args.password, args.ifName) != 0)
        return codes::kFailed;
    return spawn(program, line.text());
}

bool sameText(std::string_view a, std::string_view b)
{
    return a.data() == b.data() && a.size() == b.size();
}

bool memoHolds(const LineMemo &memo, const DdnsLaunchArgs &args)
{
    return memo.kept && sameText(memo.serviceName, args.serviceName) && sameText(memo.userName, args.userName) &&
           sameText(memo.password, args.password) && sameText(memo.ifName, args.ifName) &&
           memo.maxRetries == args.maxRetries && memo.retryInterval == args.retryInterval &&
           memo.checkInterval == args.checkInterval;
}

void keepInMemo(LineMemo &memo, const DdnsLaunchArgs &args, const quote::CommandLine &line, size_t hostAt,
                size_t middleAt)
{
    memo.kept = line.fits();
    if (!memo.kept)
        return;
    memo.serviceName = args.serviceName;
    memo.userName = args.userName;
    memo.password = args.password;
    memo.ifName = args.ifName;
    memo.maxRetries = args.maxRetries;
    memo.retryInterval = args.retryInterval;
    memo.checkInterval = args.checkInterval;
    memo.hostAt = hostAt;
    memo.middleAt = middleAt;
    memo.objectAt = line.length();
    memcpy(memo.text, line.text(), line.length());
}

// With a memo, the parts of the line that do not depend on the hostname are copied from it when it
// holds this start's client and server, and kept in it otherwise. Only the line that shows the
// password itself has one: the memo holds args.password.
void buildEzIpupdate(quote::CommandLine &line, const DdnsLaunchArgs &args, std::string_view password, LineMemo *memo)
{
    if (memo && memoHolds(*memo, args)) {
        line.raw(std::string_view(memo->text, memo->hostAt)).word(args.hostName);
        line.raw(std::string_view(memo->text + memo->middleAt, memo->objectAt - memo->middleAt));
    } else {
        line.raw("ez-ipupdate --service-type ").word(args.serviceName);
        // Two words joined by the colon: the shell makes them one argument.
        line.raw(" --user ").word(args.userName).raw(":").word(password);
        line.raw(" --host ");
        const size_t hostAt = line.length();
        line.word(args.hostName);
        const size_t middleAt = line.length();
        line.raw(" --interface ").word(args.ifName);
        line.raw(" --retrys ").number(args.maxRetries).raw(" --resolv-period ").number(args.retryInterval);
        line.raw(" --period ").number(args.checkInterval).raw(" --obj_name ");
        if (memo)
            keepInMemo(*memo, args, line, hostAt, middleAt);
    }
    line.word(args.hostObjName).raw(" --daemon");
}

int startEzIpupdate(const ClientProgram &program, const DdnsLaunchArgs &args)
{
    char sCmd[DDNS_CMD_LEN];
    quote::CommandLine line(sCmd);
    buildEzIpupdate(line, args, args.password, args.memo);
    if (!line.fits())
        return refuseTooLong(program);

    // The masked copy costs as much as the line itself; build it only when it will be shown.
    if (SL_LOG_ON(LOG_DEBUG)) {
        // The quoted mask is at most four bytes longer than the quoted password, so it always fits.
        char sShown[DDNS_CMD_LEN + sizeof kPasswordMask];
        quote::CommandLine shown(sShown);
        buildEzIpupdate(shown, args, kPasswordMask, nullptr);
        SL_LOG_DEBUG_AS(respawn::kLogAs, "Starting Daemon: [%s] Object [%.*s] cmd [%s] sNotifyipAddr [%.*s]\n",
                        program.name, TEXT_VIEW_ARGS(args.clientObjName), shown.fits() ? shown.text() : "",
                        TEXT_VIEW_ARGS(args.notifyIpAddr));
    }
    return spawn(program, line.text());
}

// In the order the programs are stopped: the table's own, whatever order names are matched in.
constexpr ClientProgram kPrograms[] = {
    {{"dyndns", "qdns"}, "ez-ipupdate", "dyndns", SIGKILL, startEzIpupdate},
    {{"phddns", {}}, "phddns", "phddns", SIGKILL, startPhddns},
    {{"noip", {}}, "noip2", "noip", SIGKILL, startNoip2},
};

// The order service names are compared in; the first equal name decides.
constexpr const ClientProgram *kMatchOrder[] = {&kPrograms[2], &kPrograms[1], &kPrograms[0]};

} // namespace

ProgramTable programs()
{
    return {kPrograms, sizeof kPrograms / sizeof kPrograms[0]};
}

const ClientProgram *programFor(std::string_view serviceName)
{
    for (const ClientProgram *program : kMatchOrder)
        for (std::string_view service : program->services)
            if (!service.empty() && serviceName == service)
                return program;
    return nullptr;
}

void stopAll(const char *pcLogAs)
{
    for (const ClientProgram &program : programs()) {
        (void)scapi_killAll(program.name, program.stopSignal);
        SL_LOG_DEBUG_AS(pcLogAs, "Process killed: %s\n", program.name);
    }
}

StartResult start(const DdnsLaunchArgs &args)
{
    return start(programFor(args.serviceName), args);
}

StartResult start(const ClientProgram *program, const DdnsLaunchArgs &args)
{
    if (!program)
        return {Outcome::NoProgram, codes::kOk};
    int nRet = program->start(*program, args);
    return {nRet == 0 ? Outcome::Started : Outcome::Failed, nRet};
}

} // namespace launch
