// SPDX-License-Identifier: MIT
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
#include "support/model_paths.h"
#include "support/log_capture.h"
#include "utils/list_owner.h"
#include "utils/utils.h"
#include "utils_request_scope.h"

namespace testsupport {

class ValidateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pxSlToCall = daemon.callbacks();
        servd::ModelStore &m = daemon.model();
        m.set("Device.DynamicDNS.", "SupportedServices", "dyndns,qdns,noip,phddns");
        m.set(kS1, "Name", "dyn");
        m.set(kS1, "ServiceName", "dyndns");
        m.set(kS1, "SupportedProtocols", "HTTP,HTTPS");
        m.set(kS2, "Name", "no-ip");
        m.set(kS2, "ServiceName", "noip");
        m.set(kS2, "SupportedProtocols", "UDP");
        m.set("Device.IP.Interface.3.", "Name", "eth1");
        m.set("Device.IP.Interface.4.", "Name", "ppp0");
        m.set(kC1, "Server", kS1);
        m.set(kC1, "X_QUORVA_COM_Server", "dyn");
        m.set(kC2, "Server", kS1);
        m.set(kC3, "Server", "Device.DynamicDNS.Server.1"); // no final "."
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
    std::string written(const std::string &path, const std::string &name) { return valueOf(requestList(), path, name); }
    size_t queryCount() const { return daemon.queries().size(); }

    DaemonDouble daemon;
    RequestScope scope{SL_OP_MODIFY, 9};

private:
    std::unique_ptr<utils::ListOwner> storedList_;
};

} // namespace testsupport

#endif
