// SPDX-License-Identifier: MIT
// Loading the service library and checking that its descriptor is the Dynamic DNS one the host
// drives: the name, the supported paths and the notifications, in their order.
#include "library.h"

#include <dlfcn.h>
#include <string.h>

#include "model/model_store.h"
#include "model/paths.h"

namespace servd {
namespace {

// Opens the service library, accepts it only if its exported descriptor equals the tables below,
// and answers which object paths it serves. load resolves the two required symbols, has
// checkDescriptor compare the descriptor, and fills the members only after that passes, so a
// refused library is closed at once. serves then strips instance numbers from a path and looks the
// rest up in the copied list. The handler and descriptor pointers lead into the loaded library, so
// they hold only while the Library object lives.
const char *const kName = "sl_dyndns";
const char *const kSupported[] = {"Device.DynamicDNS.", "Device.DynamicDNS.Client.",
                                  "Device.DynamicDNS.Client.Hostname.", "Device.DynamicDNS.Server."};
const uint32_t kNotify[] = {NOTIFY_WAN_UP, NOTIFY_WAN_DOWN, NOTIFY_WAN_DEL, NOTIFY_STATUS_UPDATE};

std::string quoted(const char *text)
{
    // Reads at most 256 bytes, so a longer text is cut in the message.
    return text ? servd::quoted(std::string(text, strnlen(text, 256))) : "null";
}

// "" when the descriptor matches, else what differs.
std::string checkDescriptor(const SlId &id)
{
    if (!id.name || strcmp(id.name, kName) != 0)
        return "_sl_id names " + quoted(id.name) + ", expected \"" + kName + "\"";
    const size_t nSupported = sizeof kSupported / sizeof kSupported[0];
    // The count is settled before the loop, which indexes both tables by it. Entries are compared
    // position by position, so the same paths in another order are refused.
    if (id.supportedCount != nSupported || !id.supported)
        return "_sl_id lists " + std::to_string(id.supportedCount) + " supported paths, expected " +
               std::to_string(nSupported);
    for (size_t i = 0; i < nSupported; ++i)
        if (!id.supported[i] || strcmp(id.supported[i], kSupported[i]) != 0)
            return "supported path " + std::to_string(i) + " is " + quoted(id.supported[i]) + ", expected " +
                   quoted(kSupported[i]);
    const size_t nNotify = sizeof kNotify / sizeof kNotify[0];
    if (id.notifyCount != nNotify || !id.notify)
        return "_sl_id lists " + std::to_string(id.notifyCount) + " notifications, expected " + std::to_string(nNotify);
    for (size_t i = 0; i < nNotify; ++i)
        if (id.notify[i] != kNotify[i])
            return "notification " + std::to_string(i) + " is " + std::to_string(id.notify[i]) + ", expected " +
                   std::to_string(kNotify[i]);
    return "";
}

// "Device.DynamicDNS.Client.3.Hostname.1." -> "Device.DynamicDNS.Client.Hostname."
std::string withoutInstances(const std::string &path)
{
    std::string out;
    for (const std::string &part : paths::segments(paths::canonical(path)))
        if (!paths::isInstanceNumber(part))
            out += part + ".";
    return out;
}

} // namespace

Library::~Library()
{
    if (handle_)
        dlclose(handle_);
}

bool Library::load(const std::string &path, std::string &error)
{
    // RTLD_NOW makes an unresolved function fail here instead of in the middle of a call.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        error = "cannot load " + shownBytes(path) + ": " + shownBytes(why ? why : "unknown error");
        return false;
    }
    const SlId *id = static_cast<const SlId *>(dlsym(handle, "_sl_id"));
    void *entry = dlsym(handle, "sl_dyndns_handler");
    // checkDescriptor dereferences id, so it runs only when both symbols were found. The names it
    // quotes are copied into problem before dlclose can unmap them.
    std::string problem = !id      ? "it exports no _sl_id"
                          : !entry ? "it exports no sl_dyndns_handler"
                                   : checkDescriptor(*id);
    if (!problem.empty()) {
        dlclose(handle);
        error = shownBytes(path) + " is not the Dynamic DNS service library: " + problem;
        return false;
    }
    handle_ = handle;
    id_ = id;
    handler_ = reinterpret_cast<SlHandler>(entry);
    path_ = path;
    for (uint32_t i = 0; i < id->supportedCount; ++i)
        supported_.push_back(id->supported[i]);
    const auto *level = static_cast<const uint16_t *>(dlsym(handle, "unvoziroruzLogLevel"));
    const auto *type = static_cast<const uint16_t *>(dlsym(handle, "unvoziroruzLogType"));
    // Both values are needed; with either missing, ownLog_ keeps its default of level 5 and type
    // 1.
    if (level && type)
        ownLog_ = LogView{*level, *type};
    return true;
}

bool Library::serves(const std::string &path) const
{
    std::string kind = withoutInstances(path);
    // The whole path must match: a parent such as "Device." is not served merely because entries
    // begin with it.
    for (const std::string &s : supported_)
        if (s == kind)
            return true;
    return false;
}

} // namespace servd
