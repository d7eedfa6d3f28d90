// Helpers of the text file tests: the errors' texts, the file helper run as another user, small disks.
#pragma once

#include "editor/file/FileError.h"
#include "platform/files/WriteHooks.h"
#include "platform/text/CodePage.h"
#include "tests/support/TempDir.h"
#include "tests/support/WithoutRootRights.h"

#include <QString>

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace pomira::filetest {

inline const CodePage& utf8()
{
    static const CodePage codePage(CodePage::Kind::Utf8);
    return codePage;
}

inline std::string openMessage(const std::string& path) { return "cannot open " + path; }
inline std::string createMessage(const std::string& path) { return "cannot create " + path; }
inline std::string writeMessage(const std::string& path) { return "cannot write " + path; }

// What the FileError that f raises says, or "" when it raises none.
template <typename F>
std::string messageOf(F f)
{
    try {
        f();
    } catch (const FileError& e) {
        return e.what();
    }
    return "";
}

inline std::vector<std::string> filesIn(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the file helper, as the unprivileged user "nobody" when the tests run as root (root
// ignores permission bits); returns what it printed.
inline std::string runHelper(const std::vector<std::string>& args, int* status = nullptr)
{
    std::vector<std::string> argv{POMIRA_FILE_HELPER};
    argv.insert(argv.end(), args.begin(), args.end());
    const test::ProgramRun run = test::runWithoutRootRights(argv, false);
    if (status)
        *status = run.status;
    return QString::fromUtf8(run.printed).normalized(QString::NormalizationForm_KC).toStdString();
}

// A folder that the helper's user may use.
// Sets an environment variable while it lives; the helper programs inherit it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A folder that the helper's user may use, and a cache folder of its own (where the records of
// in-place saves go when their file's folder takes no new files).
struct SharedDir {
    test::TempDir dir;
    test::TempDir cacheHome;
    ScopedEnvironment cache{"XDG_CACHE_HOME", cacheHome.path()};
    SharedDir()
    {
        ::chmod(dir.path().c_str(), 0777);
        ::chmod(cacheHome.path().c_str(), 0777);
    }
    // The cache folder that saves use meanwhile.
    std::string cacheFolder() const { return cacheHome.file("pomira"); }
    std::string write(const std::string& name, std::string_view bytes, mode_t mode = 0666) const
    {
        const std::string p = dir.write(name, bytes);
        ::chmod(p.c_str(), mode);
        return p;
    }
};

// Writes to a disk that fills up after `room` bytes.
inline WriteHooks diskOf(size_t room)
{
    return {[written = size_t(0), room](int fd, const void* data, size_t size) mutable -> ssize_t {
        if (written >= room) {
            errno = ENOSPC;
            return -1;
        }
        const size_t n = std::min(size, room - written);
        written += n;
        return ::write(fd, data, n);
    }};
}

// A small tmpfs mounted in a scratch folder for one test; only root may mount one.
class SmallDisk {
public:
    SmallDisk(const std::string& where, const char* size) : path_(where)
    {
        if (::geteuid() != 0) {
            reason_ = "mounting a tmpfs needs root";
            return;
        }
        const std::string options = std::string("size=") + size;
        if (::mkdir(path_.c_str(), 0755) != 0 || ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        ::chmod(path_.c_str(), 0777);
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
    bool mounted_ = false;
};

inline std::string linesOf(size_t size, char c)
{
    std::string text(size, c);
    for (size_t i = 98; i + 1 < size; i += 100) {
        text[i] = '\r';
        text[i + 1] = '\n';
    }
    return text;
}

} // namespace pomira::filetest
