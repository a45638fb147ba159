// SPDX-License-Identifier: MIT
// servd-host schema: the daemon's table as the daemon numbers it, for a person and, with --json,
// for a script, read back here by python3's json module and held to framework/data_model.h. PREFIX
// selects as show's PATH does; one that names nothing of the table is bad usage.
#include <gtest/gtest.h>

#include "framework/data_model.h"
#include "host_runner.h"

using namespace e2e;

namespace {

// Each member as a line: an object's path, "object" and its row; a parameter's path and its row.
const char kReader[] =
    "import json, sys\n"
    "members = json.load(open(sys.argv[1]), object_pairs_hook=lambda pairs: pairs)\n"
    "for path, row in members:\n"
    "    row = dict(row)\n"
    "    if path.endswith('.'):\n"
    "        keys = ';'.join('+'.join(dict(k)['parameters']) for k in row['uniqueKeys'])\n"
    "        print(path, 'object', row['objectId'], row['access'], row['minEntries'],\n"
    "              row['maxEntries'], row['numEntriesParameter'], keys)\n"
    "    else:\n"
    "        print(path, row['objectId'], row['id'], row['type'], row['access'],\n"
    "              row.get('maxLength', row.get('maxInclusive')), ','.join(row['values']),\n"
    "              ','.join(row['writtenByLibrary']), row['reference'], row['enumerationReference'],\n"
    "              row['units'], row['list'], row['secured'])\n";

// A null pointer reads "None" because that is how Python prints a JSON null, so these lines can be
// compared with what kReader prints.
std::string text(const char *value)
{
    return value ? value : "None";
}

// The list ends at a null pointer, and a null list gives an empty string. The separator goes in
// only once something is in out: "a", "b" with "," gives "a,b".
std::string joinedList(const char *const *list, const char *between)
{
    std::string out;
    for (; list && *list; ++list)
        out += (out.empty() ? "" : between) + std::string(*list);
    return out;
}

// Builds the line kReader prints for an object, so the order of the fields and the single spaces
// between them must follow the reader's print call. An object without unique keys ends in a space
// before the newline, as print also separates an empty last field.
std::string objectLine(const DmObject &object)
{
    std::string keys;
    // The keys end at the entry whose params is null; a null keys pointer means the object has
    // none.
    for (const DmUniqueKey *key = object.keys; key && key->params; ++key) {
        std::string names = key->params;
        // One key's parameters are held as a comma-separated string: "A,B" becomes "A+B", the way
        // the reader joins them, and ";" then stands between keys.
        for (char &c : names)
            c = c == ',' ? '+' : c;
        keys += (keys.empty() ? "" : ";") + names;
    }
    return std::string(object.path) + " object " + std::to_string(object.oid) + " " +
           (object.access == DM_WRITABLE ? "readWrite" : "readOnly") + " " + std::to_string(object.minEntries) + " " +
           (object.maxEntries == DM_UNBOUNDED ? "None" : std::to_string(object.maxEntries)) + " " +
           text(object.numEntries) + " " + keys + "\n";
}

// The counterpart for a parameter. The object's path and the name are joined with nothing between
// them, so row.object has to bring its own trailing dot.
std::string paramLine(const DmParam &row)
{
    // Indexed by row.type, so the words must stand in the order of the type constants; a type
    // added to the model needs its word here, or the lookup runs past the end.
    static const char *const kTypes[] = {"boolean", "string", "unsignedInt", "dateTime"};
    // A string with max 0 has no limit and is expected as "None", while an unsignedInt shows its
    // max even when that is 0. The reader prints maxLength or else maxInclusive, and None when the
    // row has neither.
    const bool bounded = (row.type == DM_STRING && row.max) || row.type == DM_UNSIGNED_INT;
    return std::string(row.object) + row.name + " " + std::to_string(row.oid) + " " + std::to_string(row.id) + " " +
           kTypes[row.type] + " " + (row.access == DM_WRITABLE ? "readWrite" : "readOnly") + " " +
           (bounded ? std::to_string(row.max) : "None") + " " + joinedList(row.values, ",") + " " +
           joinedList(row.written, ",") + " " + text(row.ref) + " " + text(row.enumRef) + " " + text(row.units) + " " +
           ((row.flags & DM_LIST) ? "True" : "False") + " " + ((row.flags & DM_HIDDEN) ? "True" : "False") + "\n";
}

// What schema --json ought to hold for the objects whose oid selected() takes, each followed by its
// parameters (all of them, or only the one named).
std::string expected(bool (*selected)(uint16_t), const char *onlyParam = nullptr)
{
    std::string out;
    // The order counts: objects as in DM_OBJECTS, each followed by its rows in the order of
    // DM_PARAMS. The reader takes the members as pairs in the order they were written, so a
    // reordered output fails too.
    for (const DmObject &object : DM_OBJECTS) {
        if (!selected(object.oid))
            continue;
        // A path that names one parameter selects that row alone, without the line of its object.
        if (!onlyParam)
            out += objectLine(object);
        for (const DmParam &row : DM_PARAMS)
            if (row.oid == object.oid && (!onlyParam || std::string(row.name) == onlyParam))
                out += paramLine(row);
    }
    return out;
}

} // namespace

// Each case compares the whole converted output with lines built from the table compiled into this
// test, so a missing, an extra or a changed row fails it.
TEST(E2eSchema, JsonHoldsEveryRowOfTheTableAsTheDaemonNumbersItAndPrefixesSelect)
{
    WorkDir dir;
    // The rows are worked out while this array is built. Each selecting lambda is passed as a
    // plain function pointer, so it cannot capture anything.
    const struct {
        const char *name;
        std::vector<std::string> args;
        std::string rows;
    } kCases[] = {
        {"the whole table", {}, expected([](uint16_t) { return true; })},
        {"a prefix", {"Device.DynamicDNS.Client."}, expected([](uint16_t oid) {
             // A prefix takes in what lies below it: the hostnames come along with the clients.
             return oid == DM_OBJ_CLIENT || oid == DM_OBJ_HOSTNAME;
         })},
        {"a prefix without its dot", {"Device.IP"}, expected([](uint16_t oid) { return oid == DM_OBJ_IP_INTERFACE; })},
        {"an object by its pattern", {"Device.DynamicDNS.Client.{i}.Hostname.{i}."}, expected([](uint16_t oid) {
             // The full pattern of the nested object leaves out the client above it.
             return oid == DM_OBJ_HOSTNAME;
         })},
        {"an object by an instance", {"Device.DynamicDNS.Server.3."}, expected([](uint16_t oid) {
             // An instance number stands for its pattern. Server 3 need not exist, since the rows
             // describe the model and not a configuration.
             return oid == DM_OBJ_SERVER;
         })},
        {"a parameter by an instance",
         {"Device.DynamicDNS.Client.1.Status"},
         expected([](uint16_t oid) { return oid == DM_OBJ_CLIENT; }, "Status")},
        {"a parameter by its pattern",
         {"Device.DynamicDNS.Server.{i}.SupportedProtocols"},
         expected([](uint16_t oid) { return oid == DM_OBJ_SERVER; }, "SupportedProtocols")},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"schema", "--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // No model is named, none is needed.
        RunResult r = host(dir.file("no-such-model"), args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Checked apart from the status, so that a warning beside a correct output is noticed.
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(python3(dir, kReader, r.out), c.rows) << r.out;
    }
}

// Looks for some complete lines, column spacing included, instead of comparing the whole text, so
// other parameters can be added without touching this test.
TEST(E2eSchema, APersonReadsEachObjectWithItsParametersAndTheirValues)
{
    WorkDir dir;
    RunResult r = host(dir.file("model"), {"schema", "Device.DynamicDNS.Client."});
    ASSERT_EQ(r.status, 0) << r.err;
    // The leading newline ties each text to the start of a line. The last one stops after the
    // object number, so the rest of that line is left open.
    for (const char *line :
         {"\nDevice.DynamicDNS.Client.{i}.  object 5, instances added and deleted by a configuration, entries 0 or "
          "more, counted by ClientNumberOfEntries, enabled by Enable, unique keys Server + Username; Alias "
          "(non-functional)\n",
          "\n     7  Status                   string       R  library (Connecting, Error_Misconfigured, Error, "
          "Disabled, or as its client reports)\n"
          "        Connecting, Authenticating, Updated, Error_Misconfigured, Error, Disabled\n",
          "\n    13  Password (hidden)        string(256)  W  configuration\n",
          "\n   103  X_QUORVA_COM_Pid         string       R  library (as its client reports)\n",
          "\nDevice.DynamicDNS.Client.{i}.Hostname.{i}.  object 15,"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    }
    // The prefix must also keep out the objects beside it, not just show the ones it names.
    EXPECT_EQ(r.out.find("\nDevice.DynamicDNS.Server.{i}.  object"), std::string::npos) << r.out;
    // With a start position of 0, rfind can match only at the very beginning, so this asks whether
    // the output starts with the heading.
    EXPECT_EQ(r.out.rfind(DM_MODEL " (of " DM_ROOT_MODEL ") with the vendor parameters", 0), 0u) << r.out;
}

// Bad usage means status 2, nothing on standard output and exactly one message, with --json as
// well as without.
TEST(E2eSchema, APrefixThatNamesNothingOfTheTableIsBadUsage)
{
    WorkDir dir;
    // The cases are a path component cut short, a misspelt parameter below a valid instance,
    // instance 0 (where 1 and 3 are accepted above), and two prefixes that would each be valid
    // alone.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } kCases[] = {
        {{"schema", "Device.DynamicDNS.Cli."},
         "servd-host: schema: \"Device.DynamicDNS.Cli.\" is no path of the model\n"},
        {{"schema", "Device.DynamicDNS.Client.1.Nmae"},
         "servd-host: schema: \"Device.DynamicDNS.Client.1.Nmae\" is no path of the model\n"},
        {{"schema", "--json", "Device.DynamicDNS.Client.0."},
         "servd-host: schema: \"Device.DynamicDNS.Client.0.\" is no path of the model\n"},
        {{"schema", "Device.", "Device.IP."}, "servd-host: schema takes at most one path prefix\n"},
    };
    for (const auto &c : kCases) {
        RunResult r = host(dir.file("model"), c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}
