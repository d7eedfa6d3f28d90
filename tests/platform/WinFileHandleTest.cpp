// Open files on Windows: offsets past 2 GiB through the system's 64-bit calls, Japanese names, and
// whose a file is by its owner in the security descriptor.
#include "platform/files/FileHandle.h"
#include "platform/files/FilePath.h"
#include "platform/files/FileStamp.h"
#include "platform/files/FileStatus.h"
#include "platform/files/WideName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <cstdint>
#include <string>

namespace pomira {
namespace {

using test::TempDir;

HANDLE handleOf(const FileHandle& file) { return reinterpret_cast<HANDLE>(::_get_osfhandle(file.get())); }

TEST(WinFileHandle, OffsetsPastTwoGibibytesReachTheirBytes)
{
    TempDir dir;
    const std::string path = dir.file("大きな下書き.txt");
    const FileHandle file = FileHandle::createNew(path, 0666);
    ASSERT_TRUE(file.isOpen());
    // Sparse, so that the length takes no room on NTFS; the host's file system under wine is sparse anyway.
    DWORD unused = 0;
    ::DeviceIoControl(handleOf(file), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);

    const std::int64_t beyond = (std::int64_t(1) << 31) + 4096 + 7; // past any 32-bit signed offset
    ASSERT_TRUE(file.resize(beyond));
    EXPECT_EQ(FileStatus::of(file).size, beyond);
    EXPECT_EQ(FileStatus::ofPath(path).size, beyond);
    EXPECT_EQ(FileStamp::ofOpen(file.get()).size, beyond);

    const std::string tail = "末尾"; // 6 bytes of UTF-8
    ASSERT_TRUE(file.seek(beyond));
    ASSERT_TRUE(file.writeAll(tail));
    EXPECT_EQ(FileStatus::of(file).size, beyond + 6);

    // A read at an offset leaves the offset where the writes left it.
    char around[9] = {};
    ASSERT_EQ(FileHandle::readSomeAt(file.get(), around, sizeof around, beyond - 3), 9);
    EXPECT_EQ(std::string(around, 9), std::string(3, '\0') + tail);
    ASSERT_TRUE(file.writeAll("!"));
    char back[7] = {};
    ASSERT_TRUE(file.readAt(back, sizeof back, beyond));
    EXPECT_EQ(std::string(back, 7), tail + "!");
    // Nothing past the end: the count read, then the end.
    EXPECT_EQ(FileHandle::readSomeAt(file.get(), around, sizeof around, beyond + 4), 3);
    EXPECT_EQ(FileHandle::readSomeAt(file.get(), around, sizeof around, beyond + 7), 0);
    EXPECT_FALSE(file.readAt(back, sizeof back, beyond + 1));

    ASSERT_TRUE(file.seek(beyond + 2));
    char next[5] = {};
    ASSERT_EQ(file.read(next, sizeof next), 5);
    EXPECT_EQ(std::string(next, 5), tail.substr(2) + "!");

    ASSERT_TRUE(file.resize(10));
    EXPECT_EQ(FileStatus::of(file).size, 10);
}

TEST(WinFileHandle, JapaneseNamesAreOpenedRenamedAndRemovedWhole)
{
    TempDir dir;
    // Kanji, a surrogate pair, half-width kana, and a kanji whose CP932 bytes end in a backslash.
    const std::string first = dir.file("縦書き𠮷ﾒﾓ表.txt");
    const std::string second = dir.file("二番目の①ソ.txt");
    {
        const FileHandle made = FileHandle::createNew(first, 0666);
        ASSERT_TRUE(made.isOpen());
        ASSERT_TRUE(made.writeAll("text"));
        EXPECT_FALSE(FileHandle::createNew(first, 0666).isOpen()) << "it exists";
    }
    EXPECT_EQ(FilePath::entries(dir.path()), std::vector<std::string>{"縦書き𠮷ﾒﾓ表.txt"});
    ASSERT_TRUE(FilePath::rename(first, second));
    EXPECT_FALSE(FileStatus::ofPath(first).exists());
    {
        const FileHandle reading = FileHandle::openForReading(second);
        ASSERT_TRUE(reading.isOpen());
        EXPECT_EQ(reading.readAll(100), std::optional<std::string>("text"));
        EXPECT_TRUE(FilePath::remove(second)) << "shared for deletion while open";
    }
    // The name goes with the last handle at the latest.
    EXPECT_TRUE(FilePath::entries(dir.path()).empty());
}

// The security identifier `text` ("S-1-5-18"), freed with LocalFree.
PSID sidOf(const wchar_t* text)
{
    PSID sid = nullptr;
    return ::ConvertStringSidToSidW(text, &sid) ? sid : nullptr;
}

// Gives the file to `owner`; false when the system does not let this process do it, or says it
// did and keeps the old owner all the same (wine stores no owners).
bool giveTo(const std::string& path, PSID owner)
{
    std::wstring name = WideName::of(path);
    if (::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr,
                                nullptr) != ERROR_SUCCESS)
        return false;
    PSID now = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &now, nullptr, nullptr,
                                nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    const bool given = now != nullptr && ::EqualSid(now, owner);
    ::LocalFree(descriptor);
    return given;
}

TEST(WinFileHandle, AFileIsTheUsersOwnByItsOwner)
{
    TempDir dir;
    const std::string own = dir.write("自分の.txt", "mine");
    EXPECT_TRUE(FileHandle::openForReading(own).isOwnedByUser());
    EXPECT_FALSE(FileHandle().isOwnedByUser());

    // Another account's file: the system's own (LocalSystem), a service's (LocalService).
    for (const wchar_t* other : {L"S-1-5-18", L"S-1-5-19"}) {
        const std::string path = dir.write("他人の.txt", "theirs");
        const PSID sid = sidOf(other);
        ASSERT_NE(sid, nullptr);
        const bool given = giveTo(path, sid);
        ::LocalFree(sid);
        if (!given)
            GTEST_SKIP() << "files cannot be given to another account here (without SeRestorePrivilege, or under wine)";
        EXPECT_FALSE(FileHandle::openForReading(path).isOwnedByUser());
        FilePath::remove(path);
    }
}

} // namespace
} // namespace pomira
