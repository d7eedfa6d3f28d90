// The code page of the running program on Windows: the system's ANSI code page.
#include "platform/text/CodePage.h"

#include <windows.h>

namespace pomira {

CodePage::Kind CodePage::kindFromLocale()
{
    // 932 on Japanese Windows, 65001 where the system runs in UTF-8; the program knows no other
    // code page and, as on Linux, takes UTF-8 for the rest.
    return ::GetACP() == 932 ? Kind::Cp932 : Kind::Utf8;
}

} // namespace pomira
