// SPDX-License-Identifier: MIT
// A request in progress for the utilities' tests: sets gpxSlData and gunSid the way the entry point
// does and, on the way out, frees what the library left in the request and in gpxErrObj. Scopes
// nest: an inner one puts the outer one's request and error list back.
#ifndef VOZIRORUZ_TESTS_UTILS_REQUEST_SCOPE_H
#define VOZIRORUZ_TESTS_UTILS_REQUEST_SCOPE_H

#include "framework/sl_data.h"
#include "sl/sl_dyndns.h"

namespace testsupport {

class RequestScope {
public:
    explicit RequestScope(uint32_t ops = SL_OP_MODIFY, uint16_t sid = 42, ObjList *list = nullptr)
        : outerRequest_(gpxSlData), outerSid_(gunSid), outerErrors_(gpxErrObj)
    {
        request.sid = sid;
        request.ops = ops;
        request.objList = list;
        gpxSlData = &request;
        gunSid = sid;
        gpxErrObj = nullptr;
    }
    ~RequestScope()
    {
        if (request.objList)
            help_delObj(request.objList, 4, 3);
        if (gpxErrObj)
            help_delObj(gpxErrObj, 4, 3);
        gpxErrObj = outerErrors_;
        gpxSlData = outerRequest_;
        gunSid = outerSid_;
    }
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

    SlData request{};

private:
    SlData *outerRequest_;
    uint32_t outerSid_;
    ObjList *outerErrors_;
};

} // namespace testsupport

#endif
