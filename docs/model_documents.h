// SPDX-License-Identifier: MIT
// The pages printed from the table of framework/data_model.h, each by the name of its file in
// docs/: the reference page, and the three documents a TR-069 or USP stack takes, which are
// installed with the Development component.
#ifndef VOZIRORUZ_DOCS_MODEL_DOCUMENTS_H
#define VOZIRORUZ_DOCS_MODEL_DOCUMENTS_H

#include <string>

#include "doc_pages.h"

namespace modeldoc {

// The reference page, data-model.md.
std::string dataModelPage();
// The Forum's device-type document (cwmp-devicetype-1-6): what the library serves of the model.
std::string deviceTypeDocument();
// The Forum's data-model document (cwmp-datamodel-1-9) that defines the vendor parameters.
std::string vendorDocument();
// A USP GetSupportedDMResp for Device.DynamicDNS., as JSON with the message's field names.
std::string supportedDmAnswer();

extern const docpages::Page kPages[4];

} // namespace modeldoc

#endif
