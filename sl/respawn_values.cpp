// SPDX-License-Identifier: MIT
// Reading a Client, Server or Hostname object of the respawn cycle's working list; an Enable that
// is no boolean ends the cycle, so its report is made here under the cycle's name.
#include "sl/respawn_values.h"

#include <ctype.h>

#include "framework/list_walk.h"
#include "log/log.h"
#include "sl/respawn.h"
#include "utils/bool_text.h"
#include "utils/check_failure.h"
#include "utils/model_ids.h"
#include "utils/text.h"
#include "utils/utils.h"

namespace respawn {
namespace {

// Like atoi, without its undefined overflow: the value saturates.
int32_t decimalOf(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    int64_t value = 0;
    for (; at < text.size() && isdigit(static_cast<unsigned char>(text[at])); ++at)
        if (value <= INT32_MAX)
            value = value * 10 + (text[at] - '0');
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// utils_getBool has logged its own line; the cycle ends with its code.
int failEnable(ObjList &owner, ParamList &param, int e)
{
    SL_LOG_ERROR_AS(kLogAs, "Error[%d]:Invalid Parameter value\n", e);
    return utils::recordCheckFailure(owner.objName, param.paramName, "Invalid Parameter value", e);
}

// Every text but the two words, read by the rule: kept out of line, so that the words cost no more
// than their compares.
__attribute__((noinline)) int readEnableByRule(ObjList &owner, ParamList &param, bool &enabled, EnableReport report)
{
    int32_t flag = 0;
    if (report == EnableReport::Quiet) {
        if (int e = utils::readBool(param.paramValue, &flag))
            return e;
        enabled = flag != 0;
        return 0;
    }
    int e = utils_getBool(param.paramValue, &flag);
    if (e != 0)
        return failEnable(owner, param, e);
    enabled = flag != 0;
    return 0;
}

// The two words an Enable is stored as, told apart in two compares of fixed size; every other
// text (a prefix, capitals, no boolean) goes to the rule.
inline int readEnable(ObjList &owner, ParamList &param, bool &enabled, EnableReport report)
{
    if (text::holds(param.paramValue, "true") || text::holds(param.paramValue, "false")) {
        enabled = param.paramValue[0] == 't';
        return 0;
    }
    return readEnableByRule(owner, param, enabled, report);
}

} // namespace

std::string_view pathOf(const ObjList &obj)
{
    std::string_view path = text::field(obj.objName);
    if (!path.empty() && path.back() == '.')
        path.remove_suffix(1);
    return path;
}

int gatherClient(ObjList &obj, ClientValues &client, EnableReport report)
{
    client = ClientValues{&obj, pathOf(obj), false, {}, {}, {}, {}, {}, nullptr};
    for (ParamList &param : framework::params(&obj)) {
        switch (param.paramId) {
        case model::kClientEnableId:
            if (int e = readEnable(obj, param, client.enabled, report))
                return e;
            break;
        case model::kClientUsernameId:
            client.userName = text::field(param.paramValue);
            break;
        case model::kClientPasswordId:
            client.password = text::field(param.paramValue);
            break;
        case model::kClientXServerId:
            client.serverName = text::field(param.paramValue);
            break;
        case model::kClientXInterfaceId:
            client.ifName = text::field(param.paramValue);
            break;
        case model::kClientXIpAddrId:
            client.ipAddr = text::field(param.paramValue);
            break;
        case model::kClientXPidId:
            if (!client.pid)
                client.pid = &param;
            break;
        default:
            break;
        }
    }
    return 0;
}

int gatherServer(ObjList &obj, ServerValues &server, EnableReport report)
{
    server = ServerValues{&obj, false, {}, {}, {}, {}, {}};
    for (ParamList &param : framework::params(&obj)) {
        switch (param.paramId) {
        case model::kServerEnableId:
            if (int e = readEnable(obj, param, server.enabled, report))
                return e;
            break;
        case model::kServerNameId:
            server.name = text::field(param.paramValue);
            break;
        case model::kServiceNameId:
            server.serviceName = text::field(param.paramValue);
            break;
        case model::kCheckIntervalId:
            server.checkInterval = text::field(param.paramValue);
            break;
        case model::kRetryIntervalId:
            server.retryInterval = text::field(param.paramValue);
            break;
        case model::kMaxRetriesId:
            server.maxRetries = text::field(param.paramValue);
            break;
        default:
            break;
        }
    }
    return 0;
}

Intervals intervalsOf(const ServerValues &server)
{
    auto numberOr = [](std::string_view text, int32_t absent) { return text.data() ? decimalOf(text) : absent; };
    return Intervals{numberOr(server.checkInterval, 120), numberOr(server.retryInterval, 30),
                     numberOr(server.maxRetries, 1)};
}

int gatherHostname(ObjList &obj, HostnameValues &host, EnableReport report)
{
    host = HostnameValues{&obj, pathOf(obj), false, {}};
    for (ParamList &param : framework::params(&obj)) {
        if (param.paramId == model::kHostnameEnableId) {
            if (int e = readEnable(obj, param, host.enabled, report))
                return e;
        } else if (param.paramId == model::kHostnameNameId) {
            host.name = text::field(param.paramValue);
        }
    }
    return 0;
}

} // namespace respawn
