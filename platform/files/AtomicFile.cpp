// The temporaries of atomic replacements, named and made the same way on every system.
#include "platform/files/AtomicFile.h"

#include <cerrno>

namespace pomira {

FileHandle AtomicFile::createUnique(const std::string& folder, const TemporaryName& name, unsigned mode, std::string& path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + "/" + name.prefix + randomLetters() + name.suffix;
        FileHandle file = FileHandle::createNew(path, mode);
        if (file.isOpen() || errno != EEXIST)
            return file;
    }
    return {};
}

bool AtomicFile::TemporaryName::matches(std::string_view fileName) const
{
    return fileName.size() == prefix.size() + RandomLength + suffix.size() && fileName.substr(0, prefix.size()) == prefix &&
           fileName.substr(fileName.size() - suffix.size()) == suffix;
}

} // namespace pomira
