// File names as the bytes a POSIX file system knows them by.
#include "platform/desktop/FileSystemName.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

namespace pomira {

namespace {

bool exists(const std::string& bytes)
{
    struct stat st{};
    return ::lstat(bytes.c_str(), &st) == 0;
}

// The one entry of `folder` that Qt shows as `shown`, or nothing when none or several do.
std::string findEntry(const std::string& folder, const QString& shown)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return {};
    std::string found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (QFile::decodeName(entry->d_name) == shown) {
            found = entry->d_name;
            ++matches;
        }
    }
    ::closedir(dir);
    return matches == 1 ? found : std::string();
}

} // namespace

std::string fileSystemPath(const QString& path)
{
    const QByteArray plain = QFile::encodeName(path);
    std::string bytes(plain.constData(), static_cast<size_t>(plain.size()));
    if (bytes.empty() || exists(bytes) || !path.contains(QChar(0xFFFD)))
        return bytes;

    const QStringList parts = path.split(u'/');
    std::string resolved;
    bool lookUp = true; // once a component is missing, the rest cannot exist either
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            resolved += '/';
        const QByteArray encoded = QFile::encodeName(parts[i]);
        std::string part(encoded.constData(), static_cast<size_t>(encoded.size()));
        if (lookUp && !parts[i].isEmpty() && !exists(resolved + part)) {
            const std::string folder = i == 0 ? std::string() : resolved.substr(0, resolved.size() - 1);
            const std::string entry = findEntry(i == 1 && folder.empty() ? std::string("/") : folder, parts[i]);
            if (!entry.empty())
                part = entry;
            else
                lookUp = false;
        }
        resolved += part;
    }
    return resolved;
}

} // namespace pomira
