// Files a user may hand the main window that are not plain text files, and text files with
// unusual bytes: each is refused with a clear message or shown and saved back byte for byte.
#include "tests/support/MainWindowFixture.h"
#include "tests/support/WithoutRootRights.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

namespace pomira::test {
namespace {

// ftruncate stretches the empty file to `size` without writing data, so a file past the limit
// costs next to no time or disk space; it reads as zero bytes.
std::string sparseFile(const TempDir& dir, off_t size)
{
    const std::string path = dir.file("sparse.txt");
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return path;
}

struct Refused {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits. The
    // test body also compares it with "Unreadable".
    const char* what;
    // Makes the thing in `dir` and gives its name.
    std::function<std::string(const TempDir& dir)> make;
};

// /dev/zero never ends and /dev/null ends at once, so neither waiting for the end nor finding no
// bytes may pass for a text file. The size row is one byte over 1 GiB: (1 << 30) + 1 = 1073741825.
const Refused kRefused[] = {
    {"Directory", [](const TempDir& dir) { return dir.path(); }},
    {"Fifo",
     [](const TempDir& dir) {
         const std::string path = dir.file("fifo");
         // Nothing opens the other end, so a plain blocking open for reading would hang the test
         // here instead of failing it.
         EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
         return path;
     }},
    {"CharacterDeviceWithoutEnd", [](const TempDir&) { return std::string("/dev/zero"); }},
    {"CharacterDevice", [](const TempDir&) { return std::string("/dev/null"); }},
    {"LargerThanTheTextLimit", [](const TempDir& dir) { return sparseFile(dir, (off_t(1) << 30) + 1); }},
    {"Missing", [](const TempDir& dir) { return dir.file("missing.txt"); }},
    {"DanglingLink",
     [](const TempDir& dir) {
         const std::string path = dir.file("dangling");
         // The target is never made: the link itself exists, but following it finds no file.
         EXPECT_EQ(::symlink(dir.file("nowhere").c_str(), path.c_str()), 0);
         return path;
     }},
    {"LinkLoop",
     [](const TempDir& dir) {
         // Each link points at the other, so resolving either one ends in an error from the
         // system, not in a file.
         const std::string a = dir.file("loop-a"), b = dir.file("loop-b");
         EXPECT_EQ(::symlink(b.c_str(), a.c_str()), 0);
         EXPECT_EQ(::symlink(a.c_str(), b.c_str()), 0);
         return a;
     }},
    {"NameLongerThanPathMax", [](const TempDir& dir) { return dir.path() + "/" + std::string(PATH_MAX + 100, 'a'); }},
    {"ComponentLongerThanNameMax", [](const TempDir& dir) { return dir.file(std::string(NAME_MAX + 1, 'b') + ".txt"); }},
    {"Unreadable",
     [](const TempDir& dir) {
         if (::geteuid() == 0)
             return std::string(); // root reads it anyway
         // The text goes in before the mode drops to 0, because afterwards the owner could not
         // open the file for writing either.
         const std::string path = dir.write("secret.txt", "secret");
         ::chmod(path.c_str(), 0);
         return path;
     }},
};

class RefusedFile : public ::testing::TestWithParam<std::tuple<Refused, Route>> {};

TEST_P(RefusedFile, IsReportedAndNothingChanges)
{
    const auto& [c, route] = GetParam();
    // The checks sit in a lambda so that they can run directly or through withoutRootRights. The
    // captures are spelled out because C++17 does not let a lambda capture structured bindings by
    // name.
    const auto check = [&c = c, route = route] {
        // Made inside the lambda, so the folder and its files are created under the same rights
        // the checks run with.
        TempDir dir;
        const std::string path = c.make(dir);

        MainWindowFixture f;
        // The text already has CR LF breaks, so loading does not alter it and it can be compared
        // as written.
        const std::string before = dir.write("before.txt", "kept\r\ntext");
        // Open and Drop start with a named document, which a refused file must leave alone. The
        // command-line route has no earlier document, so there the untitled one is expected.
        if (route != Route::CommandLine)
            f.create({before});
        f.open(route, path);

        // An ASSERT, because the next line reads the first box and must not run on an empty list.
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].text, MainWindowFixture::cannotOpen(path));
        if (route == Route::CommandLine) {
            EXPECT_EQ(f.form->fileName(), "無題");
            EXPECT_EQ(f.text(), "");
            EXPECT_EQ(f.form->windowTitle(), u"無題 - ﾎﾟﾐﾗ");
        } else {
            EXPECT_EQ(f.form->fileName(), before);
            EXPECT_EQ(f.text(), "kept\r\ntext");
            EXPECT_EQ(f.form->windowTitle(), QString::fromStdString(before) + QStringLiteral(" - ﾎﾟﾐﾗ"));
            EXPECT_FALSE(f.form->editor()->isModified());
        }
        EXPECT_TRUE(f.paints());
    };
    // The string_view makes this compare characters; two const char pointers would compare
    // addresses. Only this row depends on permission bits, which root bypasses.
    if (std::string_view(c.what) == "Unreadable")
        withoutRootRights(check);
    else
        check();
}

// Combine pairs each row with each route: 11 rows and 3 routes give 33 tests.
INSTANTIATE_TEST_SUITE_P(BadInput, RefusedFile,
                         ::testing::Combine(::testing::ValuesIn(kRefused),
                                            ::testing::Values(Route::Open, Route::CommandLine, Route::Drop)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).what) + "_" + routeName(std::get<1>(info.param));
                         });

struct Kept {
    const char* what;
    CodePage::Kind codePage;
    // A std::string, so that rows with NUL bytes can pass an explicit length; a bare literal would
    // end at the first NUL.
    std::string onDisk;
    // This is also what the file must hold after a save, so rows with a lone CR or LF come back
    // with CR LF.
    std::string shown; // the document's text, with CR LF line breaks
};

// In MixedLineBreaks, LF CR counts as two breaks and CR CR LF as two, so the four breaks after "e"
// become four CR LF. In Cp932BrokenPairs a lead byte before CR or LF must not swallow the break.
// "ELF" is a separate literal because E would otherwise be read as a further hex digit of \x7f.
const Kept kKept[] = {
    {"NulAndOtherControls", CodePage::Kind::Utf8, std::string("a\0b\x01\x1a\x1b\x7f\0\r\n\0", 11),
     std::string("a\0b\x01\x1a\x1b\x7f\0\r\n\0", 11)},
    {"BinaryBytes", CodePage::Kind::Utf8, std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe\x80\n\x90", 15),
     std::string("\x7f" "ELF\x02\x01\x01\0\0\0\xff\xfe\x80\r\n\x90", 16)},
    {"InvalidUtf8", CodePage::Kind::Utf8, "\xc0\x80 \xed\xa0\x80 \xf4\x90\x80\x80 \xe3\x81 \xff\xfe \xe3\x81\x82\xe3",
     "\xc0\x80 \xed\xa0\x80 \xf4\x90\x80\x80 \xe3\x81 \xff\xfe \xe3\x81\x82\xe3"},
    {"Cp932TextInUtf8", CodePage::Kind::Utf8, "\x8f\x63\x8f\x91\x82\xab\r\n\x95\x5c\x8e\xa6\xb6\xc0\x81",
     "\x8f\x63\x8f\x91\x82\xab\r\n\x95\x5c\x8e\xa6\xb6\xc0\x81"},
    {"Utf8TextInCp932", CodePage::Kind::Cp932, "縦書き\n𠮷野家 é\n\xef\xbb\xbf\xe3\x81",
     "縦書き\r\n𠮷野家 é\r\n\xef\xbb\xbf\xe3\x81"},
    {"Cp932BrokenPairs", CodePage::Kind::Cp932, "\x81\n\x82\xa0\x82\r\x81\x7f\xfd\xa0\x80\xfc", "\x81\r\n\x82\xa0\x82\r\n\x81\x7f\xfd\xa0\x80\xfc"},
    {"MixedLineBreaks", CodePage::Kind::Utf8, "a\rb\nc\r\nd\n\re\r\r\n\n\r", "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\n\r\n\r\n"},
    {"ByteOrderMark", CodePage::Kind::Utf8, "\xef\xbb\xbf本文", "\xef\xbb\xbf本文"},
    {"Empty", CodePage::Kind::Utf8, "", ""},
    {"OnlyLineBreaks", CodePage::Kind::Utf8, "\n\n\r", "\r\n\r\n\r\n"},
};

class KeptFile : public ::testing::TestWithParam<std::tuple<Kept, Route>> {};

TEST_P(KeptFile, IsShownAndSavedBackByteForByte)
{
    const auto& [c, route] = GetParam();
    TempDir dir;
    const std::string path = dir.write("file.txt", c.onDisk);
    MainWindowFixture f;
    // Set before the file is opened, so that loading already happens under the row's code page.
    f.codePage = std::make_unique<CodePage>(c.codePage);
    f.open(route, path);
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(f.form->fileName(), path);
    EXPECT_EQ(f.text(), c.shown);
    EXPECT_FALSE(f.form->editor()->isModified());
    EXPECT_TRUE(f.paints());

    // Walking through every character and back, as the caret keys do, stays on the text.
    TextDocument& doc = f.form->editor()->document();
    TextPos steps = 0;
    // The loop ends only if nextCharStart moves forward each time; a step that stood still would
    // hang here. An empty document takes no steps.
    for (TextPos p = 0; p < doc.length(); p = doc.nextCharStart(p))
        ++steps;
    EXPECT_LE(steps, doc.length());

    // The document is unmodified at this point, yet the save must still write: "\n\n\r" on disk
    // has to become three CR LF.
    f.form->findChild<QAction*>("saveAction")->trigger();
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(TempDir::read(path), c.shown);
    // A second round changes nothing more.
    f.open(Route::CommandLine, path);
    f.form->findChild<QAction*>("saveAction")->trigger();
    EXPECT_EQ(TempDir::read(path), c.shown);
}

INSTANTIATE_TEST_SUITE_P(BadInput, KeptFile,
                         ::testing::Combine(::testing::ValuesIn(kKept),
                                            ::testing::Values(Route::Open, Route::CommandLine, Route::Drop)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).what) + "_" + routeName(std::get<1>(info.param));
                         });

TEST(BadInput, FilesThatTellNoSizeShowAllTheyHold)
{
    // The kernel's own files say they are empty; what they hold is read to its end.
    for (const Route route : {Route::CommandLine, Route::Open, Route::Drop}) {
        MainWindowFixture f;
        f.open(route, "/proc/self/status");
        EXPECT_TRUE(f.messages.shown.empty()) << routeName(route);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test.
        EXPECT_EQ(f.text().rfind("Name:\t", 0), 0u) << routeName(route);
        // The leading break shows that LF was converted, and it keeps the "PPid:" line from
        // matching.
        EXPECT_NE(f.text().find("\r\nPid:\t"), std::string::npos) << routeName(route);
    }
}

TEST(BadInput, AFileWithoutASizeLargerThanTheFirstReadIsReadToItsEnd)
{
    // A process's memory map runs to hundreds of kilobytes: the buffer must grow while reading.
    MainWindowFixture f;
    f.open(Route::CommandLine, "/proc/self/smaps");
    EXPECT_TRUE(f.messages.shown.empty());
    const std::string text = f.text();
    EXPECT_GT(text.size(), size_t(100) << 10);
    // The final CR LF takes the last two positions, so the search starts before it and finds the
    // previous break. For "a\r\nb\r\n", size 6, it starts at 3 and finds 1; the last line then
    // begins at 1 + 2 = 3.
    const size_t last = text.rfind("\r\n", text.size() - 3);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(text.compare(last + 2, 8, "VmFlags:"), 0) << "the last line is the end of the last mapping";
}

TEST(BadInput, EmptyCommandLineArgumentOpensNothing)
{
    MainWindowFixture f;
    f.create({""});
    EXPECT_TRUE(f.messages.shown.empty());
    EXPECT_EQ(f.form->fileName(), "無題");
    EXPECT_TRUE(f.paints());
}

} // namespace
} // namespace pomira::test
