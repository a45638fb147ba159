// SPDX-License-Identifier: MIT
// The daemon side of one call of the entry point: the callback table over the loaded model, the
// request record, and what the library handed back.
#ifndef VOZIRORUZ_SERVD_DAEMON_H
#define VOZIRORUZ_SERVD_DAEMON_H

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "library.h"
#include "library_log.h"
#include "model/model_store.h"

namespace servd {

// Service id the host gives the library in every request.
constexpr uint16_t kServiceSid = 22;

// A notification's name/value list, owned by the host.
class NotifyData {
public:
    NotifyData();
    void add(const std::string &name, const std::string &value);
    ParamList *head() { return &head_; }

private:
    ParamList head_{};
    std::vector<std::unique_ptr<ParamList>> entries_;
};

struct CallOutcome {
    int32_t result = 0;
    ObjList *list = nullptr;         // objList after the call; the host's to free
    std::vector<ObjList *> reported; // lists handed over through reportErrObj
    std::vector<LoggedLine> logged;  // the library's ERROR and CRITICAL lines of the call
    void release();                  // frees list and the reported lists, each once
};

// Calls the entry point once. Queries are answered from store; getLogSetting answers a setting that
// lets the library's errors through, and its log lines reach the user as log wants them. Takes
// list (the request's objList) over.
CallOutcome callLibrary(const Library &lib, ModelStore &store, const LogView &log, uint32_t ops, ObjList *list,
                        uint32_t notifyId = 0, ParamList *notifyData = nullptr);

} // namespace servd

#endif
