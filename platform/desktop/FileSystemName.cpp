// File-system names as the user sees them.
#include "platform/desktop/FileSystemName.h"

#include "platform/text/CodePage.h"

#include <QDir>

namespace pomira {

namespace {

bool isUtf8(std::string_view bytes)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    for (size_t i = 0; i < bytes.size();) {
        const int n = utf8.charLength(bytes.data() + i, bytes.size() - i);
        if (n == 1 && static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

QString fileSystemDisplayName(std::string_view bytes, const CodePage& codePage)
{
    const QString shown = isUtf8(bytes) ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
                                        : codePage.toUnicode(bytes);
    // The system's own separator: "\" on Windows (the names use "/" inside the program).
    return QDir::toNativeSeparators(shown);
}

} // namespace pomira
