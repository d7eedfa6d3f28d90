// The close on a settings hive file that cannot be written (the Linux store): one error, and the program ends.
#include "tests/support/MainWindowFixture.h"
#include "platform/registry/FileRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/support/WithoutRootRights.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace pomira::test {
namespace {

// The settings of a hive file that cannot be written, found in the configuration folder as the
// program finds it: the same one error, and the program ends. The file is left as it was.
struct UnwritableHive {
    const char* name;
    // Prepares the folder (the configuration home) and says whether the case can be made here.
    bool (*arrange)(const std::string& home);
};

const UnwritableHive unwritableHives[] = {
    {"SelfLinkingFile",
     [](const std::string& home) {
         std::filesystem::create_directory(home + "/pomira");
         std::filesystem::create_symlink("hkcu.reg", home + "/pomira/hkcu.reg");
         return true;
     }},
    {"FolderIsAFile",
     [](const std::string& home) {
         std::ofstream(home + "/pomira") << "not a folder";
         return true;
     }},
    {"ReadOnlyFolder",
     [](const std::string& home) {
         std::filesystem::create_directory(home + "/pomira");
         std::filesystem::permissions(home + "/pomira", std::filesystem::perms(0555));
         return ::geteuid() != 0; // the superuser writes into any folder
     }},
};

class UnwritableHiveClose : public MainWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(UnwritableHiveClose, IsReportedOnceAndTheProgramEnds)
{
    // As nobody when the tests run as root, who writes into a read-only folder.
    withoutRootRights([this] {
        const UnwritableHive& hiveCase = unwritableHives[GetParam()];
        TempDir home;
        ASSERT_TRUE(hiveCase.arrange(home.path()));
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        const std::string keep = saved != nullptr ? saved : "";
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home.path()));
        FileRegistry hive(FileRegistry::defaultPath());
        if (saved != nullptr)
            qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(keep));
        else
            qunsetenv("XDG_CONFIG_HOME");
        ASSERT_EQ(hive.filePath(), home.file("pomira/hkcu.reg"));
        const auto before = [&] {
            std::vector<std::string> names;
            std::error_code ec;
            for (auto it = std::filesystem::recursive_directory_iterator(home.path(), ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
                if (it->path().filename() != "hkcu.reg.lock")
                    names.push_back(it->path().string());
            std::sort(names.begin(), names.end());
            return names;
        };
        const std::vector<std::string> files = before();

        MainWindow& f = create();
        f.show();
        // Start-up step 5 on that hive.
        f.settings().open(&hive);
        f.close();

        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("ｷｰ Settings の作成に失敗しました."));
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
        EXPECT_FALSE(f.isVisible());
        EXPECT_TRUE(application.isTerminated());
        EXPECT_EQ(before(), files);
        if (std::string(hiveCase.name) == "SelfLinkingFile") {
            EXPECT_EQ(std::filesystem::read_symlink(home.file("pomira/hkcu.reg")), "hkcu.reg");
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableHiveClose, ::testing::Range(0, int(std::size(unwritableHives))),
                         [](const auto& info) { return std::string(unwritableHives[info.param].name); });

} // namespace
} // namespace pomira::test
