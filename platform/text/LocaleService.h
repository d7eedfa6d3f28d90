// The user's locale for dates and times: its name from the system, its formats from ICU.
#pragma once

#include "platform/text/LocaleFormats.h"

#include <string>
#include <string_view>

namespace pomira {

class LocaleService {
public:
    // The locale that governs times, as a POSIX name ("ja_JP.UTF-8"); each system's own file
    // reads it. POSIX: LC_ALL, else LC_TIME, else LANG, as POSIX orders them; "C" when none is set.
    static std::string userTimeLocale();
    // "ja_JP.UTF-8" -> "ja_JP"; "C" and "POSIX" -> "en_US_POSIX" (codeset and modifier dropped).
    static std::string icuLocaleName(std::string_view posixName);

    // The locale's formats from its CLDR data: the short date pattern turned into picture
    // letters with its separator, and the hour style, time separator and marker position that
    // the locale's own time pattern shows.
    static LocaleFormats formatsFor(std::string_view posixName);

    // The two pattern conversions on their own (ICU pattern syntax in, picture letters out).
    static void applyDatePattern(const QString& icuPattern, LocaleFormats& formats);
    static void applyTimePattern(const QString& icuPattern, LocaleFormats& formats);
};

} // namespace pomira
