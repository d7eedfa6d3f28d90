// File names on Windows: the UTF-8 of the wide-character names, with the separators Qt writes.
#include "platform/desktop/FileSystemName.h"

#include <QDir>

namespace pomira {

// Windows knows every name in UTF-16; the file calls (platform/files) turn these bytes back into
// it, so that a name of any characters, not only those of the ANSI code page, can be opened and
// saved. Inside the program the separator is "/" as on Linux.
std::string fileSystemPath(const QString& path)
{
    const QByteArray bytes = QDir::fromNativeSeparators(path).toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace pomira
