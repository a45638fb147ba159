// SPDX-License-Identifier: MIT
// The service library as the host loads it: dlopen, the descriptor check, the entry point.
#ifndef VOZIRORUZ_SERVD_LIBRARY_H
#define VOZIRORUZ_SERVD_LIBRARY_H

#include <string>
#include <vector>

#include "framework/sl_callbacks.h"
#include "framework/sl_data.h"
#include "framework/sl_id.h"
#include "library_log.h"

namespace servd {

using SlHandler = void (*)(SlToCall *, SlData *);

class Library {
public:
    Library() = default;
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    // Loads the library and checks its descriptor; false with the reason in error.
    bool load(const std::string &path, std::string &error);

    SlHandler handler() const { return handler_; }
    const SlId &id() const { return *id_; }
    const std::string &path() const { return path_; }
    // The log setting the library starts with (its exported level and type), or level 5 to the
    // system log when it exports none.
    LogView ownLogSetting() const { return ownLog_; }
    // The object paths of the supported table.
    const std::vector<std::string> &supported() const { return supported_; }
    // Whether the library serves the object at path ("Device.DynamicDNS.Client.3." is served
    // through "Device.DynamicDNS.Client.").
    bool serves(const std::string &path) const;

private:
    void *handle_ = nullptr;
    SlHandler handler_ = nullptr;
    const SlId *id_ = nullptr;
    std::string path_;
    std::vector<std::string> supported_;
    LogView ownLog_{5, 1};
};

} // namespace servd

#endif
