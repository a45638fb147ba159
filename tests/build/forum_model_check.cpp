// SPDX-License-Identifier: MIT
// Holds the daemon's table (framework/data_model.h) to the Forum's definition of the model in the
// folder given (DM_MODEL_FILE, and tr-106-types.xml beside it for Alias): every object and every
// standard parameter of the definition is in the table and the table's rows are as defined (type,
// size or range, access, enumeration values or a subset of them, list, reference, units, secured;
// access, entries, counting and enabling parameters and unique keys of the objects). Each
// difference is named; only those the row gives a reason for (DmParam.differs, .why) pass.
// usage: forum_model_check FOLDER
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "forum_xml.h"
#include "model_words.h"

using forumxml::Element;
using namespace modeldoc;

namespace {

const char kTypesFile[] = "tr-106-types.xml";

int unexplained = 0, explained = 0, comparedParams = 0, comparedObjects = 0;

void failure(const std::string &what)
{
    printf("forum_model: %s\n", what.c_str());
    ++unexplained;
}

// The syntax of a parameter as the Forum defines it, in the table's terms.
struct Syntax {
    std::string type = "?";
    uint32_t max = 0; // a string's or a list's size; an unsignedInt's largest value
    uint32_t min = 0; // an unsignedInt's smallest
    bool list = false;
    bool itemSize = false; // a list whose items have a size of their own
    std::vector<std::string> values;
    std::string ref, enumRef, units;
    bool secured = false;
};

struct Definition {
    std::unique_ptr<Element> model, types;
    const Element *dataType(const std::string &name) const
    {
        for (const Element *d : types->all("dataType"))
            if (d->attr("name") == name)
                return d;
        return nullptr;
    }
    // A component of the definition, or one it imports from the types file.
    const Element *component(const std::string &name) const
    {
        for (const Element *c : model->all("component"))
            if (c->attr("name") == name)
                return c;
        for (const Element *import : model->all("import")) {
            if (import->attr("file") != kTypesFile)
                continue;
            for (const Element *c : import->all("component")) {
                if (c->attr("name") != name)
                    continue;
                std::string ref = c->has("ref") ? c->attr("ref") : name;
                for (const Element *t : types->all("component"))
                    if (t->attr("name") == ref)
                        return t;
            }
        }
        return nullptr;
    }
};

uint32_t number(const std::string &text, uint32_t otherwise)
{
    return text.empty() ? otherwise : static_cast<uint32_t>(strtoul(text.c_str(), nullptr, 10));
}

// A path of the definition relative to an object ("#.Server.", "##.IP.Interface.", a name of the
// same object) made absolute.
std::string resolved(const std::string &objectPath, const std::string &path)
{
    if (path.compare(0, 7, "Device.") == 0)
        return path;
    size_t ups = 0;
    while (ups < path.size() && path[ups] == '#')
        ++ups;
    std::string base = objectPath;
    if (ups == 0)
        return base + path;
    // Each # goes up one object; an instance's "{i}." belongs to its table's name.
    for (size_t i = 0; i < ups; ++i) {
        base.pop_back();
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ".{i}") == 0)
            base.resize(base.size() - 4);
        base.resize(base.rfind('.') + 1);
    }
    return base + path.substr(ups + 1);
}

void readFacets(const Element &type, const std::string &objectPath, Syntax &s)
{
    for (const auto &f : type.children) {
        if (f->name == "size")
            s.max = number(f->attr("maxLength"), 0);
        else if (f->name == "range")
            s.max = number(f->attr("maxInclusive"), DM_UINT_MAX), s.min = number(f->attr("minInclusive"), 0);
        else if (f->name == "enumeration")
            s.values.push_back(f->attr("value"));
        else if (f->name == "units")
            s.units = f->attr("value");
        else if (f->name == "pathRef")
            s.ref = resolved(objectPath, f->attr("targetParent")) + (f->attr("targetType") == "row" ? "{i}." : "");
        else if (f->name == "enumerationRef")
            s.enumRef = resolved(objectPath, f->attr("targetParam"));
    }
}

Syntax syntaxOf(const Definition &def, const Element &param, const std::string &objectPath)
{
    Syntax s;
    const Element *syntax = param.child("syntax");
    if (!syntax)
        return s;
    s.secured = syntax->attr("secured") == "true" || syntax->attr("hidden") == "true";
    for (const auto &c : syntax->children) {
        if (c->name == "list") {
            s.list = true;
            if (const Element *size = c->child("size"))
                s.max = number(size->attr("maxLength"), 0);
            continue;
        }
        const Element *type = c.get();
        // A named type: its base types' facets first, then its own.
        std::vector<const Element *> chain;
        for (std::string name = c->name == "dataType" ? c->attr("ref") : ""; !name.empty();) {
            const Element *d = def.dataType(name);
            if (!d)
                break;
            chain.insert(chain.begin(), d);
            name = d->attr("base");
        }
        for (const Element *d : chain) {
            for (const auto &builtin : d->children) {
                if (builtin->name == "description")
                    continue;
                type = builtin.get();
            }
        }
        if (c->name != "dataType" || !chain.empty()) {
            uint32_t listSize = s.max;
            s.type = type->name;
            readFacets(*type, objectPath, s);
            if (s.list) {
                s.itemSize = s.max != listSize;
                s.max = listSize;
            }
            if (s.type == "unsignedInt" && !type->child("range"))
                s.max = DM_UINT_MAX;
        }
    }
    return s;
}

std::string words(const std::vector<std::string> &items)
{
    return items.empty() ? "none" : joined(items, ", ");
}

// Whether the table's values are the Forum's, or some of them in the Forum's order.
bool someOf(const std::vector<std::string> &table, const std::vector<std::string> &forum)
{
    size_t at = 0;
    for (const std::string &v : table) {
        while (at < forum.size() && forum[at] != v)
            ++at;
        if (at++ >= forum.size())
            return false;
    }
    return true;
}

struct Difference {
    uint8_t bit;
    std::string what;
};

std::vector<Difference> differences(const DmParam &row, const Element &param, const Syntax &s)
{
    std::vector<Difference> out;
    auto differ = [&](uint8_t bit, const std::string &what, const std::string &table, const std::string &forum) {
        if (table != forum)
            out.push_back({bit, what + ": the table has " + table + ", the Forum's definition " + forum});
    };
    differ(DM_DIFF_TYPE, "type", forumType(row), s.type);
    if (row.type == DM_STRING || row.type == DM_UNSIGNED_INT)
        differ(DM_DIFF_SIZE, row.type == DM_STRING ? "size" : "largest value", std::to_string(row.max),
               std::to_string(s.max));
    if (s.min != 0 || s.itemSize)
        out.push_back({DM_DIFF_SIZE, "size: the Forum's definition bounds what the table does not"});
    differ(DM_DIFF_ACCESS, "access", forumAccess(row.access), param.attr("access"));
    std::vector<std::string> values = listOf(row.values);
    if ((values.empty() && !s.values.empty()) || !someOf(values, s.values))
        out.push_back(
            {DM_DIFF_VALUES, "values: the table has " + words(values) + "; the Forum's definition " + words(s.values)});
    const Element *description = param.child("description");
    const bool vendorValues = description && description->text.find("vendor-specific") != std::string::npos;
    differ(DM_DIFF_VALUES, "vendor-specific values", (row.flags & DM_VENDOR_VALUES) ? "allowed" : "not allowed",
           vendorValues ? "allowed" : "not allowed");
    differ(DM_DIFF_LIST, "list", (row.flags & DM_LIST) ? "a list" : "no list", s.list ? "a list" : "no list");
    differ(DM_DIFF_REF, "reference", row.ref ? row.ref : "none", s.ref.empty() ? "none" : s.ref);
    differ(DM_DIFF_REF, "enumeration reference", row.enumRef ? row.enumRef : "none",
           s.enumRef.empty() ? "none" : s.enumRef);
    differ(DM_DIFF_UNITS, "units", row.units ? row.units : "none", s.units.empty() ? "none" : s.units);
    differ(DM_DIFF_SECURED, "secured", (row.flags & DM_HIDDEN) ? "yes" : "no", s.secured ? "yes" : "no");
    return out;
}

void compareParam(const Definition &def, const DmParam &row, const Element &param)
{
    const std::string path = std::string(row.object) + row.name;
    uint8_t seen = 0;
    for (const Difference &d : differences(row, param, syntaxOf(def, param, row.object))) {
        seen |= d.bit;
        if (row.differs & d.bit) {
            printf("forum_model: as the table says, %s: %s\n  because %s\n", path.c_str(), d.what.c_str(),
                   row.why ? row.why : "(no reason given)");
            ++explained;
        } else {
            failure(path + ": " + d.what);
        }
    }
    for (const std::string &name : differenceNames(row.differs & ~seen))
        failure(path + ": the table says it differs from the Forum's definition in its " + name + ", but it does not");
    if (row.differs && !row.why)
        failure(path + ": the table gives no reason why it differs");
}

std::set<std::string> keysOf(const DmObject &object)
{
    std::set<std::string> out;
    for (const DmUniqueKey *key = object.keys; key && key->params; ++key) {
        std::vector<std::string> names = keyNames(*key);
        std::sort(names.begin(), names.end());
        out.insert(joined(names, " + ") + (key->functional ? "" : " (non-functional)"));
    }
    return out;
}

std::set<std::string> keysOf(const Element &object)
{
    std::set<std::string> out;
    for (const Element *key : object.all("uniqueKey")) {
        std::vector<std::string> names;
        for (const Element *p : key->all("parameter"))
            names.push_back(p->attr("ref"));
        std::sort(names.begin(), names.end());
        out.insert(joined(names, " + ") + (key->attr("functional") == "false" ? " (non-functional)" : ""));
    }
    return out;
}

void compareObject(const DmObject &object, const Element &e)
{
    auto differ = [&](const std::string &what, const std::string &table, const std::string &forum) {
        if (table != forum)
            failure(std::string(object.path) + ": " + what + ": the table has " + table + ", the Forum's definition " +
                    forum);
    };
    auto entries = [](uint32_t n) { return n == DM_UNBOUNDED ? std::string("unbounded") : std::to_string(n); };
    differ("access", forumAccess(object.access), e.attr("access"));
    differ("minEntries", entries(object.minEntries), e.attr("minEntries"));
    differ("maxEntries", entries(object.maxEntries), e.attr("maxEntries"));
    differ("numEntriesParameter", object.numEntries ? object.numEntries : "", e.attr("numEntriesParameter"));
    differ("enableParameter", object.enable ? object.enable : "", e.attr("enableParameter"));
    std::set<std::string> mine = keysOf(object), theirs = keysOf(e);
    differ("unique keys", words(std::vector<std::string>(mine.begin(), mine.end())),
           words(std::vector<std::string>(theirs.begin(), theirs.end())));
}

// The parameters of an object of the definition, components expanded.
std::vector<const Element *> paramsIn(const Definition &def, const Element &object)
{
    std::vector<const Element *> out;
    for (const auto &c : object.children) {
        if (c->name == "parameter") {
            out.push_back(c.get());
        } else if (c->name == "component") {
            const Element *component = def.component(c->attr("ref"));
            if (!component) {
                failure(object.attr("name") + ": the component " + c->attr("ref") + " is in no file read");
                continue;
            }
            for (const Element *p : component->all("parameter"))
                out.push_back(p);
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: forum_model_check FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    Definition def;
    std::string error;
    def.model = forumxml::parseFile(folder + "/" DM_MODEL_FILE, error);
    if (def.model)
        def.types = forumxml::parseFile(folder + "/" + kTypesFile, error);
    if (!def.model || !def.types) {
        fprintf(stderr, "forum_model: %s\n", error.c_str());
        return 1;
    }
    if (def.model->attr(kUrnAttribute) != DM_MODEL_URN)
        failure("the definition's URN is " + def.model->attr(kUrnAttribute) +
                ", the table's DM_MODEL_URN " DM_MODEL_URN);
    bool modelFound = false;
    for (const Element *m : def.model->all("model"))
        modelFound = modelFound || m->attr("name") == DM_MODEL;
    if (!modelFound)
        failure(DM_MODEL_FILE " defines no model " DM_MODEL);

    // Every object and parameter of the definition against the table.
    std::vector<std::string> defined;
    for (const Element *component : def.model->all("component")) {
        for (const Element *e : component->all("object")) {
            const std::string path = e->attr("name");
            defined.push_back(path);
            const DmObject *object = nullptr;
            for (const DmObject &o : DM_OBJECTS)
                if (path == o.path)
                    object = &o;
            if (!object) {
                failure(path + ": an object of the Forum's definition the table lacks");
                continue;
            }
            compareObject(*object, *e);
            ++comparedObjects;
            std::set<std::string> names;
            for (const Element *param : paramsIn(def, *e)) {
                names.insert(param->attr("name"));
                const DmParam *row = paramAt(path + param->attr("name"));
                if (!row)
                    failure(path + param->attr("name") + ": a parameter of the Forum's definition the table lacks");
                else
                    compareParam(def, *row, *param), ++comparedParams;
            }
            for (const DmParam *row : paramsOf(*object))
                if (!isVendor(*row) && !names.count(row->name))
                    failure(path + row->name + ": a standard parameter that the Forum's definition lacks");
        }
    }
    // What the table holds beyond the definition: an object of another part of the model is not
    // the definition's to judge, one below "Device.DynamicDNS." is.
    for (const DmObject &object : DM_OBJECTS) {
        const std::string path = object.path;
        if (std::find(defined.begin(), defined.end(), path) != defined.end())
            continue;
        if (path.compare(0, strlen(DM_PATH_DYNAMIC_DNS), DM_PATH_DYNAMIC_DNS) == 0)
            failure(path + ": an object the Forum's definition lacks");
        else
            printf("forum_model: %s is defined elsewhere in %s: not compared\n", path.c_str(), DM_ROOT_MODEL);
    }
    if (unexplained) {
        printf("forum_model: %d difference(s) from %s the table gives no reason for\n", unexplained, DM_MODEL_FILE);
        return 1;
    }
    printf("forum_model: %d objects and %d parameters compared: the table is the Forum's %s (%s), but for %d "
           "difference(s) it gives reasons for\n",
           comparedObjects, comparedParams, DM_MODEL, DM_MODEL_FILE, explained);
    return 0;
}
