// The hive file: creation, persistence between copies, broken files kept aside, unwritable folders.
#include "platform/RegFileFormat.h"
#include "platform/RegistryHive.h"
#include "tests/support/TempDir.h"
#include "tests/support/WithoutRootRights.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace pomira {
namespace {

using test::TempDir;

std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(RegistryHive, DefaultPathFollowsXdgConfigHome)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/some/where", 1);
    EXPECT_EQ(RegistryHive::defaultPath(), "/some/where/pomira/hkcu.reg");
    setenv("XDG_CONFIG_HOME", "", 1);
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(RegistryHive::defaultPath(), home + "/.config/pomira/hkcu.reg");
    setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}

TEST(RegistryHive, CreatesFolderAndKeepsValuesForTheNextCopy)
{
    TempDir dir;
    const std::string path = dir.file("config/pomira/hkcu.reg");
    {
        RegistryHive hive(path);
        EXPECT_FALSE(hive.keyExists(u"Software\\Tarvix\\Pomira"));
        EXPECT_FALSE(std::filesystem::exists(path)); // reading creates nothing
        ASSERT_TRUE(hive.createKey(u"Software\\Tarvix\\Pomira"));
        EXPECT_TRUE(hive.keyExists(u"software\\tarvix"));
        EXPECT_FALSE(hive.setValue(u"Software\\Missing", u"v", RegValue::dword(1)));
        ASSERT_TRUE(hive.createKey(u"Software\\Tarvix\\Pomira\\Settings"));
        ASSERT_TRUE(hive.setValue(u"Software\\Tarvix\\Pomira\\Settings", u"FontSize", RegValue::string("12")));
        ASSERT_TRUE(hive.setValue(u"Software\\Tarvix\\Pomira\\SETTINGS", u"fontsize", RegValue::string("14")));
    }
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("config/pomira").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    RegistryHive other(path);
    const auto value = other.queryValue(u"Software\\Tarvix\\Pomira\\Settings", u"FontSize");
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, RegValue::string("14"));
    EXPECT_TRUE(other.keyExists(u"Software\\Tarvix\\Pomira")); // the empty key is kept
    EXPECT_FALSE(other.queryValue(u"Software\\Tarvix\\Pomira", u"FontSize"));
    EXPECT_EQ(filesIn(dir.file("config/pomira")), (std::vector<std::string>{"hkcu.reg", "hkcu.reg.lock"}));
    EXPECT_EQ(TempDir::read(path), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Tarvix]\n\n"
                                   "[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira]\n\n"
                                   "[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira\\Settings]\n\"FontSize\"=\"14\"\n\n");
}

TEST(RegistryHive, SeesChangesMadeByAnotherCopy)
{
    TempDir dir;
    RegistryHive first(dir.file("hkcu.reg"));
    RegistryHive second(dir.file("hkcu.reg"));
    ASSERT_TRUE(first.createKey(u"K"));
    ASSERT_TRUE(first.setValue(u"K", u"a", RegValue::string("1")));
    EXPECT_EQ(*second.queryValue(u"K", u"a"), RegValue::string("1")); // second has now cached the file
    ASSERT_TRUE(second.setValue(u"K", u"b", RegValue::string("2")));
    ASSERT_TRUE(first.setValue(u"K", u"a", RegValue::string("3")));
    // Each change re-read the file first: neither copy lost the other's value.
    EXPECT_EQ(*second.queryValue(u"K", u"a"), RegValue::string("3"));
    EXPECT_EQ(*first.queryValue(u"K", u"b"), RegValue::string("2"));
}

TEST(RegistryHive, BrokenFileIsKeptAsideBeforeTheNextWrite)
{
    const std::string garbage[] = {"not a hive at all", std::string("REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"\0\"\n", 39),
                                   "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira]\n\"a\"=\"unterminated\n"};
    for (const std::string& bytes : garbage) {
        TempDir dir;
        const std::string path = dir.write("hkcu.reg", bytes);
        RegistryHive hive(path);
        EXPECT_FALSE(hive.keyExists(u"Software\\Tarvix\\Pomira")); // reads see an empty hive
        EXPECT_FALSE(hive.queryValue(u"A", u"a"));
        EXPECT_EQ(TempDir::read(path), bytes); // reading never touches the file
        ASSERT_TRUE(hive.createKey(u"Software\\Tarvix\\Pomira"));

        std::string aside;
        for (const std::string& name : filesIn(dir.path()))
            if (name.rfind("hkcu.reg.broken-", 0) == 0)
                aside = name;
        ASSERT_FALSE(aside.empty());
        EXPECT_EQ(TempDir::read(dir.file(aside)), bytes);
        EXPECT_TRUE(RegFileFormat::parse(TempDir::read(path)).ok());
        EXPECT_TRUE(hive.keyExists(u"Software\\Tarvix\\Pomira"));
    }
}

TEST(RegistryHive, TwoBrokenFilesInOneSecondBothStayAside)
{
    TempDir dir;
    RegistryHive hive(dir.file("hkcu.reg"));
    dir.write("hkcu.reg", "first");
    ASSERT_TRUE(hive.createKey(u"A"));
    dir.write("hkcu.reg", "second");
    ASSERT_TRUE(hive.createKey(u"A"));
    std::vector<std::string> kept;
    for (const std::string& name : filesIn(dir.path()))
        if (name.rfind("hkcu.reg.broken-", 0) == 0)
            kept.push_back(TempDir::read(dir.file(name)));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first", "second"}));
}

TEST(RegistryHive, FolderThatCannotBeCreatedRefusesWrites)
{
    TempDir dir;
    dir.write("plainfile", "x");
    RegistryHive hive(dir.file("plainfile/pomira/hkcu.reg"));
    EXPECT_FALSE(hive.createKey(u"Software"));
    EXPECT_FALSE(hive.keyExists(u"Software"));
    EXPECT_FALSE(hive.setValue(u"", u"v", RegValue::string("1")));
}

TEST(RegistryHive, ReadOnlyFolderRefusesWritesAndKeepsTheFile)
{
    test::withoutRootRights([] {
        TempDir dir;
        const std::string path = dir.file("hkcu.reg");
        RegistryHive hive(path);
        ASSERT_TRUE(hive.createKey(u"K"));
        ASSERT_TRUE(hive.setValue(u"K", u"v", RegValue::string("1")));
        const std::string before = TempDir::read(path);
        ::chmod(dir.path().c_str(), 0500);
        EXPECT_FALSE(hive.setValue(u"K", u"v", RegValue::string("2")));
        EXPECT_EQ(*hive.queryValue(u"K", u"v"), RegValue::string("1"));
        ::chmod(dir.path().c_str(), 0700);
        EXPECT_EQ(TempDir::read(path), before);
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"hkcu.reg", "hkcu.reg.lock"}));
    });
}

TEST(RegistryHive, UnreadableFileIsNeverReplaced)
{
    test::withoutRootRights([] {
        TempDir dir;
        const std::string path = dir.write("hkcu.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"1\"\n");
        ::chmod(path.c_str(), 0);
        RegistryHive hive(path);
        EXPECT_FALSE(hive.keyExists(u"K"));
        EXPECT_FALSE(hive.createKey(u"Other"));
        ::chmod(path.c_str(), 0600);
        EXPECT_EQ(TempDir::read(path), "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"1\"\n");
    });
}

TEST(RegistryHive, FifoInPlaceOfTheFileNeitherHangsNorIsRead)
{
    TempDir dir;
    const std::string path = dir.file("hkcu.reg");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    RegistryHive hive(path);
    EXPECT_FALSE(hive.keyExists(u"K"));
    ASSERT_TRUE(hive.createKey(u"K")); // the FIFO counts as broken and is kept aside
    EXPECT_TRUE(hive.keyExists(u"K"));
    bool keptAside = false;
    for (const std::string& name : filesIn(dir.path()))
        keptAside |= name.rfind("hkcu.reg.broken-", 0) == 0;
    EXPECT_TRUE(keptAside);
}

TEST(RegistryHive, LinkedHiveStaysLinked)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("dotfiles"));
    std::filesystem::create_directory(dir.file("config"));
    const std::string real = dir.write("dotfiles/hkcu.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\n");
    std::filesystem::create_symlink(real, dir.file("config/hkcu.reg"));
    RegistryHive hive(dir.file("config/hkcu.reg"));
    ASSERT_TRUE(hive.setValue(u"K", u"v", RegValue::string("1")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("config/hkcu.reg")));
    EXPECT_NE(TempDir::read(real).find("\"v\"=\"1\""), std::string::npos);
    EXPECT_EQ(filesIn(dir.file("dotfiles")), (std::vector<std::string>{"hkcu.reg"}));
}

TEST(RegistryHive, RefusesNamesTheFileCannotHold)
{
    TempDir dir;
    RegistryHive hive(dir.file("hkcu.reg"));
    EXPECT_FALSE(hive.createKey(u"A\\\\B"));
    EXPECT_FALSE(hive.createKey(u"A\\"));
    EXPECT_FALSE(hive.createKey(QString(300, u'k')));
    ASSERT_TRUE(hive.createKey(u"A"));
    EXPECT_FALSE(hive.setValue(u"A", u"line\nbreak", RegValue::string("1")));
    EXPECT_TRUE(RegFileFormat::parse(TempDir::read(dir.file("hkcu.reg"))).ok());
}

} // namespace
} // namespace pomira
