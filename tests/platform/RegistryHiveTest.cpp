// The hive file: creation, persistence between copies, broken files kept aside, nodes and files it must not replace, batches.
#include "platform/registry/RegFileFormat.h"
#include "platform/registry/FileRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/support/WithoutRootRights.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pomira {
namespace {

using test::TempDir;

// Returns bare names in sorted order, because a directory is listed in no fixed order and the
// tests compare whole lists. A folder that cannot be opened gives an empty list instead of an
// exception.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileRegistry, DefaultPathFollowsXdgConfigHome)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the setenv() calls below may invalidate the pointer that getenv()
    // returned.
    const std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/some/where", 1);
    EXPECT_EQ(FileRegistry::defaultPath(), "/some/where/pomira/hkcu.reg");
    // An empty variable counts as one that is not set, as the XDG base directory rules say, so the
    // path falls back to .config in the home folder.
    setenv("XDG_CONFIG_HOME", "", 1);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(FileRegistry::defaultPath(), home + "/.config/pomira/hkcu.reg");
    // A variable that was not set comes back as an empty one, which defaultPath() has just been
    // shown to treat alike.
    setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}

TEST(FileRegistry, CreatesFolderAndKeepsValuesForTheNextCopy)
{
    TempDir dir;
    const std::string path = dir.file("config/pomira/hkcu.reg");
    {
        // The first hive lives in this block alone. It is destroyed before the second one opens
        // the path, so what the second finds has come from the disk.
        FileRegistry hive(path);
        EXPECT_FALSE(hive.keyExists(u"Software\\Tarvix\\Pomira"));
        EXPECT_FALSE(std::filesystem::exists(path)); // reading creates nothing
        ASSERT_TRUE(hive.createKey(u"Software\\Tarvix\\Pomira"));
        EXPECT_TRUE(hive.keyExists(u"software\\tarvix"));
        // setValue() does not make keys: the key has to exist already, or the call is refused.
        EXPECT_FALSE(hive.setValue(u"Software\\Missing", u"v", RegValue::dword(1)));
        ASSERT_TRUE(hive.createKey(u"Software\\Tarvix\\Pomira\\Settings"));
        ASSERT_TRUE(hive.setValue(u"Software\\Tarvix\\Pomira\\Settings", u"FontSize", RegValue::string("12")));
        // Another spelling reaches the same key and value, so 12 becomes 14 and no second entry
        // appears. The file compared below still has the first spelling of both names.
        ASSERT_TRUE(hive.setValue(u"Software\\Tarvix\\Pomira\\SETTINGS", u"fontsize", RegValue::string("14")));
    }
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("config/pomira").c_str(), &st), 0);
    // The mask leaves out the file type bits. The folder that the hive made is open to its owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    FileRegistry other(path);
    const auto value = other.queryValue(u"Software\\Tarvix\\Pomira\\Settings", u"FontSize");
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, RegValue::string("14"));
    EXPECT_TRUE(other.keyExists(u"Software\\Tarvix\\Pomira")); // the empty key is kept
    // The value belongs to the Settings subkey, and a query on the parent does not search below
    // it.
    EXPECT_FALSE(other.queryValue(u"Software\\Tarvix\\Pomira", u"FontSize"));
    // The lock file stays after use, while no temporary file is left behind.
    EXPECT_EQ(filesIn(dir.file("config/pomira")), (std::vector<std::string>{"hkcu.reg", "hkcu.reg.lock"}));
    EXPECT_EQ(TempDir::read(path), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Tarvix]\n\n"
                                   "[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira]\n\n"
                                   "[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira\\Settings]\n\"FontSize\"=\"14\"\n\n");
}

TEST(FileRegistry, SeesChangesMadeByAnotherCopy)
{
    TempDir dir;
    FileRegistry first(dir.file("hkcu.reg"));
    FileRegistry second(dir.file("hkcu.reg"));
    ASSERT_TRUE(first.createKey(u"K"));
    ASSERT_TRUE(first.setValue(u"K", u"a", RegValue::string("1")));
    // This read matters for the steps below: with the file cached, a copy that trusted its cache
    // would miss the later change to "a".
    EXPECT_EQ(*second.queryValue(u"K", u"a"), RegValue::string("1")); // second has now cached the file
    ASSERT_TRUE(second.setValue(u"K", u"b", RegValue::string("2")));
    // The first copy has not yet read "b". It must load the file again before it rewrites it, or
    // the other copy's value would be lost.
    ASSERT_TRUE(first.setValue(u"K", u"a", RegValue::string("3")));
    // Each change re-read the file first: neither copy lost the other's value.
    EXPECT_EQ(*second.queryValue(u"K", u"a"), RegValue::string("3"));
    EXPECT_EQ(*first.queryValue(u"K", u"b"), RegValue::string("2"));
}

TEST(FileRegistry, BrokenFileIsKeptAsideBeforeTheNextWrite)
{
    // The second text has a NUL inside a value, so its length is given: 9 bytes of header line, 22
    // of key line and 8 of value line make 39.
    const std::string garbage[] = {"not a hive at all", std::string("REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"\0\"\n", 39),
                                   "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira]\n\"a\"=\"unterminated\n"};
    for (const std::string& bytes : garbage) {
        TempDir dir;
        const std::string path = dir.write("hkcu.reg", bytes);
        FileRegistry hive(path);
        // The third text names this very key in a well-formed header. One bad line still discards
        // the whole file, so no part of the tree is seen.
        EXPECT_FALSE(hive.keyExists(u"Software\\Tarvix\\Pomira")); // reads see an empty hive
        EXPECT_FALSE(hive.queryValue(u"A", u"a"));
        EXPECT_EQ(TempDir::read(path), bytes); // reading never touches the file
        // The first change does two things: it moves the broken file to another name, then writes
        // a new hive at the path.
        ASSERT_TRUE(hive.createKey(u"Software\\Tarvix\\Pomira"));

        std::string aside;
        // The end of the name is not known beforehand, so the file is found by how it begins;
        // rfind() with position 0 compares at the start only.
        for (const std::string& name : filesIn(dir.path()))
            if (name.rfind("hkcu.reg.broken-", 0) == 0)
                aside = name;
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(TempDir::read(dir.file(aside)), bytes);
        // Told once.
        EXPECT_EQ(hive.takeKeptAside(), std::vector<std::string>{dir.file(aside)});
        EXPECT_TRUE(hive.takeKeptAside().empty());
        EXPECT_TRUE(RegFileFormat::parse(TempDir::read(path)).ok());
        EXPECT_TRUE(hive.keyExists(u"Software\\Tarvix\\Pomira"));
    }
}

TEST(FileRegistry, TwoBrokenFilesInOneSecondBothStayAside)
{
    TempDir dir;
    FileRegistry hive(dir.file("hkcu.reg"));
    dir.write("hkcu.reg", "first");
    ASSERT_TRUE(hive.createKey(u"A"));
    dir.write("hkcu.reg", "second");
    // The key A is in the tree this hive wrote a moment ago. The hive must notice that the file
    // has changed since, or it would find nothing to do and leave the broken text in place.
    ASSERT_TRUE(hive.createKey(u"A"));
    std::vector<std::string> kept;
    for (const std::string& name : filesIn(dir.path()))
        if (name.rfind("hkcu.reg.broken-", 0) == 0)
            kept.push_back(TempDir::read(dir.file(name)));
    // filesIn() sorted by file name, which need not follow the contents, so the contents are
    // sorted before they are compared.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first", "second"}));
}

TEST(FileRegistry, FolderThatCannotBeCreatedRefusesWrites)
{
    TempDir dir;
    dir.write("plainfile", "x");
    // The path leads through a regular file. No folder can be made there even by root, so this
    // test needs no change of user.
    FileRegistry hive(dir.file("plainfile/pomira/hkcu.reg"));
    EXPECT_FALSE(hive.createKey(u"Software"));
    EXPECT_FALSE(hive.keyExists(u"Software"));
    // An empty path means the root key, which needs no creating. The refusal therefore comes from
    // the file that cannot be written.
    EXPECT_FALSE(hive.setValue(u"", u"v", RegValue::string("1")));
}

TEST(FileRegistry, ReadOnlyFolderRefusesWritesAndKeepsTheFile)
{
    // Permission bits do not stop root, so the body has to run without root's rights for the chmod
    // below to matter.
    test::withoutRootRights([] {
        TempDir dir;
        const std::string path = dir.file("hkcu.reg");
        FileRegistry hive(path);
        ASSERT_TRUE(hive.createKey(u"K"));
        ASSERT_TRUE(hive.setValue(u"K", u"v", RegValue::string("1")));
        const std::string before = TempDir::read(path);
        ::chmod(dir.path().c_str(), 0500);
        // The hive file itself is still writable, but a rewrite puts a new file in its place, and
        // this folder takes no new files.
        EXPECT_FALSE(hive.setValue(u"K", u"v", RegValue::string("2")));
        // The refused value must not stay in memory either: a query goes on giving what the file
        // holds.
        EXPECT_EQ(*hive.queryValue(u"K", u"v"), RegValue::string("1"));
        ::chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(TempDir::read(path), before);
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"hkcu.reg", "hkcu.reg.lock"}));
    });
}

TEST(FileRegistry, UnreadableFileIsNeverReplaced)
{
    test::withoutRootRights([] {
        TempDir dir;
        const std::string path = dir.write("hkcu.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"1\"\n");
        ::chmod(path.c_str(), 0);
        FileRegistry hive(path);
        EXPECT_FALSE(hive.keyExists(u"K"));
        // The folder is writable, so renaming the file would work. A file that cannot be read may
        // be a good hive, though, and is not treated as a broken one.
        EXPECT_FALSE(hive.createKey(u"Other"));
        ::chmod(path.c_str(), 0600);
        EXPECT_EQ(TempDir::read(path), "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"1\"\n");
    });
}

// Runs `action` in a child process, as the unprivileged user "nobody" when asked and the tests run
// as root; returns what it printed, or why it could not run.
std::string runAs(bool nobody, const std::function<std::string()>& action)
{
    // The child works on its own copy of the memory, so its result travels through this pipe as
    // text. A failed expectation inside the action would not reach the parent's test.
    int out[2];
    if (::pipe(out) != 0)
        return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        // The group goes first, because a process that has given up its user id may no longer
        // change its group. Exit code 3 marks a failure here and 4 a failed write; _exit() keeps
        // the child from running the parent's clean-up.
        if (nobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const std::string printed = action();
        if (::write(out[1], printed.data(), printed.size()) != static_cast<ssize_t>(printed.size()))
            ::_exit(4);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string printed;
    char buffer[256];
    ssize_t n;
    // Ends when the child has exited, since the parent has closed its own writing end; with that
    // end open, read() would wait forever. Reading before waitpid() also keeps a child with much
    // to print from blocking on a full pipe.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        printed.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The text shows the raw wait status, not the exit code: exit code 3 appears as 768.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed with status " + std::to_string(status);
    return printed;
}

// A folder that the user "nobody" owns, for tests that run as that user.
void giveToNobody(const std::string& path)
{
    // Only root can give files away. Without root, runAs() stays with the current user, who
    // already owns what the test made.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
}

// Device and NullCopy are both character devices and differ in their minor number alone. Together
// they show that the hive accepts the null device by its numbers, not any character device.
enum class Node { Fifo, Socket, Folder, Device, NullCopy };

// The result becomes part of a test name, where GoogleTest allows letters, digits and underscores.
const char* nodeName(Node node)
{
    switch (node) {
    case Node::Fifo: return "Fifo";
    case Node::Socket: return "Socket";
    case Node::Folder: return "Folder";
    case Node::Device: return "Device";
    case Node::NullCopy: return "NullCopy";
    }
    return "";
}

// Makes the node; the reason when this user cannot.
std::string makeNode(Node node, const std::string& path)
{
    switch (node) {
    case Node::Fifo:
        return ::mkfifo(path.c_str(), 0666) == 0 ? "" : "mkfifo failed";
    case Node::Folder:
        return ::mkdir(path.c_str(), 0777) == 0 ? "" : "mkdir failed";
    case Node::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is an array of fixed size. A path as long as the array would leave no room for
        // the NUL that strcpy() adds.
        if (path.size() >= sizeof address.sun_path)
            return "path too long for a socket";
        std::strcpy(address.sun_path, path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // bind() is what creates the node in the folder. The node stays after the descriptor is
        // closed, and nobody listens on it.
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound ? "" : "bind failed";
    }
    case Node::Device:   // the zero device's numbers: harmless even if it were opened
    case Node::NullCopy: // the null device's numbers
        // The reason returned here makes the test skip the case rather than fail it.
        if (::geteuid() != 0)
            return "only root can make device nodes";
        if (::mknod(path.c_str(), S_IFCHR | 0666, node == Node::Device ? makedev(1, 5) : makedev(1, 3)) != 0)
            return "mknod failed (no CAP_MKNOD?)";
        return ::chmod(path.c_str(), 0666) == 0 ? "" : "chmod failed"; // past the umask, as /dev/null is

    }
    return "unknown node";
}

// The hive's calls as the start-up and a close make them, in the order they make them.
std::string openAndClose(const std::string& path)
{
    FileRegistry hive(path);
    std::string seen;
    seen += hive.keyExists(u"Software") ? "read " : "empty ";
    seen += hive.createKey(u"Software\\Tarvix\\Pomira") ? "created " : "refused ";
    hive.beginBatch();
    // The value is tried only after its key was made. The commit below runs in either case, so a
    // refused change does not leave the batch open.
    const bool written = hive.createKey(u"Software\\Tarvix\\Pomira\\Settings")
        && hive.setValue(u"Software\\Tarvix\\Pomira\\Settings", u"First?", RegValue::string("0"));
    const bool committed = hive.commitBatch();
    // The words make one line for the caller to compare. A hive that works on an empty start gives
    // "empty created written", one that refuses gives "empty refused failed".
    seen += written && committed ? "written" : "failed";
    return seen;
}

struct NodeCase {
    Node node;
    bool linked; // hkcu.reg links to the node in another folder; else it is the node
    // Run the hive as user 65534 instead of root, so that permissions apply to it.
    bool nobody;
};

class NodeInPlaceOfTheHive : public ::testing::TestWithParam<NodeCase> {};

// Only a regular file is ever kept aside or replaced: the null device takes the writes, anything
// else stays as it is and refuses them.
TEST_P(NodeInPlaceOfTheHive, IsNeverRenamedOrReplaced)
{
    const NodeCase c = GetParam();
    if (c.nobody && ::geteuid() != 0)
        GTEST_SKIP() << "runs as nobody only when the tests run as root (the other case covers this user)";
    TempDir dir;
    std::filesystem::create_directory(dir.file("config"));
    std::filesystem::create_directory(dir.file("nodes"));
    // With these folders its own, "nobody" could rename and create files in them. A node left in
    // place is then the hive's decision and not the effect of a folder it may not write.
    giveToNobody(dir.path());
    giveToNobody(dir.file("config"));
    giveToNobody(dir.file("nodes"));
    const std::string hive = dir.file("config/hkcu.reg");
    // The node that is checked later: the hive's own path, or the far end of the link.
    const std::string node = c.linked ? dir.file("nodes/node") : hive;
    const std::string reason = makeNode(c.node, node);
    if (!reason.empty())
        GTEST_SKIP() << reason;
    if (c.linked)
        std::filesystem::create_symlink(node, hive);
    struct stat before {};
    ASSERT_EQ(::lstat(node.c_str(), &before), 0);

    const bool null = c.node == Node::NullCopy;
    // The null device accepts changes and keeps nothing. The other nodes refuse both the single
    // change and the batch.
    EXPECT_EQ(runAs(c.nobody, [&] { return openAndClose(hive); }),
              null ? "empty created written" : "empty refused failed");

    struct stat after {};
    ASSERT_EQ(::lstat(node.c_str(), &after), 0) << "the node is still there";
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    // The same inode shows that no new node was put under the old name. The device numbers
    // compared next would reveal a node of another kind.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    if (c.linked) {
        EXPECT_TRUE(std::filesystem::is_symlink(hive));
        // The folder behind the link must gain nothing: no temporary file and no copy kept aside.
        EXPECT_EQ(filesIn(dir.file("nodes")), (std::vector<std::string>{"node"}));
    }
    // The lock file stands beside the path the hive was given, not beside the link's target.
    EXPECT_EQ(filesIn(dir.file("config")), (std::vector<std::string>{"hkcu.reg", "hkcu.reg.lock"}));
}

// Combines five nodes, linked or not, as nobody or not: 20 cases.
std::vector<NodeCase> nodeCases()
{
    std::vector<NodeCase> cases;
    for (Node node : {Node::Fifo, Node::Socket, Node::Folder, Node::Device, Node::NullCopy})
        for (bool linked : {false, true})
            for (bool nobody : {false, true})
                cases.push_back({node, linked, nobody});
    return cases;
}

// The suffixes keep the names apart, as a test suite requires: a linked fifo opened as nobody is
// "FifoLinkedAsNobody".
INSTANTIATE_TEST_SUITE_P(Nodes, NodeInPlaceOfTheHive, ::testing::ValuesIn(nodeCases()), [](const auto& info) {
    return std::string(nodeName(info.param.node)) + (info.param.linked ? "Linked" : "") + (info.param.nobody ? "AsNobody" : "");
});

TEST(FileRegistry, LinkToDevNullReadsEmptyAndTakesTheWrites)
{
    for (bool nobody : {false, true}) {
        TempDir dir;
        giveToNobody(dir.path());
        const std::string hive = dir.file("hkcu.reg");
        std::filesystem::create_symlink("/dev/null", hive);
        struct stat before {};
        // This is the system's own node. Run as root, a rewrite that renamed a new file over the
        // link's target would replace it for every program, so its identity is compared
        // afterwards.
        ASSERT_EQ(::stat("/dev/null", &before), 0);
        // Every start is a first start: what was written went nowhere.
        EXPECT_EQ(runAs(nobody, [&] { return openAndClose(hive) + " / " + openAndClose(hive); }),
                  "empty created written / empty created written");
        struct stat after {};
        ASSERT_EQ(::stat("/dev/null", &after), 0);
        EXPECT_TRUE(S_ISCHR(after.st_mode));
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_TRUE(std::filesystem::is_symlink(hive));
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"hkcu.reg", "hkcu.reg.lock"}));
    }
}

TEST(FileRegistry, RewrittenFileKeepsItsMode)
{
    // A rewrite makes a new file, so the old mode has to be carried over. With the common umask
    // 022, 0664 would shrink to 0644 if the mode were merely passed when creating the file.
    for (mode_t mode : {0644, 0640, 0600, 0664}) {
        TempDir dir;
        const std::string path = dir.write("hkcu.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\n");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        FileRegistry hive(path);
        ASSERT_TRUE(hive.setValue(u"K", u"v", RegValue::string("1")));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        // Makes sure that the file was rewritten; a write that did nothing would keep the mode as
        // well.
        EXPECT_NE(TempDir::read(path).find("\"v\"=\"1\""), std::string::npos);
    }
    // A new file is private.
    TempDir dir;
    FileRegistry hive(dir.file("hkcu.reg"));
    ASSERT_TRUE(hive.createKey(u"K"));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("hkcu.reg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(FileRegistry, FileTheUserMayNotWriteIsReadButNeverReplaced)
{
    TempDir dir;
    giveToNobody(dir.path());
    const std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira\\Settings]\n\"First?\"=\"0\"\n\n";
    const std::string path = dir.write("hkcu.reg", text);
    giveToNobody(path);
    // "nobody" owns both the folder and the file, so a rename over it would succeed. The missing
    // write permission on the file is what has to stop the hive.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::string seen = runAs(true, [&] {
        if (::geteuid() == 0)
            return std::string("root");
        FileRegistry hive(path);
        std::string s = hive.queryValue(u"Software\\Tarvix\\Pomira\\Settings", u"First?") ? "read " : "unread ";
        s += hive.setValue(u"Software\\Tarvix\\Pomira\\Settings", u"First?", RegValue::string("1")) ? "replaced " : "refused ";
        hive.beginBatch();
        // The Settings key is already in the file, so this call would change nothing. It is
        // refused all the same, inside a batch too.
        s += hive.createKey(u"Software\\Tarvix\\Pomira\\Settings") ? "created" : "refused";
        // Ends the batch; its result is not part of the text that is compared.
        hive.commitBatch();
        return s;
    });
    if (seen == "root")
        GTEST_SKIP() << "root writes every file and cannot run as nobody here";
    EXPECT_EQ(seen, "read refused refused");
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(TempDir::read(path), text);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"hkcu.reg", "hkcu.reg.lock"}));
}

TEST(FileRegistry, WriterRemovesTheTemporaryFilesOfKilledWriters)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    const std::string real = dir.write("real/hkcu.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\n");
    std::filesystem::create_symlink(real, dir.file("hkcu.reg"));
    // What killed writers left next to the file they were replacing, and what only looks alike.
    for (const char* name : {"hkcu.reg.tmp-Ab3xYz", "hkcu.reg.tmp-000000", "hkcu.reg.tmp-notmine", "other.tmp-Ab3xYz"})
        dir.write(std::string("real/") + name, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Half");
    // The name fits the pattern of a temporary file, but this is a fifo. The clean-up must look at
    // the kind of node as well as the name.
    ASSERT_EQ(::mkfifo(dir.file("real/hkcu.reg.tmp-fifo00").c_str(), 0600), 0);
    FileRegistry hive(dir.file("hkcu.reg"));
    EXPECT_TRUE(hive.keyExists(u"K"));
    // The hive, the four files written above and the fifo make six. The lock file is not among
    // them, because it lies beside the link in the outer folder.
    EXPECT_EQ(filesIn(dir.file("real")).size(), 6u) << "reading removes nothing";
    ASSERT_TRUE(hive.setValue(u"K", u"v", RegValue::string("1")));
    // Two files went: those with the hive's name, "tmp-" and six characters. "notmine" has seven,
    // "other" is not the hive's name, and the fifo is no regular file.
    EXPECT_EQ(filesIn(dir.file("real")),
              (std::vector<std::string>{"hkcu.reg", "hkcu.reg.tmp-fifo00", "hkcu.reg.tmp-notmine", "other.tmp-Ab3xYz"}));
}

TEST(FileRegistry, BatchIsOneRewriteThatReadsItsOwnChanges)
{
    TempDir dir;
    const std::string path = dir.write("hkcu.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"old\"=\"1\"\n\n");
    FileRegistry hive(path);
    FileRegistry other(path);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const std::string text = TempDir::read(path);

    hive.beginBatch();
    ASSERT_TRUE(hive.createKey(u"K\\Settings"));
    EXPECT_TRUE(hive.keyExists(u"K\\Settings"));
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(hive.setValue(u"K\\Settings", QStringLiteral("v%1").arg(i), RegValue::string(QString::number(i))));
    EXPECT_EQ(*hive.queryValue(u"K\\Settings", u"v6"), RegValue::string("6"));
    // A refused change does not spoil the batch: the commit below still succeeds with the changes
    // made before it.
    EXPECT_FALSE(hive.setValue(u"K\\Missing", u"v", RegValue::string("1")));
    EXPECT_EQ(TempDir::read(path), text) << "nothing reaches the file before the commit";
    // The other copy reads the old file while the batch is open; reading does not wait for the
    // batch to end.
    EXPECT_FALSE(other.keyExists(u"K\\Settings"));
    ASSERT_TRUE(hive.commitBatch());

    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // A rewrite puts a new file in place of the old one, so the inode number tells whether one
    // took place.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(*other.queryValue(u"K\\Settings", u"v6"), RegValue::string("6"));
    EXPECT_EQ(*other.queryValue(u"K", u"old"), RegValue::string("1"));
    // A batch that changes nothing writes nothing.
    hive.beginBatch();
    // The loop above already gave v0 the text "0", so the batch holds no difference and the inode
    // must stay the same.
    ASSERT_TRUE(hive.setValue(u"K\\Settings", u"v0", RegValue::string("0")));
    ASSERT_TRUE(hive.commitBatch());
    struct stat same {};
    ASSERT_EQ(::stat(path.c_str(), &same), 0);
    EXPECT_EQ(same.st_ino, after.st_ino);
}

TEST(FileRegistry, BatchHoldsTheLockSoOtherCopiesWait)
{
    TempDir dir;
    const std::string path = dir.file("hkcu.reg");
    FileRegistry hive(path);
    ASSERT_TRUE(hive.createKey(u"K"));
    hive.beginBatch();
    ASSERT_TRUE(hive.setValue(u"K", u"mine", RegValue::string("1")));
    // The child is started while the batch is open and plays the second copy. It reports through
    // its exit code, and _exit() leaves the parent's temporary folder alone.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close_range(3, ~0U, 0); // the inherited descriptor of the parent's lock would hold it here too
        FileRegistry other(path);
        ::_exit(other.setValue(u"K", u"theirs", RegValue::string("2")) ? 0 : 1);
    }
    ::usleep(100000);
    int status = 0;
    // With WNOHANG, waitpid() returns 0 while the child is still running; its process id here
    // would mean that it did not wait.
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the other copy waits for the lock";
    ASSERT_TRUE(hive.commitBatch());
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    FileRegistry again(path);
    EXPECT_EQ(*again.queryValue(u"K", u"mine"), RegValue::string("1"));
    // Both values survive only if the child read the file again after it got the lock. A tree
    // loaded earlier would have written "mine" away.
    EXPECT_EQ(*again.queryValue(u"K", u"theirs"), RegValue::string("2"));
}

TEST(FileRegistry, LinkWithinTheFolderStaysALinkAndOneToAFileElsewhereIsLeftAlone)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("config/profiles"));
    std::filesystem::create_directory(dir.file("home"));
    // Within the folder: written through, also when the file it names is not there yet.
    for (const char* real : {"profiles/hkcu.reg", "profiles/new.reg"}) {
        SCOPED_TRACE(real);
        const std::string hive = dir.file("config/hkcu.reg");
        // Removes the link and not its target, and does no harm in the first round, when there is
        // no link yet.
        std::filesystem::remove(hive);
        // The link's text is relative, so it is resolved from the config folder that holds the
        // link.
        std::filesystem::create_symlink(real, hive);
        FileRegistry registry(hive);
        ASSERT_TRUE(registry.createKey(u"K"));
        ASSERT_TRUE(registry.setValue(u"K", u"v", RegValue::string("1")));
        EXPECT_TRUE(std::filesystem::is_symlink(hive));
        // Read by the target's own path, to show that the text arrived there. In the second round
        // the hive had to create that file.
        EXPECT_NE(TempDir::read(dir.file(std::string("config/") + real)).find("\"v\"=\"1\""), std::string::npos);
    }
    // Elsewhere: a file of the user's that is no hive, one that is, and one not there yet. Reads
    // see an empty hive, changes are refused, nothing is renamed, made or written.
    const std::string hive = dir.file("config/hkcu.reg");
    const std::string notes = dir.write("home/notes.txt", "my own notes, not a hive");
    const std::string other = dir.write("home/hkcu.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"old\"\n\n");
    for (const std::string& target : {notes, other, dir.file("home/missing.reg")}) {
        SCOPED_TRACE(target);
        std::filesystem::remove(hive);
        std::filesystem::create_symlink(target, hive);
        const bool existed = std::filesystem::exists(target);
        const std::string before = existed ? TempDir::read(target) : "";
        FileRegistry registry(hive);
        // One of the targets is a valid hive with this very key. It still reads as empty, because
        // the place of the file decides and not its contents.
        EXPECT_FALSE(registry.keyExists(u"K"));
        EXPECT_FALSE(registry.createKey(u"Software\\Tarvix\\Pomira"));
        EXPECT_FALSE(registry.setValue(u"K", u"v", RegValue::string("new")));
        registry.beginBatch();
        EXPECT_FALSE(registry.createKey(u"K\\Settings"));
        // Closes the batch although its one change was refused. The checks below then cover the
        // commit too.
        registry.commitBatch();
        // The notes would count as a broken hive by their text, yet a file outside the folder must
        // not be moved aside.
        EXPECT_TRUE(registry.takeKeptAside().empty());
        EXPECT_TRUE(std::filesystem::is_symlink(hive));
        EXPECT_EQ(std::filesystem::exists(target), existed);
        if (existed) {
            EXPECT_EQ(TempDir::read(target), before);
        }
    }
    // The third target, missing.reg, must not have been created, and no lock or temporary file may
    // appear here.
    EXPECT_EQ(filesIn(dir.file("home")), (std::vector<std::string>{"hkcu.reg", "notes.txt"}));
}

TEST(FileRegistry, RefusesNamesTheFileCannotHold)
{
    TempDir dir;
    FileRegistry hive(dir.file("hkcu.reg"));
    // Two backslashes in a row leave an empty key name between them, and one at the end leaves an
    // empty name after it. The parser refuses both forms too.
    EXPECT_FALSE(hive.createKey(u"A\\\\B"));
    EXPECT_FALSE(hive.createKey(u"A\\"));
    // The Windows registry allows 255 characters in a key name.
    EXPECT_FALSE(hive.createKey(QString(300, u'k')));
    ASSERT_TRUE(hive.createKey(u"A"));
    // The key A exists by now, so the name is what is refused. Text data with a line break can be
    // written as hex, but a value name has no such form.
    EXPECT_FALSE(hive.setValue(u"A", u"line\nbreak", RegValue::string("1")));
    // The file must still parse: a name that had slipped through would make the whole hive
    // unreadable at the next start.
    EXPECT_TRUE(RegFileFormat::parse(TempDir::read(dir.file("hkcu.reg"))).ok());
}

} // namespace
} // namespace pomira
