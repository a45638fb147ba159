// A modify in progress against the daemon double: a stored configuration in its model, the stored
// list fetched from it the way the respawn cycle fetches it, and a request built by the test.
#ifndef VOZIRORUZ_TESTS_VALIDATE_FIXTURE_H
#define VOZIRORUZ_TESTS_VALIDATE_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/list_walk.h"
#include "kivhelper_testing.h"
#include "sl/sl_dyndns.h"
#include "support/daemon_double.h"
#include "support/lists.h"
#include "support/log_capture.h"
#include "utils/list_owner.h"
#include "utils/utils.h"
#include "utils_request_scope.h"

namespace testsupport {

constexpr const char *kClient1 = "Device.DynamicDNS.Client.1.";
constexpr const char *kClient2 = "Device.DynamicDNS.Client.2.";
constexpr const char *kClient3 = "Device.DynamicDNS.Client.3.";
constexpr const char *kServer1 = "Device.DynamicDNS.Server.1.";
constexpr const char *kServer2 = "Device.DynamicDNS.Server.2.";

class ValidateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxSlToCall = daemon.callbacks();
        servd::ModelStore &m = daemon.model();
        m.set("Device.DynamicDNS.", "SupportedServices", "dyndns,qdns,noip,phddns");
        m.set(kServer1, "Name", "dyn");
        m.set(kServer1, "ServiceName", "dyndns");
        m.set(kServer1, "SupportedProtocols", "HTTP,HTTPS");
        m.set(kServer2, "Name", "no-ip");
        m.set(kServer2, "ServiceName", "noip");
        m.set(kServer2, "SupportedProtocols", "UDP");
        m.set("Device.IP.Interface.3.", "Name", "eth1");
        m.set("Device.IP.Interface.4.", "Name", "ppp0");
        m.set(kClient1, "Server", kServer1);
        m.set(kClient1, "X_QUORVA_COM_Server", "dyn");
        m.set(kClient2, "Server", kServer1);
        m.set(kClient3, "Server", "Device.DynamicDNS.Server.1"); // no final "."
    }
    void TearDown() override
    {
        pxSlToCall = nullptr;
        kivhelper_reset();
    }

    // The stored configuration as the respawn cycle hands it over; fetched afresh for each call.
    ObjList *stored()
    {
        storedList_.reset(new utils::ListOwner(newListHead()));
        EXPECT_EQ(daemon.model().answer(storedList_->get(), "Device.DynamicDNS.", GET_OPT_SUBTREE, "", ""), 0);
        return storedList_->get();
    }

    void dropStored() { storedList_.reset(); }

    // Hands the built request to the scope, which frees it with whatever the library wrote into it.
    int validate(ObjListBuilder &request)
    {
        scope.request.objList = request.release();
        return utils_validateRequest(&scope.request, stored());
    }

    ObjList *requestList() { return scope.request.objList; }
    std::string written(const std::string &path, const std::string &name)
    {
        return valueOf(requestList(), path, name);
    }
    size_t queryCount() const { return daemon.queries().size(); }

    DaemonDouble daemon;
    RequestScope scope{SL_OP_MODIFY, 9};

private:
    std::unique_ptr<utils::ListOwner> storedList_;
};

} // namespace testsupport

#endif
