// SPDX-License-Identifier: MIT
// What a USP agent answers a GetSupportedDM for Device.DynamicDNS. with the library in it: the
// GetSupportedDMResp message as JSON, with the message's own field and enumeration names.
#include "model_documents.h"

#include "model/json_text.h"
#include "model_words.h"

namespace modeldoc {
namespace {

using servd::jsonString;

std::string field(const char *name, const std::string &json)
{
    return jsonString(name) + ": " + json;
}

std::string param(const DmParam &row)
{
    return "{" + field("param_name", jsonString(row.name)) + ", " + field("access", jsonString(uspParamAccess(row))) +
           ", " + field("value_type", jsonString(uspValueType(row))) + ", " +
           field("value_change", jsonString(uspValueChange(row))) + "}";
}

std::string keySet(const DmUniqueKey &key)
{
    std::vector<std::string> names;
    for (const std::string &name : keyNames(key))
        names.push_back(jsonString(name));
    return "{" + field("key_names", "[" + joined(names, ", ") + "]") + "}";
}

// An array of the items, one a line at the indent given; [] when empty.
std::string array(const std::vector<std::string> &items, const std::string &in)
{
    if (items.empty())
        return "[]";
    return "[\n" + in + "  " + joined(items, ",\n" + in + "  ") + "\n" + in + "]";
}

std::string supportedObject(const DmObject &object)
{
    const std::string in = "          ";
    std::vector<std::string> params, keys;
    for (const DmParam *row : paramsOf(object))
        if (row->flags & DM_OWN)
            params.push_back(param(*row));
    for (const DmUniqueKey *key = object.keys; key && key->params; ++key)
        keys.push_back(keySet(*key));
    std::vector<std::string> fields = {
        field("supported_obj_path", jsonString(object.path)),
        field("access", jsonString(uspObjectAccess(object))),
        field("is_multi_instance", isMultiInstance(object) ? "true" : "false"),
        field("supported_params", array(params, in)),
        field("unique_key_sets", array(keys, in)),
    };
    return "{\n" + in + joined(fields, ",\n" + in) + "\n        }";
}

} // namespace

std::string supportedDmAnswer()
{
    std::vector<std::string> objects;
    for (const DmObject &object : DM_OBJECTS)
        if (object.flags & DM_OWN)
            objects.push_back(supportedObject(object));
    const std::string in = "      ";
    std::vector<std::string> result = {
        field("req_obj_path", jsonString(DM_PATH_DYNAMIC_DNS)),
        field("err_code", "0"),
        field("err_msg", jsonString("")),
        field("data_model_inst_uri", jsonString(DM_VENDOR_URN)),
        field("supported_objs", array(objects, in)),
    };
    return "{\n  " + field("req_obj_results", "[\n    {\n      " + joined(result, ",\n      ") + "\n    }\n  ]") +
           "\n}\n";
}

} // namespace modeldoc
