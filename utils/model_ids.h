// SPDX-License-Identifier: MIT
// The object and parameter ids of the "Device.DynamicDNS." model the daemon hands the library, by
// the names the library uses; the numbers are the daemon's table.
#ifndef VOZIRORUZ_UTILS_MODEL_IDS_H
#define VOZIRORUZ_UTILS_MODEL_IDS_H

#include <stdint.h>

#include <voziroruz/framework/data_model.h>

namespace model {

// Object ids (ObjList.oid).
constexpr uint16_t kDynamicDnsOid = DM_OBJ_DYNAMIC_DNS;
constexpr uint16_t kClientOid = DM_OBJ_CLIENT;
constexpr uint16_t kHostnameOid = DM_OBJ_HOSTNAME;
constexpr uint16_t kServerOid = DM_OBJ_SERVER;

// Parameter ids (ParamList.paramId).
constexpr int16_t kSupportedServicesId = DM_DYNAMIC_DNS_SUPPORTED_SERVICES;

constexpr int16_t kClientEnableId = DM_CLIENT_ENABLE;
constexpr int16_t kClientStatusId = DM_CLIENT_STATUS;
constexpr int16_t kClientLastErrorId = DM_CLIENT_LAST_ERROR;
constexpr int16_t kClientServerId = DM_CLIENT_SERVER;
constexpr int16_t kClientInterfaceId = DM_CLIENT_INTERFACE;
constexpr int16_t kClientUsernameId = DM_CLIENT_USERNAME;
constexpr int16_t kClientPasswordId = DM_CLIENT_PASSWORD;
constexpr int16_t kClientXServerId = DM_CLIENT_X_SERVER;
constexpr int16_t kClientXInterfaceId = DM_CLIENT_X_INTERFACE;
constexpr int16_t kClientXIpAddrId = DM_CLIENT_X_IP_ADDR;
constexpr int16_t kClientXPidId = DM_CLIENT_X_PID;

constexpr int16_t kHostnameEnableId = DM_HOSTNAME_ENABLE;
constexpr int16_t kHostnameStatusId = DM_HOSTNAME_STATUS;
constexpr int16_t kHostnameNameId = DM_HOSTNAME_NAME;

constexpr int16_t kServerEnableId = DM_SERVER_ENABLE;
constexpr int16_t kServerNameId = DM_SERVER_NAME;
constexpr int16_t kServiceNameId = DM_SERVER_SERVICE_NAME;
constexpr int16_t kSupportedProtocolsId = DM_SERVER_SUPPORTED_PROTOCOLS;
constexpr int16_t kProtocolId = DM_SERVER_PROTOCOL;
constexpr int16_t kCheckIntervalId = DM_SERVER_CHECK_INTERVAL;
constexpr int16_t kRetryIntervalId = DM_SERVER_RETRY_INTERVAL;
constexpr int16_t kMaxRetriesId = DM_SERVER_MAX_RETRIES;

// The parameter ids of each object the library serves, from its first parameter to its last (the
// rows marked DM_OWN).
struct IdRange {
    int16_t first, last;
};
constexpr IdRange kParameterIds[] = {
    {DM_DYNAMIC_DNS_CLIENT_NUMBER_OF_ENTRIES, DM_DYNAMIC_DNS_SUPPORTED_SERVICES},
    {DM_CLIENT_ENABLE, DM_CLIENT_HOSTNAME_NUMBER_OF_ENTRIES},
    {DM_HOSTNAME_ENABLE, DM_HOSTNAME_LAST_UPDATE},
    {DM_SERVER_ENABLE, DM_SERVER_MAX_RETRIES},
    {DM_CLIENT_X_SERVER, DM_CLIENT_X_PID},
};

// Whether id names a parameter of the model (rather than an object or nothing of the model).
constexpr bool isParameterId(int16_t id)
{
    for (const IdRange &range : kParameterIds)
        if (id >= range.first && id <= range.last)
            return true;
    return false;
}

} // namespace model

#endif
