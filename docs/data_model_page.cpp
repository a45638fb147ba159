// SPDX-License-Identifier: MIT
// docs/data-model.md: the table as a reference page, with the host's words for types and writers.
#include "model_documents.h"

#include "model_words.h"

namespace modeldoc {
namespace {

// Stops at the separator row of the objects table so that dataModelPage() can append rows
// directly; a blank line in between would end the table in Markdown. The eight columns must match
// the eight cells of its object loop, in order. DM_MODEL outside the quotes is pasted in at
// compile time and so must be a string literal; inside them it prints as the macro's name. The
// link list relies on the heading texts: a renamed heading needs a new anchor there.
const char kHead[] =
    "<!-- Printed by docs/data_model_doc.cpp from framework/data_model.h: change those, then\n"
    "     build/docs/data_model_doc > docs/data-model.md (the CTest data_model_doc fails until then). -->\n"
    "# The data model\n"
    "\n"
    "The objects and parameters of \"Device.DynamicDNS.\", which the library serves, and the one\n"
    "parameter of \"Device.IP.Interface.{i}.\" that it reads, with the ids the daemon numbers them by.\n"
    "They follow the Forum's " DM_MODEL ", the DynamicDNS objects of " DM_ROOT_MODEL " (`DM_MODEL`,\n"
    "`DM_ROOT_MODEL`), and add four vendor parameters of each Client. The table is the header\n"
    "`framework/data_model.h`, installed with the Development component as\n"
    "`<voziroruz/framework/data_model.h>`: C99 and C++98, the ids as enumerators (`DM_OBJ_CLIENT`,\n"
    "`DM_CLIENT_STATUS`, ...), the parameters as the array `DM_PARAMS` and the objects as `DM_OBJECTS`,\n"
    "so a daemon can number its model from the same source as the library. On the development host\n"
    "`servd-host schema [PREFIX]` prints it too, and with `--json` for a script.\n"
    "\n"
    "- [Objects](#objects)\n"
    "- [Parameters](#parameters)\n"
    "- [Where the table differs from the Forum's definition](#where-the-table-differs-from-the-forums-definition)\n"
    "- [Vendor parameters](#vendor-parameters)\n"
    "- [Published documents](#published-documents)\n"
    "\n"
    "## Objects\n"
    "\n"
    "- **Object**: the object's path; `{i}` stands for an instance number. Objects with `{i}` last are\n"
    "  instances of a table.\n"
    "- **Access**: R when the object is always there, W when a configuration adds and deletes its\n"
    "  instances.\n"
    "- **Counted by**: the parameter of the object above that holds the number of instances;\n"
    "  **Enable**: the parameter that turns an instance on. **Unique keys**: the parameters whose values\n"
    "  no two instances share; a functional key need hold only among enabled instances.\n"
    "- **Served**: *own* for the library's objects, *read* for one it only reads.\n"
    "\n"
    "| Object | Object id | Access | Entries | Counted by | Enable | Unique keys | Served |\n"
    "|---|---|---|---|---|---|---|---|\n";

// The leading blank line ends the objects table. The nine columns pair with the nine cells of the
// first loop over DM_PARAMS. The legend is fixed text, not drawn from the rows, so a changed limit
// such as the 1023 bytes must be carried here by hand; --check cannot notice, because it compares
// the page with this same text.
const char kParamHead[] =
    "\n"
    "## Parameters\n"
    "\n"
    "- **Type**, **Access**: as TR-181 gives them; R is read-only and W writable for a configuration.\n"
    "  `string(N)` holds at most N bytes; every value holds at most 1023 bytes, the daemon's value field.\n"
    "  A list holds comma-separated items, its N bounds the whole list.\n"
    "- **Values**: the enumeration, or where the values come from.\n"
    "- **Written by**: a configuration change (a modify), the daemon itself, or the library's\n"
    "  write-back into a request, with the values the library writes of its own.\n"
    "- **Served**: *own* for the library's parameters (a get that names one is refused with -201; a get\n"
    "  of their object is answered), *read* for what the library only reads.\n"
    "\n"
    "| Object | Object id | Parameter | Id | Type | Access | Values | Written by | Served |\n"
    "|---|---|---|---|---|---|---|---|---|\n";

// Describes behaviour that no table row prints, such as when the library writes which Status, so a
// change to those writes has to be repeated here by hand. Without the leading blank line Markdown
// would read the paragraph as another table row.
const char kParamTail[] =
    "\n"
    "Password is secured (hidden): a read shows it empty or masked. ServiceName must be one of\n"
    "SupportedServices and Protocol one of SupportedProtocols; Enable is a boolean; Server and Interface\n"
    "are paths of a Server and an IP interface, whose Names the library keeps in X_QUORVA_COM_Server and\n"
    "X_QUORVA_COM_Interface (either side of a pair may be given). The library checks these itself; the\n"
    "development host checks the access, the unsignedInt ranges and the string sizes.\n"
    "\n"
    "The library writes a Client's Status \"Connecting\" before it starts the client's program,\n"
    "\"Disabled\" for a client that is off, has no interface or no hostname on, \"Error\" after a failed\n"
    "start, \"Error_Misconfigured\" when the client's Server or WAN interface is deleted or no enabled\n"
    "Server has its Name, and the Status a running client reports, as it reports it; a Hostname's Status\n"
    "\"Disabled\" for a hostname that is off and \"Error\" after its failed start. X_QUORVA_COM_Pid is\n"
    "what the running client reports, emptied when the library stops the programs. The development\n"
    "host's `show` marks a Status outside its enumeration.\n";

// Ends with a blank line so that the bullets for rows with a nonzero differs start a list of their
// own.
const char kDiffHead[] =
    "\n"
    "## Where the table differs from the Forum's definition\n"
    "\n"
    "Every standard row is as the Forum's " DM_MODEL_FILE " defines it (type, size or range,\n"
    "access, enumeration values or a subset of them, list, reference, units, secured; the objects'\n"
    "access, entries, counting and enabling parameters and unique keys), except where the daemon's\n"
    "numbering decides otherwise:\n"
    "\n";

// Without the leading blank line Markdown would take this paragraph as a continuation of the last
// bullet.
const char kDiffTail[] =
    "\n"
    "The CTest `forum_model` holds the table to the Forum's files when they are there (the build setting\n"
    "`VOZIRORUZ_BBF_DIR`, by default `../shared/bbf` beside the source tree) and names each difference.\n";

const char kVendorHead[] =
    "\n"
    "## Vendor parameters\n"
    "\n"
    "Defined in the data-model document below. Their names keep the prefix X_QUORVA_COM_: recent\n"
    "amendments of TR-106 ask for the hyphen form of a domain prefix (X_QUORVA-COM_), but these are the\n"
    "names the daemon numbers and stores, under which gateways keep their configurations.\n"
    "\n";

// A table row here is spread over several literals and gets its newline only at the very end,
// since a Markdown row must stay on one line. The links are bare file names, so they resolve only
// where the documents lie beside the page.
const char kDocuments[] =
    "\n"
    "## Published documents\n"
    "\n"
    "Printed from the same table by the same program, checked by CTest like this page, and installed\n"
    "with the Development component in `<datadir>/voziroruz/`:\n"
    "\n"
    "| File | What it is |\n"
    "|---|---|\n"
    "| [voziroruz-device-type.xml](voziroruz-device-type.xml) | the Forum's device-type document (a TR-106 DT "
    "instance, namespace cwmp-devicetype-1-6): each object and parameter the library serves with its access and "
    "entries; a Hostname's Status narrowed to the values the library writes; its UUID is derived from its text |\n"
    "| [voziroruz-data-model.xml](voziroruz-data-model.xml) | the Forum's data-model document (namespace "
    "cwmp-datamodel-1-9) of the model `" DM_VENDOR_MODEL "`: " DM_MODEL
    " with the vendor parameters, their types, access and descriptions |\n"
    "| [voziroruz-supported-dm.json](voziroruz-supported-dm.json) | USP's GetSupportedDMResp for `Device.DynamicDNS.`, "
    "as JSON with the message's field and enumeration names; its data model URI is the data-model document's URN, "
    "`" DM_VENDOR_URN "` |\n"
    "\n"
    "Both XML documents are checked for well-formedness by `xmllint`, and against the Forum's schemas\n"
    "when the Forum's files are there. In the answer, a change of Password is not notified\n"
    "(`VALUE_CHANGE_WILL_IGNORE`): it reads empty.\n";

} // namespace

// Builds the page in memory by alternating the fixed texts with rows made from the table: one pass
// over DM_OBJECTS, then three over DM_PARAMS for all parameters, the differing ones and the vendor
// ones. Rows keep the order of the arrays, so reordering the header reorders the page.
std::string dataModelPage()
{
    std::string out = kHead;
    for (const DmObject &object : DM_OBJECTS) {
        // The std::string around the path makes the whole chain a string concatenation; two C
        // strings cannot be added. numEntries and enable may be null, which gives an empty cell
        // and keeps the count at eight. An access other than DM_WRITABLE prints as R.
        out += "| " + std::string(object.path) + " | " + std::to_string(object.oid) + " | " +
               (object.access == DM_WRITABLE ? "W" : "R") + " | " + servd::entriesWords(object) + " | " +
               (object.numEntries ? object.numEntries : "") + " | " + (object.enable ? object.enable : "") + " | " +
               servd::keysWords(object) + " | " + servd::servedWord(object.flags) + " |\n";
    }
    out += kParamHead;
    for (const DmParam &row : DM_PARAMS) {
        // A row with DM_HIDDEN set, say Password, shows as "Password (hidden)". The parentheses
        // round each ?: are needed because + binds tighter.
        out += "| " + std::string(row.object) + " | " + std::to_string(row.oid) + " | " + row.name +
               ((row.flags & DM_HIDDEN) ? " (hidden)" : "") + " | " + std::to_string(row.id) + " | " +
               servd::typeWords(row) + " | " + (row.access == DM_WRITABLE ? "W" : "R") + " | " +
               servd::valuesWords(row) + " | " + servd::writersWords(row) + " | " + servd::servedWord(row.flags) +
               " |\n";
    }
    out += kParamTail;
    out += kDiffHead;
    // Rows with differs at zero are left out. Object and name join into one path, which relies on
    // the object path ending in a dot. The full stop is added here, so why should not bring its
    // own.
    for (const DmParam &row : DM_PARAMS)
        if (row.differs)
            out += "- " + std::string(row.object) + row.name + " (" + joined(differenceNames(row.differs), ", ") +
                   "): " + (row.why ? row.why : "") + ".\n";
    out += kDiffTail;
    out += kVendorHead;
    // No full stop is added here, unlike in the list of differences, so a description brings its
    // own punctuation.
    for (const DmParam &row : DM_PARAMS)
        if (isVendor(row))
            out += "- " + std::string(row.name) + ": " + (row.description ? row.description : "") + "\n";
    return out + kDocuments;
}

} // namespace modeldoc
