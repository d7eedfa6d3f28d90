// A settings hive file full of garbage: the main window starts as on a first run and keeps the file aside.
#include "tests/support/MainWindowFixture.h"

#include "platform/registry/FileRegistry.h"

#include <filesystem>
#include <random>
#include <string>

namespace pomira::test {
namespace {

// The standard fixes the output of mt19937 for a given seed, so a case gets the same bytes on each
// run. Only the low byte of each number is kept.
std::string randomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

// `what` also becomes the end of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct Garbage {
    const char* what;
    std::string bytes;
};

class HiveGarbage : public ::testing::TestWithParam<Garbage> {};

// Checks one damaged file through a whole life: start, greeting, painting, close, the copy kept
// aside, and a second start on what the close wrote.
TEST_P(HiveGarbage, StartsAsAFirstRunAndKeepsTheFileAside)
{
    TempDir dir;
    const std::string path = dir.file("hkcu.reg");
    dir.write("hkcu.reg", GetParam().bytes);
    FileRegistry hive(path);
    {
        // The window lives in a block of its own, so it is closed and destroyed before the folder
        // is examined. The hive object is declared outside because the window uses it through a
        // pointer.
        MainWindowFixture f;
        MainWindowServices services = f.services();
        services.registry = &hive;
        f.build(std::move(services));
        EXPECT_FALSE(f.application.isTerminated());
        EXPECT_FALSE(f.messages.shown.empty()) << "the first-run greeting";
        EXPECT_TRUE(f.paints());
        EXPECT_TRUE(f.form->close());
    }
    // Exactly one copy must be kept: none would mean the user's bytes are gone, two that the fresh
    // hive was taken for broken as well.
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("hkcu.reg.broken-", 0) == 0) {
            ++kept;
            // Compared inside EXPECT_TRUE, so a mismatch does not print the contents, which exceed
            // a mebibyte in the largest case.
            EXPECT_TRUE(TempDir::read(entry.path().string()) == GetParam().bytes);
        }
    EXPECT_EQ(kept, 1);
    // What the close wrote is a hive that the next start reads without complaint.
    FileRegistry again(path);
    // No box at all may appear now: neither the greeting, since the first run is recorded, nor a
    // notice about a broken file.
    MainWindowFixture g;
    MainWindowServices services = g.services();
    services.registry = &again;
    g.build(std::move(services));
    EXPECT_TRUE(g.messages.shown.empty());
}

// NulBytes and Utf16 pass explicit lengths because a plain literal would end at its first NUL.
// OneHugeLine opens a key name of 1 << 20 characters and never closes the bracket.
INSTANTIATE_TEST_SUITE_P(BadInput, HiveGarbage,
                         ::testing::Values(Garbage{"Random", randomBytes(4096, 1)},
                                           Garbage{"NulBytes", std::string(100, '\0')},
                                           Garbage{"HeaderThenRandom", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvix\\Pomira\\Settings]\n" + randomBytes(300, 2)},
                                           Garbage{"Utf16", std::string("\xff\xfeR\0E\0G\0", 8)},
                                           Garbage{"OneHugeLine", "REGEDIT4\n\n[" + std::string(1 << 20, 'k')}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace pomira::test
