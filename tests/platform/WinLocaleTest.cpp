// The user's locale on Windows: its name from the system's settings, and the Japanese formats it gives.
#include "platform/text/LocaleService.h"

#include <gtest/gtest.h>

namespace pomira {
namespace {

TEST(WinLocale, TheUsersDefaultLocaleGivesTheJapaneseFormats)
{
    // The tests run as on Japanese Windows (wine under LANG=ja_JP.UTF-8: the user locale ja-JP),
    // whatever LANG or LC_TIME the environment carries.
    EXPECT_EQ(LocaleService::userTimeLocale(), "ja_JP");
    qputenv("LC_TIME", "de_DE.UTF-8");
    EXPECT_EQ(LocaleService::userTimeLocale(), "ja_JP");
    qunsetenv("LC_TIME");
    const LocaleFormats formats = LocaleService::formatsFor(LocaleService::userTimeLocale());
    const LocaleFormats japanese = LocaleService::formatsFor("ja_JP.UTF-8");
    EXPECT_EQ(formats.shortDateFormat, japanese.shortDateFormat);
    EXPECT_EQ(formats.dayNames, japanese.dayNames);
    EXPECT_EQ(formats.dateSeparator, japanese.dateSeparator);
}

} // namespace
} // namespace pomira
