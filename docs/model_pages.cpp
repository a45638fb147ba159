// SPDX-License-Identifier: MIT
// The pages printed from the table, by file name.
#include "model_documents.h"

namespace modeldoc {

const Page kPages[4] = {
    {"data-model.md", dataModelPage, false},
    {"voziroruz-device-type.xml", deviceTypeDocument, true},
    {"voziroruz-data-model.xml", vendorDocument, true},
    {"voziroruz-supported-dm.json", supportedDmAnswer, true},
};

} // namespace modeldoc
