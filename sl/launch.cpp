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
#include "log/log_names.h"
#include "sl/client_files.h"
#include "sl/phddns_conf.h"
#include "sl/quote.h"
#include "utils/result_codes.h"
#include "utils/text.h"

namespace launch {
namespace {

int refuseTooLong(const ClientProgram &program)
{
    SL_LOG_ERROR_AS(logname::kRespawn, "Command line of %s does not fit in %d bytes, not started\n", program.name,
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
        SL_LOG_ERROR_AS(logname::kRespawn, LAUNCH_FAILED_LINE, program.logWord, nRet, nChildStatus);
    return nRet;
}

// The first command writes the configuration from the options, the second runs on it.
void noip2Line(quote::CommandLine &line, const DdnsLaunchArgs &args, std::string_view password)
{
    line.raw("noip2 -C -c ").raw(kNoipConfPath);
    line.raw(" -u ").word(args.userName).raw(" -p ").word(password).raw(" -I ").word(args.ifName);
    line.raw(" -U ").number(5).raw(" && noip2 -c ").raw(kNoipConfPath);
}

int removeNoipConf(const DdnsLaunchArgs &)
{
    if (remove(kNoipConfPath) == 0)
        SL_LOG_DEBUG_AS(logname::kRespawn, "Removed %s", kNoipConfPath);
    else
        perror("Remove");
    return codes::kOk;
}

// A line break would add lines of its own to the file.
int checkPhddnsValues(const DdnsLaunchArgs &args)
{
    if (phddns::valuesFit(args.userName, args.password, args.ifName))
        return codes::kOk;
    SL_LOG_ERROR_AS(logname::kRespawn, "A value for %s holds a line break, phddns not started\n", kPhddnsConfPath);
    return codes::kFailed;
}

// The account is in the file.
void phddnsLine(quote::CommandLine &line, const DdnsLaunchArgs &, std::string_view)
{
    line.raw("phddns -c ").raw(kPhddnsConfPath).raw(" -d");
}

int writePhddnsConf(const DdnsLaunchArgs &args)
{
    return phddns::writeConf(args.userName, args.password, args.ifName) == 0 ? codes::kOk : codes::kFailed;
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
// holds this start's client and server, and kept in it otherwise. The memo holds the line with the
// password itself: the masked copy for the log is built without one.
void ezIpupdateLine(quote::CommandLine &line, const DdnsLaunchArgs &args, std::string_view password)
{
    LineMemo *memo = args.memo;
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

// In the order the programs are stopped.
constexpr ClientProgram kPrograms[] = {
    {"dyndns,qdns", "ez-ipupdate", "dyndns", SIGKILL, nullptr, ezIpupdateLine, nullptr, true},
    {"phddns", "phddns", "phddns", SIGKILL, checkPhddnsValues, phddnsLine, writePhddnsConf, false},
    {"noip", "noip2", "noip", SIGKILL, nullptr, noip2Line, removeNoipConf, false},
};

// The masked copy costs as much as the line itself: it is built only when it will be shown.
void logStart(const ClientProgram &program, const DdnsLaunchArgs &args)
{
    // The quoted mask is at most four bytes longer than the quoted password, so it always fits.
    char sShown[DDNS_CMD_LEN + sizeof kPasswordMask];
    quote::CommandLine shown(sShown);
    DdnsLaunchArgs masked = args;
    masked.memo = nullptr; // it holds the password
    program.line(shown, masked, kPasswordMask);
    SL_LOG_DEBUG_AS(logname::kRespawn, LAUNCH_START_LINE, program.name, TEXT_VIEW_ARGS(args.clientObjName),
                    shown.fits() ? shown.text() : "", TEXT_VIEW_ARGS(args.notifyIpAddr));
}

int startProgram(const ClientProgram &program, const DdnsLaunchArgs &args)
{
    if (program.check)
        if (int nRet = program.check(args))
            return nRet;
    char sCmd[DDNS_CMD_LEN];
    quote::CommandLine line(sCmd);
    program.line(line, args, args.password);
    if (!line.fits())
        return refuseTooLong(program);
    if (program.prepare)
        if (int nRet = program.prepare(args))
            return nRet;
    if (program.logsLine && SL_LOG_ON(LOG_DEBUG))
        logStart(program, args);
    return spawn(program, line.text());
}

} // namespace

ProgramTable programs()
{
    return {kPrograms, sizeof kPrograms / sizeof kPrograms[0]};
}

const ClientProgram *programFor(std::string_view serviceName)
{
    for (const ClientProgram &program : kPrograms)
        if (text::listHolds(program.services, serviceName))
            return &program;
    return nullptr;
}

void stopAll(const char *pcLogAs)
{
    for (const ClientProgram &program : programs()) {
        (void)scapi_killAll(program.name, program.stopSignal);
        SL_LOG_DEBUG_AS(pcLogAs, LAUNCH_STOPPED_LINE, program.name);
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
    int nRet = startProgram(*program, args);
    return {nRet == 0 ? Outcome::Started : Outcome::Failed, nRet};
}

} // namespace launch
