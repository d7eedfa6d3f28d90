// The user's locale for times as the POSIX environment names it.
#include "platform/text/LocaleService.h"

#include <cstdlib>

namespace pomira {

std::string LocaleService::userTimeLocale()
{
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "C";
}

} // namespace pomira
