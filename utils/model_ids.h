// SPDX-License-Identifier: MIT
// The object and parameter ids of the "Device.DynamicDNS." model the daemon hands the library.
#ifndef VOZIRORUZ_UTILS_MODEL_IDS_H
#define VOZIRORUZ_UTILS_MODEL_IDS_H

#include <stdint.h>

namespace model {

// Object ids (ObjList.oid).
constexpr uint16_t kDynamicDnsOid = 1;
constexpr uint16_t kClientOid = 5;
constexpr uint16_t kHostnameOid = 15;
constexpr uint16_t kServerOid = 20;

// Parameter ids (ParamList.paramId).
constexpr int16_t kSupportedServicesId = 4;

constexpr int16_t kClientEnableId = 6;
constexpr int16_t kClientStatusId = 7;
constexpr int16_t kClientLastErrorId = 9;
constexpr int16_t kClientServerId = 10;
constexpr int16_t kClientInterfaceId = 11;
constexpr int16_t kClientUsernameId = 12;
constexpr int16_t kClientPasswordId = 13;
constexpr int16_t kClientXServerId = 100;
constexpr int16_t kClientXInterfaceId = 101;
constexpr int16_t kClientXIpAddrId = 102;
constexpr int16_t kClientXPidId = 103;

constexpr int16_t kHostnameEnableId = 16;
constexpr int16_t kHostnameStatusId = 17;
constexpr int16_t kHostnameNameId = 18;

constexpr int16_t kServerEnableId = 21;
constexpr int16_t kServerNameId = 22;
constexpr int16_t kServiceNameId = 24;
constexpr int16_t kSupportedProtocolsId = 27;
constexpr int16_t kProtocolId = 28;
constexpr int16_t kCheckIntervalId = 29;
constexpr int16_t kRetryIntervalId = 30;
constexpr int16_t kMaxRetriesId = 31;

// The parameter ids of each object: the parameters follow their object's id.
struct IdRange {
    int16_t first, last;
};
constexpr IdRange kParameterIds[] = {
    {2, 4},                            // Device.DynamicDNS.
    {kClientEnableId, 14},             // Client
    {kHostnameEnableId, 19},           // Hostname
    {kServerEnableId, kMaxRetriesId},  // Server
    {kClientXServerId, kClientXPidId}, // the Client's vendor parameters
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
