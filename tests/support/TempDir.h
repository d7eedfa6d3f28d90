// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace pomira::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(std::string_view name) const;
    // Writes `bytes` to file(name) and returns its path.
    std::string write(std::string_view name, std::string_view bytes) const;
    static std::string read(const std::string& path);
    // A name the program uses (bytes on Linux, UTF-8 on Windows) for std::filesystem.
    static std::filesystem::path nativePath(const std::string& name);

private:
    std::string path_;
};

} // namespace pomira::test
