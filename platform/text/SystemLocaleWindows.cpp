// The user's locale for times on Windows: the user's default locale, as the system's settings name it.
#include "platform/text/LocaleService.h"

#include <windows.h>

#include <string_view>

namespace pomira {

std::string LocaleService::userTimeLocale()
{
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0)
        return "C";
    // "ja-JP" as a POSIX name: "ja_JP" (locale names are ASCII).
    std::string posix;
    for (const wchar_t c : std::wstring_view(name))
        posix += c == L'-' ? '_' : static_cast<char>(c);
    return posix;
}

} // namespace pomira
