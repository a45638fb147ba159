// SPDX-License-Identifier: MIT
// The model file as the daemon keeps it: who may read a saved file, the temporary file no planted
// name can redirect, what is taken as a model at all, and what a killed save leaves for the next
// start to clear.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "model/model_file.h"

using namespace servd;

namespace {

// Runs ModelFolder and ModelFile against a real folder under /tmp, made anew for each test. A test
// opens the folder for the model path, builds a ModelFile on it, then loads and saves; the
// ModelFolder has to stay open while the ModelFile uses it. Results are judged from outside, by
// reading the files back and by comparing folderState() before and after. A victim file beside the
// model folder shows whether a write went through a link. readText() returns the bytes unchanged,
// or an empty string for a file it cannot open.
std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The temporary stream is flushed and closed at the end of the statement, so a read that follows
// sees the whole text. An existing file is emptied and rewritten in place, which keeps its inode,
// mode and owner.
void writeText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Every entry of a folder with what it is: a link's target, a file's content.
std::map<std::string, std::string> folderState(const std::string &path)
{
    // Keyed by name, so two states compare equal whatever order readdir gives. Modes are written
    // in decimal: 0600 appears as 384.
    std::map<std::string, std::string> state;
    DIR *dir = opendir(path.c_str());
    // A folder that cannot be opened ends the loop at once and gives an empty map.
    while (struct dirent *entry = dir ? readdir(dir) : nullptr) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        std::string full = path + "/" + name;
        struct stat st;
        // lstat describes a link itself, so a dangling one is recorded too. The mode also keeps
        // readText() to regular files: opening a FIFO for reading would wait for a writer.
        lstat(full.c_str(), &st);
        // readlink adds no terminator; the zeroed array and the one byte held back supply it.
        char target[4096] = {};
        if (S_ISLNK(st.st_mode) && readlink(full.c_str(), target, sizeof target - 1) >= 0)
            state[name] = std::string("link to ") + target;
        else
            state[name] = fileKind(st.st_mode) + " " + std::to_string(st.st_mode & 07777) + " " +
                          (S_ISREG(st.st_mode) ? readText(full) : std::to_string(st.st_rdev));
    }
    if (dir)
        closedir(dir);
    return state;
}

// Gives each test its own folder tree with an empty models folder and a victim file, and removes
// it afterwards. The model itself is not made here, since some tests start without one and others
// put something else in its place.
class ModelFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/vzr-model-file-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        folder = root + "/models";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        model = folder + "/model";
        victim = root + "/victim";
        writeText(victim, "the victim's own text\n");
    }
    void TearDown() override
    {
        // rm removes a link itself and not its target, so the links the tests leave behind do no
        // harm.
        std::string rm = "rm -rf '" + root + "'";
        EXPECT_EQ(system(rm.c_str()), 0);
    }
    // A store with one password in it.
    static ModelStore secretStore(const std::string &password)
    {
        ModelStore store;
        store.set("Device.DynamicDNS.Client.1.", "Password", password);
        return store;
    }
    // A file of the model's own, loaded, and a save of a store with another password.
    bool saveOver(ModelFile &file, ModelStore &loaded, std::string &error)
    {
        // A load that fails stops here and the save is not tried; error then holds the reason of
        // whichever step failed.
        return file.load(loaded, error) && file.save(secretStore("new secret"), error);
    }

    // victim and the link targets lie in root, outside folder, so folderState(folder) lists the
    // model and its temporary files but not them.
    std::string root, folder, model, victim;
};

TEST_F(ModelFileTest, ANewFileIsTheOwnersOnlyWhateverTheUmask)
{
    // With an umask of 0 nothing is masked out, so the 0600 found below must come from the mode
    // the save itself asks for.
    mode_t old = umask(0);
    ModelFolder dir;
    std::string error;
    ASSERT_TRUE(dir.open(model, error)) << error;
    ModelFile file(dir);
    ModelStore store;
    // A model file that is not there loads without an error; exists() is what tells the two cases
    // apart.
    ASSERT_TRUE(file.load(store, error)) << error;
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(file.save(secretStore("s3cret"), error)) << error;
    // The umask belongs to the process, so it is put back before other files are made.
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(model.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(readText(model), secretStore("s3cret").serialize());

    // create() makes it so as well, and refuses a file that is there.
    ASSERT_EQ(unlink(model.c_str()), 0);
    ModelFile made(dir);
    umask(0);
    EXPECT_TRUE(made.create(error)) << error;
    umask(old);
    ASSERT_EQ(stat(model.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    // The file made a moment ago is now in the way, so the same call fails and passes on the
    // system's text for EEXIST.
    EXPECT_FALSE(made.create(error));
    EXPECT_NE(error.find("cannot make the model file " + model + ": File exists"), std::string::npos) << error;
}

TEST_F(ModelFileTest, ASaveKeepsTheModeAndTheOwnerOfTheFileItReplaces)
{
    struct Case {
        const char *name;
        mode_t mode;
        uid_t uid; // -1: the caller's
        gid_t gid;
    } cases[] = {
        {"the owner's only", 0600, static_cast<uid_t>(-1), static_cast<gid_t>(-1)},
        {"readable by the group", 0640, static_cast<uid_t>(-1), static_cast<gid_t>(-1)},
        {"another user's (as root)", 0640, 4321, 4322},
        // Only one of the two differs from the new file's: the other is left as it is.
        {"root's, another group's (as root)", 0640, 0, 4322},
        {"another user's, root's group (as root)", 0640, 4321, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.uid != static_cast<uid_t>(-1) && geteuid() != 0)
            continue; // only root gives a file away
        writeText(model, "Device.DynamicDNS.Client.1.Password=old\n");
        ASSERT_EQ(chmod(model.c_str(), c.mode), 0);
        ASSERT_EQ(lchown(model.c_str(), c.uid, c.gid), 0);
        struct stat before;
        ASSERT_EQ(stat(model.c_str(), &before), 0);
        ModelFolder dir;
        std::string error;
        ASSERT_TRUE(dir.open(model, error)) << error;
        ModelFile file(dir);
        ModelStore loaded;
        ASSERT_TRUE(saveOver(file, loaded, error)) << error;
        struct stat after;
        ASSERT_EQ(stat(model.c_str(), &after), 0);
        EXPECT_NE(after.st_ino, before.st_ino); // replaced, not written in place
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(readText(model), secretStore("new secret").serialize());
        EXPECT_EQ(folderState(folder).size(), 1u); // no temporary file left
    }
}

TEST_F(ModelFileTest, PlantedTemporaryNamesAreNeverWrittenThrough)
{
    struct Case {
        const char *name;
        int planted; // of the names the save will try, in order
        bool saved;
    } cases[] = {
        {"the first three names are links to the victim", 3, true},
        {"every name it tries is a link", 100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeText(model, "Device.DynamicDNS.Client.1.Password=old\n");
        ASSERT_EQ(chmod(model.c_str(), 0600), 0);
        // 101 names for at most 100 links: names[100] stays free, so a save that went past 100
        // attempts would succeed and fail the second case.
        std::vector<std::string> names;
        for (int i = 0; i < 100 + 1; ++i)
            names.push_back("model.tmp.plnt" + std::to_string(10 + i));
        for (int i = 0; i < c.planted; ++i)
            ASSERT_EQ(symlink(victim.c_str(), (folder + "/" + names[i]).c_str()), 0);
        // One name is a dangling link too: O_EXCL refuses it as well, and nothing is made behind it.
        const std::string behind = root + "/behind";
        // names[0] is turned from a link to the victim into a link to a path that does not exist.
        // In the first case the save thus meets one dangling link, two links to the victim, and
        // then the free names[3].
        ASSERT_EQ(unlink((folder + "/" + names[0]).c_str()), 0);
        ASSERT_EQ(symlink(behind.c_str(), (folder + "/" + names[0]).c_str()), 0);
        const std::string model0 = readText(model);
        const auto before = folderState(folder);
        const std::string victim0 = readText(victim);

        ModelFolder dir;
        std::string error;
        ASSERT_TRUE(dir.open(model, error)) << error;
        ModelFile file(dir);
        size_t next = 0;
        // Hands out the planted names in order in place of the save's own choice. next is captured
        // by reference and so counts the names asked for.
        file.setNameSource([&] { return names[next++]; });
        ModelStore loaded;
        bool saved = saveOver(file, loaded, error);
        EXPECT_EQ(saved, c.saved) << error;

        EXPECT_EQ(readText(victim), victim0);
        // Opening a dangling link for creation without O_EXCL would have made this file.
        EXPECT_FALSE(access(behind.c_str(), F_OK) == 0);
        auto after = folderState(folder);
        if (saved) {
            // Three taken names and the free one after them: four names asked for in the first
            // case.
            EXPECT_EQ(next, static_cast<size_t>(c.planted + 1));
            EXPECT_EQ(readText(model), secretStore("new secret").serialize());
            // The model's content has changed on purpose, so it is left out of both sides of the
            // comparison.
            after.erase("model");
            auto expected = before;
            expected.erase("model");
            EXPECT_EQ(after, expected); // the links as they were, and nothing more
        } else {
            EXPECT_NE(error.find("cannot save the model file " + model + ": every temporary name tried is taken"),
                      std::string::npos)
                << error;
            EXPECT_EQ(readText(model), model0);
            // A refused save changes nothing in the folder: the links, the old model and its mode
            // are as they were.
            EXPECT_EQ(after, before);
        }
        // The next round plants the same names again, and symlink fails on a name that exists.
        for (int i = 0; i < c.planted; ++i)
            unlink((folder + "/" + names[i]).c_str());
    }
}

TEST_F(ModelFileTest, OnlyARegularFileIsTakenAsTheModel)
{
    struct Case {
        const char *name;
        // Puts something at the model path; returns 0, or -1 with errno set, like the system calls
        // it wraps.
        std::function<int(const std::string &)> make;
        const char *kind;
    } cases[] = {
        {"a FIFO", [](const std::string &p) { return mkfifo(p.c_str(), 0600); }, "a FIFO"},
        {"a folder", [](const std::string &p) { return mkdir(p.c_str(), 0700); }, "a folder"},
        {"a character device (as root)",
         [](const std::string &p) { return mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)); }, "a character device"},
        {"a link that came after the path was resolved",
         [this](const std::string &p) { return symlink(root.c_str(), p.c_str()); }, "a symbolic link"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // mknod needs a privilege that ordinary users lack and reports EPERM without it; that case
        // is then passed over.
        if (c.make(model) != 0 && errno == EPERM)
            continue; // no device nodes for this user or container
        ASSERT_EQ(access(model.c_str(), F_OK) == 0 || errno == ELOOP, true) << strerror(errno);
        const auto before = folderState(folder);
        ModelFolder dir;
        std::string error;
        // The path goes in without resolveModelPath(), so the link case looks like one that
        // appeared after the path had been resolved. Opening the folder still succeeds, since the
        // kind of the file is judged by load and save.
        ASSERT_TRUE(dir.open(model, error)) << error;
        ModelFile file(dir);
        ModelStore store;
        // Refused at once (a FIFO is never opened for a read that would wait for a writer).
        EXPECT_FALSE(file.load(store, error));
        EXPECT_NE(error.find(model + " is " + c.kind + ", not a regular file"), std::string::npos) << error;
        // Cleared so that the next check cannot be met by the text the load left.
        error.clear();
        // The save refuses on its own account, even after a failed load, and puts its own prefix
        // before the same reason.
        EXPECT_FALSE(file.save(secretStore("s3cret"), error));
        EXPECT_NE(error.find("cannot save the model file " + model + ": " + model + " is " + c.kind), std::string::npos)
            << error;
        EXPECT_EQ(folderState(folder), before);
        // The next case needs the name free, and what stands there may be a folder, so a plain
        // unlink would not do for all of them.
        std::string rm = "rm -rf '" + model + "'";
        ASSERT_EQ(system(rm.c_str()), 0);
    }
}

TEST_F(ModelFileTest, ALinkIsResolvedToItsTargetOnceAndALinkToNothingRefused)
{
    const std::string target = root + "/real-model";
    writeText(target, "Device.DynamicDNS.Client.1.Alias=x\n");
    ASSERT_EQ(symlink(target.c_str(), model.c_str()), 0);
    std::string resolved, error;
    // Only the path is worked out here; the caller gets the target and would open the folder that
    // holds it, so a save replaces the target and not the link.
    ASSERT_TRUE(resolveModelPath(model, resolved, error)) << error;
    EXPECT_EQ(resolved, target);
    // A path that is no link, there or not, stays as given.
    ASSERT_TRUE(resolveModelPath(target, resolved, error));
    EXPECT_EQ(resolved, target);
    // A missing file is no error, because a model may start without one.
    ASSERT_TRUE(resolveModelPath(folder + "/missing", resolved, error));
    EXPECT_EQ(resolved, folder + "/missing");

    const std::string dangling = folder + "/dangling";
    // The target is relative, and the message below quotes it as it stands in the link.
    ASSERT_EQ(symlink("nowhere", dangling.c_str()), 0);
    // Unlike the missing path above, a link with nothing behind it is refused.
    EXPECT_FALSE(resolveModelPath(dangling, resolved, error));
    EXPECT_NE(error.find(dangling + " is a symbolic link to nowhere, which cannot be followed"), std::string::npos)
        << error;
}

TEST_F(ModelFileTest, LeftoversOfTheModelAreRemovedAndNothingElse)
{
    writeText(model, "Device.DynamicDNS.Client.1.Password=pw\n");
    // A leftover is the model's name, ".tmp." and exactly six letters or digits.
    const std::vector<std::string> leftovers = {"model.tmp.a1B2c3", "model.tmp.zzzzzz"};
    // Near misses, each off by one thing: three characters, seven, no dot before them, another
    // model's name, a hyphen among the six, and a name with no ".tmp." at all.
    const std::vector<std::string> kept = {"model.tmp.abc",    "model.tmp.abcdefg", "model.tmpabcdef",
                                           "other.tmp.abcdef", "model.tmp.ab-def",  "model.lock"};
    writeText(folder + "/" + leftovers[0], "a cut-short save\n");
    ASSERT_EQ(symlink(victim.c_str(), (folder + "/" + leftovers[1]).c_str()), 0);
    for (const std::string &name : kept)
        writeText(folder + "/" + name, name);
    // The expected state is the present one less the two leftovers, so a kept file that vanished
    // or changed would show as well.
    auto expected = folderState(folder);
    for (const std::string &name : leftovers)
        expected.erase(name);

    ModelFolder dir;
    std::string error;
    ASSERT_TRUE(dir.open(model, error)) << error;
    // The count covers both the regular file and the link.
    EXPECT_EQ(ModelFile::removeLeftovers(dir), 2);
    EXPECT_EQ(folderState(folder), expected);
    EXPECT_EQ(readText(victim), "the victim's own text\n"); // the link went, not its target
    // A second listing through the same folder descriptor sees the folder from its start.
    writeText(folder + "/model.tmp.again1", "");
    // "again1" has six letters and digits, so it matches; the 1 shows that the count is for this
    // call alone.
    EXPECT_EQ(ModelFile::removeLeftovers(dir), 1);
}

} // namespace
