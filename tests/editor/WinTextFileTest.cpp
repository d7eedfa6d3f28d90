// Text files on Windows: names of any characters through the wide-character calls, saves through
// a flushed temporary put in place, files with several names written in place, and files that
// another program changed, holds or write-protects.
#include "editor/file/DocumentFile.h"
#include "editor/file/FileError.h"
#include "editor/text/TextDocument.h"
#include "platform/files/FilePath.h"
#include "platform/files/FileStatus.h"
#include "platform/files/WideName.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>

namespace pomira {
namespace {

using test::TempDir;

// The tests save and load through DocumentFile in a temporary folder of their own, and use Win32
// calls to set up what a save must cope with: attributes, a second hard link, a handle that shares
// nothing, a later write time. Most then compare the raw bytes on disk and the exact list of names
// in the folder, so a leftover temporary fails them too. The last one runs the save in a helper
// process that is killed partway.
const CodePage& cp932()
{
    static const CodePage codePage(CodePage::Kind::Cp932);
    return codePage;
}

// Sorted by the bytes of the names, so that a whole list can be compared whatever order the folder
// gives. An expected list must be in that order too: "使用中.txt" (first byte E4) before "読み取り専用.txt"
// (E8).
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names = FilePath::entries(folder);
    std::sort(names.begin(), names.end());
    return names;
}

// A failed call returns INVALID_FILE_ATTRIBUTES, which has every bit set, so test a bit only where
// the file is known to exist.
DWORD attributesOf(const std::string& path) { return ::GetFileAttributesW(WideName::of(path).c_str()); }

// The text has bytes that a decoding on the way could lose: 0x5C, the ASCII backslash, is the
// second byte of two characters, and the last three bytes form no character.
TEST(WinTextFile, JapaneseNamesOfAnyKindAreSavedAndReadBackByteForByte)
{
    TempDir dir;
    // Kana, kanji, half-width kana, and characters no ANSI code page has (𠮷, ①, 🗾).
    const std::string text = std::string("\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x81\x83\x82\r\n", 14) + // 日本語のメモ
                             "\xB6\xC0\xB6\xC5\r\n" +                                                  // ｶﾀｶﾅ
                             "\x81\x5C\x95\x5C\r\n" + "\x85\x40\xFF";                                   // ―表, no characters
    for (const char* name : {"縦書きのメモ.txt", "𠮷野家①の献立🗾.txt", "ﾊﾝｶｸ ｶﾅ.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        TextDocument doc(cp932());
        doc.setText(text);
        DocumentFile(doc).save(path);
        EXPECT_EQ(TempDir::read(path), text);
        // A second, empty document, so that the text compared can only have come from the file.
        TextDocument again(cp932());
        DocumentFile(again).load(path);
        EXPECT_EQ(again.text(), text);
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{name}) << "no temporary left behind";
        // The next name must find the folder empty, as the list above expects a single file.
        FilePath::remove(path);
    }
}

TEST(WinTextFile, SavingReplacesTheFileAndKeepsItsAttributes)
{
    TempDir dir;
    const std::string path = dir.write("memo.txt", "old text\r\n");
    ASSERT_TRUE(::SetFileAttributesW(WideName::of(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    // Taken before the save, because the path alone cannot tell a replaced file from a rewritten
    // one.
    const FileStatus before = FileStatus::ofPath(path);
    TextDocument doc(cp932());
    doc.setText("new\r\n");
    DocumentFile(doc).save(path);
    EXPECT_EQ(TempDir::read(path), "new\r\n");
    EXPECT_TRUE(attributesOf(path) & FILE_ATTRIBUTE_HIDDEN);
    // A new file took the old one's place, as a rename does.
    EXPECT_FALSE(FileStatus::ofPath(path).sameFile(before));
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"memo.txt"});
}

// Putting a new file at one name would leave the other name on the old content. So the save goes
// through the second name and the first is read back: same file, still two links. The new text is
// shorter than the old, so an old tail left behind would show as well.
TEST(WinTextFile, FileWithSeveralNamesIsSavedInPlace)
{
    TempDir dir;
    const std::string first = dir.write("最初.txt", "old text that is longer\r\n");
    const std::string second = dir.file("二番目.txt");
    ASSERT_TRUE(::CreateHardLinkW(WideName::of(second).c_str(), WideName::of(first).c_str(), nullptr));
    const FileStatus before = FileStatus::ofPath(first);
    ASSERT_EQ(before.links, 2u);
    TextDocument doc(cp932());
    doc.setText("new");
    DocumentFile(doc).save(second);
    EXPECT_EQ(TempDir::read(first), "new");
    EXPECT_EQ(TempDir::read(second), "new");
    const FileStatus after = FileStatus::ofPath(first);
    EXPECT_TRUE(after.sameFile(before));
    EXPECT_EQ(after.links, 2u);
}

TEST(WinTextFile, ReadOnlyAndHeldFilesAreRefusedAndStayAsTheyWere)
{
    TempDir dir;
    TextDocument doc(cp932());
    doc.setText("new");
    const std::string readOnly = dir.write("読み取り専用.txt", "old");
    ASSERT_TRUE(::SetFileAttributesW(WideName::of(readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(FileStatus::ofPath(readOnly).readOnly);
    EXPECT_THROW(DocumentFile(doc).save(readOnly), FileError);
    EXPECT_EQ(TempDir::read(readOnly), "old");

    // Another program holds the file open and lets nobody else in.
    const std::string held = dir.write("使用中.txt", "old");
    // Share mode 0 makes any further open for reading or writing fail until this handle is closed,
    // even within this process.
    const HANDLE other = ::CreateFileW(WideName::of(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // A try block instead of EXPECT_THROW, because the kind of the error is checked too.
    try {
        DocumentFile(doc).load(held);
        ADD_FAILURE() << "loaded a file another program holds";
    } catch (const FileError& e) {
        EXPECT_EQ(e.kind(), FileError::Kind::Open);
    }
    EXPECT_THROW(DocumentFile(doc).save(held), FileError);
    ::CloseHandle(other);
    // Read only after the handle is closed, since it would shut out this read as well.
    EXPECT_EQ(TempDir::read(held), "old");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"使用中.txt", "読み取り専用.txt"}));
}

TEST(WinTextFile, AChangeByAnotherProgramIsNoticedAndTheSaveForgetsIt)
{
    TempDir dir;
    const std::string path = dir.write("共有.txt", "one\r\n");
    TextDocument doc(cp932());
    // One DocumentFile serves the load, the checks and the save, since changedOnDisk judges by
    // what came before.
    DocumentFile file(doc);
    file.load(path);
    EXPECT_FALSE(file.changedOnDisk(path));
    // Rewritten with the same length, as fast as Windows' clock allows.
    std::ofstream(TempDir::nativePath(path), std::ios::binary | std::ios::trunc) << "two\r\n";
    FILETIME later{};
    ::GetSystemTimeAsFileTime(&later);
    // FILETIME counts units of 100 ns in two 32-bit halves. Adding through the 64-bit member
    // carries into the high half: a low half of 0xFFFFFFFF becomes 9999999 and the high half grows
    // by one.
    ULARGE_INTEGER t;
    t.LowPart = later.dwLowDateTime;
    t.HighPart = later.dwHighDateTime;
    t.QuadPart += 10000000; // a second later
    later.dwLowDateTime = t.LowPart;
    later.dwHighDateTime = t.HighPart;
    const HANDLE h = ::CreateFileW(WideName::of(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(::SetFileTime(h, nullptr, nullptr, &later));
    ::CloseHandle(h);
    EXPECT_TRUE(file.changedOnDisk(path));
    // After its own save the new state on disk is the known one, so it must not be reported as a
    // foreign change.
    file.save(path);
    EXPECT_FALSE(file.changedOnDisk(path));
}

TEST(WinTextFile, KilledInTheMiddleOfASaveTheFileIsOneWholeVersion)
{
    TempDir dir;
    const std::string oldText(300000, 'o');
    const std::string newText(200000, 'n');
    const std::string source = dir.write("source.txt", newText);
    // The helper writes at most 1024 bytes at a time, so 200000 bytes take at least 196 writes.
    // Steps up to 150 therefore come before the last of the data is written, and 210 lies beyond
    // those 196.
    for (int step : {1, 2, 5, 50, 150, 210}) {
        SCOPED_TRACE(step);
        // Each round starts from the old text again, as the round before may have left the new
        // one.
        const std::string target = dir.write("target.txt", oldText);
        QProcess helper;
        helper.start(QStringLiteral(POMIRA_FILE_HELPER), {QStringLiteral("save-killed"), QString::fromStdString(target),
                                                           QString::fromStdString(source), QString::number(step)});
        ASSERT_TRUE(helper.waitForFinished(60000));
        const std::string now = TempDir::read(target);
        // The versions differ in letter and length, so a cut or mixed file equals neither.
        // Comparing inside EXPECT_TRUE keeps a failure from printing hundreds of thousands of
        // letters.
        EXPECT_TRUE(now == oldText || now == newText) << now.size() << " bytes";
        TextDocument doc(cp932());
        DocumentFile(doc).load(target); // opening clears what the killed save left beside it
        EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"source.txt", "target.txt"}));
    }
}

} // namespace
} // namespace pomira
