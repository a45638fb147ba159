// Client launch: the service name picks the program; its files are prepared, its command line is
// built with every value quoted, and it is handed to the shell. The start is a step of the respawn
// cycle and logs under its name.
#include "sl/launch.h"

#include <stdio.h>
#include <string.h>

#include "framework/scapi.h"
#include "log/log.h"
#include "sl/client_files.h"
#include "sl/phddns_conf.h"
#include "sl/quote.h"

#undef SL_LOG_FUNCTION
#define SL_LOG_FUNCTION "sl_dyndns_respawn_daemon"

namespace {

enum class Program { None, Noip2, Phddns, EzIpupdate };

// Compared in this order, exactly; the first equal name decides.
Program programFor(const char *pcServiceName)
{
    static const struct {
        const char *name;
        Program program;
    } kServices[] = {
        {"noip", Program::Noip2},
        {"phddns", Program::Phddns},
        {"dyndns", Program::EzIpupdate},
        {"qdns", Program::EzIpupdate},
    };
    for (const auto &service : kServices)
        if (strcmp(pcServiceName, service.name) == 0)
            return service.program;
    return Program::None;
}

// Shown in the log where the password stands in the started line.
constexpr const char kPasswordMask[] = "****";

const char *textOf(const char *pc)
{
    return pc ? pc : "";
}

int refuseTooLong(const char *pcProgram)
{
    SL_LOG_ERROR("Command line of %s does not fit in %d bytes, not started\n", pcProgram,
                 static_cast<int>(DDNS_CMD_LEN));
    return -1;
}

int spawn(Program program, const char *pcCmd)
{
    int nChildStatus = 0;
    int nRet = scapi_spawn(pcCmd, 0, &nChildStatus);
    if (nRet == 0)
        return 0;
    if (nChildStatus != 0) {
        switch (program) {
        case Program::Noip2:
            SL_LOG_ERROR("noip process failed to start nRet = [%d] nChildStatus [%d]\n", nRet, nChildStatus);
            break;
        case Program::Phddns:
            SL_LOG_ERROR("phddns process failed to start nRet = [%d] nChildStatus [%d]\n", nRet, nChildStatus);
            break;
        case Program::EzIpupdate:
            SL_LOG_ERROR("dyndns process failed to start nRet = [%d] nChildStatus [%d]\n", nRet, nChildStatus);
            break;
        case Program::None:
            break;
        }
    }
    return nRet;
}

int startNoip2(const DdnsLaunchArgs &args)
{
    char sCmd[DDNS_CMD_LEN];
    quote::CommandLine line(sCmd);
    // The first command writes the configuration from the options, the second runs on it.
    line.raw("noip2 -C -c ").raw(kNoipConfPath);
    line.raw(" -u ").word(args.userName).raw(" -p ").word(args.password).raw(" -I ").word(args.ifName);
    line.raw(" -U ").number(5).raw(" && noip2 -c ").raw(kNoipConfPath);
    if (!line.fits())
        return refuseTooLong("noip2");

    if (remove(kNoipConfPath) == 0)
        SL_LOG_DEBUG("Removed %s", kNoipConfPath);
    else
        perror("Remove");
    return spawn(Program::Noip2, line.text());
}

int startPhddns(const DdnsLaunchArgs &args)
{
    // A line break would add lines of its own to the file.
    if (!phddns_confValuesFit(args.userName, args.password, args.ifName)) {
        SL_LOG_ERROR("A value for %s holds a line break, phddns not started\n", kPhddnsConfPath);
        return -1;
    }
    char sCmd[DDNS_CMD_LEN];
    quote::CommandLine line(sCmd);
    line.raw("phddns -c ").raw(kPhddnsConfPath).raw(" -d");
    if (!line.fits())
        return refuseTooLong("phddns");

    if (phddns_writeConf(args.userName, args.password, args.ifName) != 0)
        return -1;
    return spawn(Program::Phddns, line.text());
}

void buildEzIpupdate(quote::CommandLine &line, const DdnsLaunchArgs &args, const char *pcPassword)
{
    line.raw("ez-ipupdate --service-type ").word(args.serviceName);
    // Two words joined by the colon: the shell makes them one argument.
    line.raw(" --user ").word(args.userName).raw(":").word(pcPassword);
    line.raw(" --host ").word(args.hostName).raw(" --interface ").word(args.ifName);
    line.raw(" --retrys ").number(args.maxRetries).raw(" --resolv-period ").number(args.retryInterval);
    line.raw(" --period ").number(args.checkInterval);
    line.raw(" --obj_name ").word(args.hostObjName).raw(" --daemon");
}

int startEzIpupdate(const DdnsLaunchArgs &args)
{
    char sCmd[DDNS_CMD_LEN];
    quote::CommandLine line(sCmd);
    buildEzIpupdate(line, args, args.password);
    if (!line.fits())
        return refuseTooLong("ez-ipupdate");

    // The masked copy costs as much as the line itself; build it only when it will be shown.
    if (SL_LOG_ON(LOG_DEBUG)) {
        // The quoted mask is at most four bytes longer than the quoted password, so it always fits.
        char sShown[DDNS_CMD_LEN + sizeof kPasswordMask];
        quote::CommandLine shown(sShown);
        buildEzIpupdate(shown, args, kPasswordMask);
        SL_LOG_DEBUG("Starting Daemon: [%s] Object [%s] cmd [%s] sNotifyipAddr [%s]\n", "ez-ipupdate",
                     textOf(args.clientObjName), shown.fits() ? shown.text() : "", textOf(args.notifyIpAddr));
    }
    return spawn(Program::EzIpupdate, line.text());
}

} // namespace

int sl_dyndns_launch_client(const DdnsLaunchArgs *pxArgs)
{
    if (!pxArgs)
        return -1;
    switch (programFor(textOf(pxArgs->serviceName))) {
    case Program::Noip2:
        return startNoip2(*pxArgs);
    case Program::Phddns:
        return startPhddns(*pxArgs);
    case Program::EzIpupdate:
        return startEzIpupdate(*pxArgs);
    case Program::None:
        break;
    }
    return 0;
}
