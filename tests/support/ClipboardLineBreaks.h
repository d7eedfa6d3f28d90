// Text as the system's other programs read it from the clipboard: with LF on Linux, CR LF on Windows.
#pragma once

#include <QString>

namespace pomira::test {

// `lfText`, whose line breaks are LF, with the line breaks other programs get on this system.
inline QString onClipboard(QString lfText)
{
#ifdef _WIN32
    return lfText.replace(u'\n', QStringLiteral("\r\n"));
#else
    return lfText;
#endif
}

} // namespace pomira::test
