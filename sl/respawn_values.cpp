// SPDX-License-Identifier: MIT
// Reading a Client, Server or Hostname object of the respawn cycle's working list; an Enable that
// is no boolean ends the cycle, so its report is made here under the cycle's name.
#include "sl/respawn_values.h"

#include <ctype.h>

#include "framework/list_walk.h"
#include "log/log.h"
#include "log/log_names.h"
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
    // The cast is needed because isspace and isdigit are undefined for a negative char, which a
    // byte above 127 can be.
    while (at < text.size() && isspace(static_cast<unsigned char>(text[at])))
        ++at;
    // The sign is noted before it is stepped over. Only one is taken: "+-5" stops at the '-' and
    // gives 0, as does a text without digits.
    bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    int64_t value = 0;
    // Digits stop being added once value has passed INT32_MAX, so it peaks at 2147483647 * 10 + 9,
    // well inside int64_t, however long the text. "99999999999" stays at 9999999999 after ten
    // digits and is clamped to 2147483647 below.
    for (; at < text.size() && isdigit(static_cast<unsigned char>(text[at])); ++at)
        if (value <= INT32_MAX)
            value = value * 10 + (text[at] - '0');
    // Negating before the range checks lets "-2147483648" through unchanged; its digits alone
    // would exceed INT32_MAX and be clamped.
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
    SL_LOG_ERROR_AS(logname::kRespawn, "Error[%d]:Invalid Parameter value\n", e);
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

// What the cycle reads of one kind of object: a row per parameter id, naming the field it goes
// into. Enable is read as a boolean, every other row as its text (a Pid: the first parameter of
// its id, which the cycle may empty); a parameter of no row is passed over.
template <typename Values>
struct Field {
    int16_t id;
    enum Kind {
        Enable,
        Text,
        FirstParam
    } kind;
    bool Values::*enabled;
    std::string_view Values::*text;
    const ParamList *Values::*param;
};

template <typename Values>
constexpr Field<Values> enableField(int16_t id)
{
    return {id, Field<Values>::Enable, &Values::enabled, nullptr, nullptr};
}
template <typename Values>
constexpr Field<Values> textField(int16_t id, std::string_view Values::*text)
{
    return {id, Field<Values>::Text, nullptr, text, nullptr};
}

constexpr Field<ClientValues> kClientFields[] = {
    enableField<ClientValues>(model::kClientEnableId),
    textField(model::kClientUsernameId, &ClientValues::userName),
    textField(model::kClientPasswordId, &ClientValues::password),
    textField(model::kClientXServerId, &ClientValues::serverName),
    textField(model::kClientXInterfaceId, &ClientValues::ifName),
    textField(model::kClientXIpAddrId, &ClientValues::ipAddr),
    {model::kClientXPidId, Field<ClientValues>::FirstParam, nullptr, nullptr, &ClientValues::pid},
};

constexpr Field<ServerValues> kServerFields[] = {
    enableField<ServerValues>(model::kServerEnableId),
    textField(model::kServerNameId, &ServerValues::name),
    textField(model::kServiceNameId, &ServerValues::serviceName),
    textField(model::kCheckIntervalId, &ServerValues::checkInterval),
    textField(model::kRetryIntervalId, &ServerValues::retryInterval),
    textField(model::kMaxRetriesId, &ServerValues::maxRetries),
};

constexpr Field<HostnameValues> kHostnameFields[] = {
    enableField<HostnameValues>(model::kHostnameEnableId),
    textField(model::kHostnameNameId, &HostnameValues::name),
};

// Walks the object's parameters in list order into values by the table. 0, or the code of an
// Enable that is no boolean.
template <typename Values, size_t N>
int gather(ObjList &obj, Values &values, const Field<Values> (&fields)[N], EnableReport report)
{
    for (ParamList &param : framework::params(&obj)) {
        // Unrolled, so each row folds into a compare with its id and a store into its field.
#pragma GCC unroll 16
        for (const Field<Values> &field : fields) {
            if (param.paramId != field.id)
                continue;
            if (field.kind == Field<Values>::Enable) {
                if (int e = readEnable(obj, param, values.*field.enabled, report))
                    return e;
            } else if (field.kind == Field<Values>::Text) {
                values.*field.text = text::field(param.paramValue);
            } else if (!(values.*field.param)) {
                values.*field.param = &param;
            }
            break;
        }
    }
    return 0;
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
    return gather(obj, client, kClientFields, report);
}

int gatherServer(ObjList &obj, ServerValues &server, EnableReport report)
{
    server = ServerValues{&obj, false, {}, {}, {}, {}, {}};
    return gather(obj, server, kServerFields, report);
}

Intervals intervalsOf(const ServerValues &server)
{
    // The test is on data(), not on length: a view with a pointer but no characters goes to
    // decimalOf and yields 0, not the default. An absent checkInterval gives 120, "300" gives 300
    // and "abc" gives 0.
    auto numberOr = [](std::string_view text, int32_t absent) { return text.data() ? decimalOf(text) : absent; };
    return Intervals{numberOr(server.checkInterval, 120), numberOr(server.retryInterval, 30),
                     numberOr(server.maxRetries, 1)};
}

int gatherHostname(ObjList &obj, HostnameValues &host, EnableReport report)
{
    host = HostnameValues{&obj, pathOf(obj), false, {}};
    return gather(obj, host, kHostnameFields, report);
}

} // namespace respawn
