// SPDX-License-Identifier: MIT
// The daemon as the unit tests see it: the callback table served over the development host's model
// store, so queries answer the same way everywhere. One instance at a time is current.
#ifndef VOZIRORUZ_TESTS_DAEMON_DOUBLE_H
#define VOZIRORUZ_TESTS_DAEMON_DOUBLE_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/sl_callbacks.h"
#include "framework/sl_data.h"
#include "model/model_store.h"

namespace testsupport {

struct QueryRecord {
    std::string path;
    uint32_t option;
    std::string name;        // empty for option 4
    std::string value;       // "__st__" or the value; empty for option 4
    bool blockZeroed = true; // the 260-byte block came zero-filled
};

class DaemonDouble {
public:
    DaemonDouble();  // empty model; becomes the current daemon
    ~DaemonDouble(); // frees the lists handed over through reportErrObj
    DaemonDouble(const DaemonDouble &) = delete;
    DaemonDouble &operator=(const DaemonDouble &) = delete;

    servd::ModelStore &model() { return model_; }
    SlToCall *callbacks() { return &table_; }

    // What getLogSetting answers; 0 (the default) keeps the library's level and type.
    void setLogSetting(uint32_t setting) { logSetting_ = setting; }

    // The nth getObjList call from now (1-based) answers code without filling the list; 0 clears.
    void failQuery(int nth, int code);
    const std::vector<QueryRecord> &queries() const { return queries_; }
    // Runs on every answer before the library sees it, to give its records bytes no store makes.
    void afterAnswer(std::function<void(ObjList *)> change) { afterAnswer_ = std::move(change); }

    // Lists handed over through reportErrObj, in call order, and the names they came with.
    const std::vector<ObjList *> &reported() const { return reported_; }
    const std::vector<std::string> &reportedNames() const { return reportedNames_; }

    // One call of the entry point with this daemon's table.
    void call(SlData &request);
    // The framework stand-in records the arguments of the library's calls during call().
    void recordFrameworkCalls(bool on) { recordCalls_ = on; }

    // Internal: the callbacks.
    int onGetObjList(ObjList *list, const char *path, uint32_t option, const char *name, const char *value);
    int onReportErrObj(ObjList *list, const char *name);
    uint32_t onGetLogSetting(uint16_t sid);
    void markLastBlock(bool zeroed);

private:
    servd::ModelStore model_;
    SlToCall table_{};
    uint32_t logSetting_ = 0;
    int queryCount_ = 0;
    int failNth_ = 0;
    int failCode_ = 0;
    std::vector<QueryRecord> queries_;
    std::function<void(ObjList *)> afterAnswer_;
    bool recordCalls_ = false;
    std::vector<ObjList *> reported_;
    std::vector<std::string> reportedNames_;
};

} // namespace testsupport

#endif
