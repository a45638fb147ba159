// A request in progress for the utilities' tests: sets gpxSlData and gunSid the way the entry point
// does and, on the way out, frees what the library left in the request and in gpxErrObj.
#ifndef VOZIRORUZ_TESTS_UTILS_REQUEST_SCOPE_H
#define VOZIRORUZ_TESTS_UTILS_REQUEST_SCOPE_H

#include "framework/sl_data.h"
#include "sl/sl_dyndns.h"

namespace testsupport {

class RequestScope {
public:
    explicit RequestScope(uint32_t ops = SL_OP_MODIFY, uint16_t sid = 42, ObjList *list = nullptr)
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
        gpxErrObj = nullptr;
        gpxSlData = nullptr;
        gunSid = 0;
    }
    RequestScope(const RequestScope &) = delete;
    RequestScope &operator=(const RequestScope &) = delete;

    SlData request{};
};

} // namespace testsupport

#endif
