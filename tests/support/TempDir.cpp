// Temporary folders for tests.
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace pomira::test {

std::filesystem::path TempDir::nativePath(const std::string& name)
{
#ifdef _WIN32
    // The u8string tells path that the bytes are UTF-8; a plain std::string would be read in the
    // system's narrow encoding, which garbles names outside it.
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
    return name;
#endif
}

TempDir::TempDir()
{
#ifdef _WIN32
    // No mkdtemp: a random name that create_directory makes only when it is new.
    std::random_device random;
    // path_ stays empty until a folder was really made: create_directory gives false for a folder
    // that exists, and the loop then draws another number, up to 100 times.
    for (int attempt = 0; path_.empty(); ++attempt) {
        if (attempt == 100)
            throw std::runtime_error("no temporary folder");
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("pomira-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate))
            path_ = candidate.generic_string();
    }
#else
    // mkdtemp writes the chosen letters over the six X in place, so it needs a string of its own
    // to change.
    std::string templ = (std::filesystem::temp_directory_path() / "pomira-test-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
#endif
}

TempDir::~TempDir()
{
    // Errors go into ec instead of being thrown out of a destructor. The loop changes a
    // subfolder's permissions before increment enters it, so one left unreadable can still be
    // walked.
    std::error_code ec;
    // Give back write permission that a test may have taken away, then remove everything.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // The walk above does not visit the folder itself.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string TempDir::write(std::string_view name, std::string_view bytes) const
{
    const std::string p = file(name);
    std::ofstream out(nativePath(p), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string TempDir::read(const std::string& path)
{
    std::ifstream in(nativePath(path), std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives an empty string, just as an empty file does.
    s << in.rdbuf();
    return s.str();
}

} // namespace pomira::test
