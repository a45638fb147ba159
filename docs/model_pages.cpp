// SPDX-License-Identifier: MIT
// The pages printed from the table, by file name.
#include "model_documents.h"

namespace modeldoc {

const docpages::Page kPages[4] = {
    {"data-model.md", nullptr, dataModelPage, false},
    {"voziroruz-device-type.xml", nullptr, deviceTypeDocument, true},
    {"voziroruz-data-model.xml", nullptr, vendorDocument, true},
    {"voziroruz-supported-dm.json", nullptr, supportedDmAnswer, true},
};

} // namespace modeldoc
