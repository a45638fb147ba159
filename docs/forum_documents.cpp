// SPDX-License-Identifier: MIT
// The two XML documents of the Forum's schemas: the device-type document says what the library
// serves (TR-106's "DT instance", what an ACS reads through Device.DeviceInfo.SupportedDataModel.);
// the data-model document defines the vendor parameters as an extension of the Forum's model.
#include "model_documents.h"

#include "model_words.h"
#include "name_uuid.h"

namespace modeldoc {
namespace {

// Builds two XML documents as strings from DM_OBJECTS and DM_PARAMS. deviceTypeDocument() refers
// to the objects and rows flagged DM_OWN, while vendorDocument() defines the rows that isVendor()
// accepts. Both begin with opening(), which leaves the root element's start tag unfinished, so the
// caller must add the remaining attributes and close the tag before anything else. syntax() writes
// a parameter's type and limits for both. The device-type document ends by putting a UUID made
// from its own text in place of a mark.
const char kDeviceTypeFile[] = "voziroruz-device-type.xml";
const char kDeviceType[] = "urn:quorva-com:voziroruz";
// Holds the UUID's place until the text is complete. It contains no character that xmlText()
// escapes, so find() still meets it after attribute() has written it.
const char kUuidMark[] = "@UUID@";

const char kPrinted[] = "<!-- Printed by docs/data_model_doc.cpp from framework/data_model.h. -->\n";

// Begins with a space, so calls chain straight after an element's name. The value is escaped here;
// callers pass it raw.
std::string attribute(const char *name, const std::string &value)
{
    return std::string(" ") + name + "=\"" + xmlText(value) + "\"";
}

std::string maxEntries(uint32_t n)
{
    return n == DM_UNBOUNDED ? "unbounded" : std::to_string(n);
}

// Used by the device-type document alone; vendorDocument() writes the same field through
// forumAccess().
std::string objectAccess(const DmObject &object)
{
    return object.access == DM_WRITABLE ? "createDelete" : "readOnly";
}

// <syntax> of a row with the values given (all or some of its enumeration), at the indent given.
std::string syntax(const DmParam &row, const std::vector<std::string> &values, const std::string &in)
{
    std::string out = in + "<syntax" + ((row.flags & DM_HIDDEN) ? attribute("secured", "true") : "") + ">\n";
    // The max of a list limits the list as a whole, so its size goes inside the list element. The
    // string test below skips lists, or the same limit would be printed again for the item type.
    if (row.flags & DM_LIST) {
        out += row.max ? in + "  <list>\n" + in + "    <size" + attribute("maxLength", std::to_string(row.max)) +
                             "/>\n" + in + "  </list>\n"
                       : in + "  <list/>\n";
    }
    // Collected first because the type element closes itself when it has no facet and needs a
    // start and an end tag otherwise. A plain string row with max 64 and neither values nor units
    // gets a single size facet with maxLength 64.
    std::vector<std::string> facets;
    if (row.type == DM_STRING && row.max && !(row.flags & DM_LIST))
        facets.push_back("<size" + attribute("maxLength", std::to_string(row.max)) + "/>");
    // DM_UINT_MAX stands for the type's full range and prints no facet. A max of 65535 gives the
    // range 0 to 65535. Zero is a real limit here, whereas for a string it means no limit.
    if (row.type == DM_UNSIGNED_INT && row.max != DM_UINT_MAX)
        facets.push_back("<range" + attribute("minInclusive", "0") +
                         attribute("maxInclusive", std::to_string(row.max)) + "/>");
    for (const std::string &value : values)
        facets.push_back("<enumeration" + attribute("value", value) + "/>");
    if (row.units)
        facets.push_back("<units" + attribute("value", row.units) + "/>");
    if (facets.empty()) {
        out += in + "  <" + forumType(row) + "/>\n";
    } else {
        out += in + "  <" + forumType(row) + ">\n";
        for (const std::string &facet : facets)
            out += in + "    " + facet + "\n";
        out += in + "  </" + forumType(row) + ">\n";
    }
    return out + in + "</syntax>\n";
}

// The XML declaration, the note that it is printed, and the root element's start tag up to its
// own attributes, in the schema's namespace under the prefix given.
std::string opening(const char *prefix, const char *schema)
{
    // Used twice below: it declares the prefix and is the first half of the schemaLocation pair,
    // and the two must agree for a validator to find the schema.
    const std::string ns = std::string("urn:broadband-forum-org:cwmp:") + schema;
    // Stops inside the start tag after three spaces; the space attribute() puts first brings the
    // caller's attributes in line with xmlns:xsi.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + kPrinted + "<" + prefix +
           ":document xmlns:" + prefix + "=\"" + ns +
           "\"\n"
           "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
           "    xsi:schemaLocation=\"" +
           ns + "\n      https://www.broadband-forum.org/cwmp/cwmp-" + schema + ".xsd\"\n   ";
}

} // namespace

std::string deviceTypeDocument()
{
    std::string out = opening("dt", "devicetype-1-6");
    out += attribute("deviceType", kDeviceType) + attribute("uuid", kUuidMark) + ">\n";
    std::string annotation =
        "What the Dynamic DNS service library libvoziroruz.so serves of " DM_MODEL
        " (the DynamicDNS objects of " DM_ROOT_MODEL "), with the vendor parameters of " DM_VENDOR_FILE
        ". A gateway's device-type document takes these objects into its own model.";
    // Explains each row whose readable values differ from its enumeration. A narrowed row is never
    // DM_REPORTED, so the two sentences exclude each other.
    for (const DmParam &row : DM_PARAMS) {
        const std::string path = std::string(row.object) + row.name;
        if (isNarrowed(row))
            annotation += " " + path + " is written by the library alone and holds only the values listed.";
        else if (row.values && (row.flags & DM_REPORTED))
            annotation += " " + path +
                          " holds whatever the client's running update program reports, also outside the enumeration.";
    }
    // Escaped before it is wrapped, so the width counts the characters really written; an escape
    // holds no space and cannot be split between lines.
    out += "  <annotation>\n" + wrapped(xmlText(annotation), "    ") + "  </annotation>\n";
    out += "  <import" + attribute("file", DM_VENDOR_FILE) + attribute(kUrnAttribute, DM_VENDOR_URN) + ">\n";
    out += "    <model" + attribute("name", DM_VENDOR_MODEL) + "/>\n";
    out += "  </import>\n";
    out += "  <model" + attribute("ref", DM_VENDOR_MODEL) + ">\n";
    for (const DmObject &object : DM_OBJECTS) {
        // Skips the object with all its rows, whatever flags those rows carry.
        if (!(object.flags & DM_OWN))
            continue;
        out += "    <object" + attribute("ref", object.path) + attribute("access", objectAccess(object)) +
               attribute("minEntries", std::to_string(object.minEntries)) +
               attribute("maxEntries", maxEntries(object.maxEntries)) + ">\n";
        for (const DmParam *row : paramsOf(object)) {
            if (!(row->flags & DM_OWN))
                continue;
            out += "      <parameter" + attribute("ref", row->name) + attribute("access", forumAccess(row->access));
            // Only a narrowed parameter repeats its syntax, with the shorter list from
            // valuesRead(); any other is a bare reference to the imported definition.
            if (isNarrowed(*row)) {
                out += ">\n" + syntax(*row, valuesRead(*row), "        ") + "      </parameter>\n";
            } else {
                out += "/>\n";
            }
        }
        out += "    </object>\n";
    }
    out += "  </model>\n";
    // Must be the last addition: nameUuid() below hashes the whole text with the mark still in it,
    // so equal tables give equal UUIDs on every run. The - 1 drops the terminating null that
    // sizeof counts: six characters give way to 36.
    out += "</dt:document>\n";
    // The UUID names this text: any change of the document gives it another one.
    return out.replace(out.find(kUuidMark), sizeof kUuidMark - 1, nameUuid(out));
}

std::string vendorDocument()
{
    std::string out = opening("dm", "datamodel-1-9");
    out += attribute(kUrnAttribute, DM_VENDOR_URN) + attribute("file", DM_VENDOR_FILE) + ">\n";
    out += "  <description>\n"
           "    The vendor parameters of the Dynamic DNS service library libvoziroruz.so, an extension of\n"
           "    " DM_MODEL " (" DM_ROOT_MODEL ").\n"
           "\n"
           "    Their names keep the prefix X_QUORVA_COM_. Recent amendments of TR-106 ask that a vendor\n"
           "    prefix made of a domain name write its dots as hyphens (X_QUORVA-COM_), but these names are\n"
           "    the ones the configuration daemon numbers and stores: gateways hold configurations saved\n"
           "    under them, and a renamed parameter would lose those values and the callers that name it.\n"
           "    The model's own name, new here, takes the hyphen form.\n"
           "  </description>\n";
    out += "  <import" + attribute("file", DM_MODEL_FILE) + attribute(kUrnAttribute, DM_MODEL_URN) + ">\n";
    out += "    <model" + attribute("name", DM_MODEL) + "/>\n";
    out += "  </import>\n";
    out += "  <model" + attribute("name", DM_VENDOR_MODEL) + attribute("base", DM_MODEL) + ">\n";
    for (const DmObject &object : DM_OBJECTS) {
        // Gathered before the object's own tag, so that an object without vendor parameters prints
        // nothing.
        std::string params;
        for (const DmParam *row : paramsOf(object)) {
            if (!isVendor(*row))
                continue;
            params += "      <parameter" + attribute("name", row->name) +
                      attribute("access", forumAccess(row->access)) + ">\n";
            // A null description becomes an empty description element, since wrapped() returns
            // nothing for empty text.
            params += "        <description>\n" +
                      wrapped(xmlText(row->description ? row->description : ""), "          ") +
                      "        </description>\n";
            // Takes the full enumeration, not valuesRead(): this document defines the parameter,
            // and the device-type document narrows it.
            params += syntax(*row, listOf(row->values), "        ");
            params += "      </parameter>\n";
        }
        if (params.empty())
            continue;
        out += "    <object" + attribute("base", object.path) + attribute("access", forumAccess(object.access)) +
               attribute("minEntries", std::to_string(object.minEntries)) +
               attribute("maxEntries", maxEntries(object.maxEntries)) + ">\n";
        out += params + "    </object>\n";
    }
    out += "  </model>\n";
    return out + "</dm:document>\n";
}

} // namespace modeldoc
