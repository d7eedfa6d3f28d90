// The code page that the user's POSIX locale names.
#include "platform/text/CodePage.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>

namespace pomira {

// Asks the C library for the codeset of the environment's locale, which also sets the locale of
// the whole process. Only when setlocale refuses that locale are the variables read here, and the
// first non-empty one decides.
CodePage::Kind CodePage::kindFromLocale()
{
    if (std::setlocale(LC_ALL, "") != nullptr)
        return kindFromCodesetName(nl_langinfo(CODESET));
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(var);
        if (value == nullptr || *value == '\0')
            continue;
        std::string_view v(value);
        const auto dot = v.find('.');
        if (dot == std::string_view::npos)
            return Kind::Utf8;
        // "ja_JP.eucJP@x" is cut to "eucJP"; without an "@", find gives npos and the rest is kept
        // whole.
        v.remove_prefix(dot + 1);
        return kindFromCodesetName(v.substr(0, v.find('@')));
    }
    return Kind::Utf8;
}

} // namespace pomira
