// The inserted date and time for real locales, and the conversion of the locales' patterns.
#include "editing/DateTimeText.h"

#include "platform/text/CodePage.h"
#include "platform/text/LocaleService.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/numsys.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <random>

namespace pomira {
namespace {

// Checks the path from a locale name to the inserted bytes: the locale's ICU patterns become
// Windows-style pictures, separators and flags in a LocaleFormats, and DateTimeText turns those
// and a moment into text in a code page. Some tests compare fixed tables of expected results; two
// others let ICU format the same date and demand equal text. The last tests cover the pattern
// conversion and the choice of the locale from the environment by themselves.
QDateTime at(int h, int m, int s, int ms = 0) { return QDateTime(QDate(2003, 3, 5), QTime(h, m, s, ms)); }

TEST(DateTimeText, RealLocales)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    const CodePage cp932(CodePage::Kind::Cp932);
    struct Case {
        const char* locale;
        QDateTime when;
        const char* text;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", at(9, 5, 7), "2003/03/05 9:05:07"},
        {"ja_JP.SJIS", at(0, 0, 0), "2003/03/05"},
        {"ja_JP", at(0, 0, 0, 999), "2003/03/05"},
        {"ja_JP.UTF-8", at(0, 0, 1), "2003/03/05 0:00:01"},
        {"ja_JP.UTF-8", at(23, 59, 59), "2003/03/05 23:59:59"},
        {"en_US.UTF-8", at(0, 0, 0), "3/5/03"},
        {"en_US.UTF-8", at(0, 0, 1), "3/5/03 12:00:01 AM"},
        {"en_US.UTF-8", at(12, 0, 0), "3/5/03 12:00:00 PM"},
        {"en_US.UTF-8", at(13, 5, 7), "3/5/03 1:05:07 PM"},
        {"de_DE.UTF-8", at(9, 5, 7), "05.03.03 09:05:07"},
        {"C", at(9, 5, 7), "3/5/03 9:05:07 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const LocaleFormats formats = LocaleService::formatsFor(c.locale);
        EXPECT_EQ(DateTimeText::dateAndTime(c.when, formats, utf8), c.text);
        // The expected texts are plain ASCII, so both code pages must give the same bytes.
        EXPECT_EQ(DateTimeText::dateAndTime(c.when, formats, cp932), c.text);
    }
}

// The converted picture gives, for every locale that writes Western digits, the very date that the
// locale's own short date format gives.
TEST(DateTimeText, ShortDateAgreesWithEveryLocalesOwnFormat)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    // The moment is in UTC and the ICU formatter is set to GMT below, so the machine's time zone
    // cannot shift the day. With day 25 and month 11, swapped fields would show.
    const QDateTime when(QDate(2003, 11, 25), QTime(9, 5, 7), Qt::UTC);
    int32_t count = 0;
    // The array belongs to ICU and must not be freed; count receives its length.
    const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
    int compared = 0;
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = locales[i].getName();
        // Some locales default to another calendar, whose year would differ from the one the
        // picture gives, so the Gregorian calendar is forced.
        const icu::Locale gregorian((name + "@calendar=gregorian").c_str());
        UErrorCode status = U_ZERO_ERROR;
        // The status is tested before the name is read, because createInstance gives no object
        // when it fails. Locales whose default digits are not Western are skipped.
        const std::unique_ptr<icu::NumberingSystem> digits(icu::NumberingSystem::createInstance(gregorian, status));
        // Hawaiian writes the month in Roman numerals.
        if (U_FAILURE(status) || std::string_view(digits->getName()) != "latn" || name.starts_with("haw"))
            continue;
        std::unique_ptr<icu::DateFormat> own(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, gregorian));
        ASSERT_NE(own, nullptr) << name;
        own->setTimeZone(*icu::TimeZone::getGMT());
        icu::UnicodeString text;
        // ICU takes a moment as milliseconds since 1970, the same count that Qt returns.
        own->format(static_cast<UDate>(when.toMSecsSinceEpoch()), text);
        std::string expected;
        text.toUTF8String(expected);
        // The plain name is passed, without the calendar keyword, as a user's locale would be.
        const LocaleFormats formats = LocaleService::formatsFor(name);
        EXPECT_EQ(DateTimeText::format(formats.shortDateFormat, when, formats, utf8), expected)
            << name << " " << formats.shortDateFormat.toStdString();
        ++compared;
    }
    // Guards against a filter that skips nearly everything and lets the test pass without
    // comparing.
    EXPECT_GT(compared, 500);
}

// Seeded random date patterns: after conversion they format exactly as ICU formats them.
TEST(DateTimeText, RandomDatePatternsFormatAsIcuFormatsThem)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    const QDateTime when(QDate(2003, 11, 25), QTime(9, 5, 7), Qt::UTC);
    const icu::Locale english("en_US@calendar=gregorian");
    const LocaleFormats names = LocaleService::formatsFor("en_US");
    // Fields with the lengths whose meaning the picture letters share.
    const std::vector<std::pair<char16_t, std::vector<int>>> fields = {
        {u'y', {1, 2, 4}}, {u'M', {1, 2, 3, 4}}, {u'd', {1, 2}}, {u'E', {1, 2, 3, 4}}, {u'G', {1, 2, 3}}};
    // Each entry holds an even number of quotes, so a pattern joined from them never ends inside a
    // quotation. They cover a lone quote, quoted letters that would otherwise be fields, and a
    // quote within quoted text.
    const std::vector<QString> literals = {
        QStringLiteral("/"), QStringLiteral("."), QStringLiteral("-"), QStringLiteral(" "), QStringLiteral(", "),
        QStringLiteral("年"), QStringLiteral(":"), QStringLiteral("''"), QStringLiteral("'de'"), QStringLiteral("'o''c'"),
        QStringLiteral("'/'")};
    // The fixed seed gives the same patterns in every run, so a failure can be repeated.
    std::mt19937 random(20031125);
    for (int round = 0; round < 2000; ++round) {
        QString pattern;
        const int pieces = 1 + static_cast<int>(random() % 7);
        for (int i = 0; i < pieces; ++i) {
            if (random() % 2 == 0) {
                // Two quoted pieces side by side can merge: 'de' and '/' read as de'/ because the
                // touching quotes become one literal quote. The expected text comes from ICU, so
                // such joins are tested too.
                pattern += literals[random() % literals.size()];
            } else {
                const auto& [letter, lengths] = fields[random() % fields.size()];
                // Two runs of one letter side by side would read as one longer field.
                if (!pattern.isEmpty() && pattern.back() == QChar(letter))
                    pattern += u' ';
                pattern += QString(lengths[random() % lengths.size()], QChar(letter));
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        // Both sides hold UTF-16, so the units are handed over without conversion, along with
        // their count.
        const icu::UnicodeString icuPattern(reinterpret_cast<const UChar*>(pattern.utf16()), static_cast<int32_t>(pattern.size()));
        icu::SimpleDateFormat own(icuPattern, english, status);
        ASSERT_TRUE(U_SUCCESS(status)) << pattern.toStdString();
        own.setTimeZone(*icu::TimeZone::getGMT());
        icu::UnicodeString text;
        own.format(static_cast<UDate>(when.toMSecsSinceEpoch()), text);
        std::string expected;
        text.toUTF8String(expected);
        // Each round starts from a new copy of the English names, so nothing a former pattern set
        // remains.
        LocaleFormats formats = names;
        LocaleService::applyDatePattern(pattern, formats);
        EXPECT_EQ(DateTimeText::format(formats.shortDateFormat, when, formats, utf8), expected)
            << pattern.toStdString() << " -> " << formats.shortDateFormat.toStdString();
    }
}

TEST(DateTimeText, LongTimeFormatFromTheFlags)
{
    struct Case {
        bool leadingZero, twentyFour, markerFirst;
        const char* picture;
    };
    // The second case has 24 hours and the marker flag both set, and the marker is left out: it
    // belongs only to the 12-hour clock. The leading zero doubles the hour letter.
    const Case cases[] = {
        {false, true, false, "H:mm:ss"},   {true, true, true, "HH:mm:ss"},
        {false, false, false, "h:mm:ss tt"}, {true, false, true, "tt hh:mm:ss"},
    };
    for (const Case& c : cases) {
        LocaleFormats f;
        f.hourLeadingZero = c.leadingZero;
        f.twentyFourHour = c.twentyFour;
        f.markerBeforeTime = c.markerFirst;
        EXPECT_EQ(DateTimeText::longTimeFormat(f), QString::fromLatin1(c.picture));
    }
}

TEST(DateTimeText, SeparatorsAndMarkersInBothCodePages)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    const CodePage cp932(CodePage::Kind::Cp932);
    LocaleFormats f;
    f.shortDateFormat = QStringLiteral("yyyy/MM/dd");
    // Only the flags needed are set; the expected "9.05.07" relies on the defaults of a 12-hour
    // clock and no leading zero.
    f.markerBeforeTime = true;
    f.amMarker = QStringLiteral("午前");
    f.dateSeparator = QStringLiteral("-");
    f.timeSeparator = QStringLiteral(".");
    // The "/" and ":" of the pictures are placeholders, replaced by the separators: yyyy/MM/dd
    // with "-" gives 2003-03-05. The marker is written in the bytes of the code page asked for.
    EXPECT_EQ(DateTimeText::dateAndTime(at(9, 5, 7), f, cp932), "2003-03-05 \x8c\xdf\x91\x4f 9.05.07");
    EXPECT_EQ(DateTimeText::dateAndTime(at(9, 5, 7), f, utf8), "2003-03-05 午前 9.05.07");
    // A separator of more than one byte gives way to "/" and ":".
    f.dateSeparator = QStringLiteral("／");
    f.timeSeparator = QStringLiteral("：");
    // The full-width separators take several bytes in either code page, so both results fall back
    // in the same way.
    EXPECT_EQ(DateTimeText::dateAndTime(at(9, 5, 7), f, cp932), "2003/03/05 \x8c\xdf\x91\x4f 9:05:07");
    EXPECT_EQ(DateTimeText::dateAndTime(at(9, 5, 7), f, utf8), "2003/03/05 午前 9:05:07");
}

TEST(DateTimeText, PictureLetters)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    const LocaleFormats en = LocaleService::formatsFor("en_US");
    struct Case {
        const char* picture;
        const char* text;
    };
    // The length of a run picks the form: d gives 5, dd 05, ddd Wed and dddd Wednesday. Text in
    // quotes is copied and a doubled quote inside it gives one quote. An empty pair between two
    // runs prints nothing but keeps them apart, so dddd''dd gives Wednesday05.
    const Case cases[] = {
        {"d dd ddd dddd", "5 05 Wed Wednesday"},
        {"M MM MMM MMMM", "3 03 Mar March"},
        {"y yy yyyy", "3 03 2003"},
        {"gg yyyy", "AD 2003"},
        {"'d/M' '''quoted''' d", "d/M 'quoted' 5"},
        {"dddd''dd ''''", "Wednesday05 '"},
        {"h hh H HH m mm s ss t tt", "9 09 9 09 5 05 7 07 A AM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateTimeText::format(QString::fromLatin1(c.picture), at(9, 5, 7), en, utf8), c.text) << c.picture;
}

TEST(LocaleService, DatePatternsBecomePictures)
{
    struct Case {
        const char* pattern;
        const char16_t* picture;
        const char16_t* separator;
    };
    // The text between the first two fields becomes the separator. If it is a single one-byte
    // character, its places turn into "/", so dd.MM.yy gives dd/MM/yy with "." kept aside. Longer
    // or multi-byte text such as ". " or 年 stays in the picture as quoted text. A single y becomes
    // yyyy, while yy stays short.
    const Case cases[] = {
        {"y/MM/dd", u"yyyy/MM/dd", u"/"},
        {"M/d/yy", u"M/d/yy", u"/"},
        {"dd.MM.yy", u"dd/MM/yy", u"."},
        {"y-MM-dd", u"yyyy/MM/dd", u"-"},
        {"yy. M. d.", u"yy'. 'M'. 'd'.'", u". "},
        {"d MMM y", u"d/MMM/yyyy", u" "},
        {"EEEE, d MMMM y G", u"dddd', 'd' 'MMMM' 'yyyy' 'gg", u", "},
        {"EEEEdd", u"dddd''dd", u"/"},
        {"d年M年d", u"d'年'M'年'd", u"年"},
        {"y'年'M'月'd'日'", u"yyyy'年'M'月'd'日'", u"年"},
        {"dd/MM/y 'o''clock'", u"dd/MM/yyyy' o''clock'", u"/"},
    };
    for (const Case& c : cases) {
        // A new LocaleFormats for each case, since a pattern with no text between its fields, such
        // as EEEEdd, keeps the default separator "/".
        LocaleFormats f;
        LocaleService::applyDatePattern(QString::fromUtf8(c.pattern), f);
        EXPECT_EQ(f.shortDateFormat, QString::fromUtf16(c.picture)) << c.pattern;
        EXPECT_EQ(f.dateSeparator, QString::fromUtf16(c.separator)) << c.pattern;
    }
}

TEST(LocaleService, TimeFlagsFromTheLocalesPattern)
{
    struct Case {
        const char* pattern;
        bool leadingZero, twentyFour, markerFirst;
        const char* separator;
    };
    // The separator is the text after the hour with its quotes removed, so hh 'h' mm gives " h ".
    // A pattern with no hour, mm:ss, clears all three flags and still yields its separator.
    const Case cases[] = {
        {"H:mm:ss", false, true, false, ":"},
        {"HH:mm:ss", true, true, false, ":"},
        {"h:mm:ss a", false, false, false, ":"},
        {"a h:mm:ss", false, false, true, ":"},
        {"ah:mm:ss", false, false, true, ":"},
        {"HH.mm.ss", true, true, false, "."},
        {"hh 'h' mm", true, false, false, " h "},
        {"mm:ss", false, false, false, ":"},
    };
    for (const Case& c : cases) {
        LocaleFormats f;
        // All flags start as true, so a false result shows that the conversion wrote it and did
        // not just leave it.
        f.hourLeadingZero = f.twentyFourHour = f.markerBeforeTime = true;
        LocaleService::applyTimePattern(QString::fromLatin1(c.pattern), f);
        EXPECT_EQ(f.hourLeadingZero, c.leadingZero) << c.pattern;
        EXPECT_EQ(f.twentyFourHour, c.twentyFour) << c.pattern;
        EXPECT_EQ(f.markerBeforeTime, c.markerFirst) << c.pattern;
        EXPECT_EQ(f.timeSeparator, QString::fromLatin1(c.separator)) << c.pattern;
    }
}

TEST(LocaleService, LocaleNameFromTheEnvironment)
{
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(name);
        // The value is copied because the pointer from getenv may not outlive a change to the
        // environment. An unset variable is kept apart from one with a value, so it can be unset
        // again at the end.
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        qunsetenv(name);
    }
    // From here the variables are set from the weakest to the strongest: LC_TIME overrides LANG,
    // and LC_ALL overrides both.
    EXPECT_EQ(LocaleService::userTimeLocale(), "C");
    qputenv("LANG", "en_US.UTF-8");
    EXPECT_EQ(LocaleService::userTimeLocale(), "en_US.UTF-8");
    qputenv("LC_TIME", "ja_JP.UTF-8");
    EXPECT_EQ(LocaleService::userTimeLocale(), "ja_JP.UTF-8");
    qputenv("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(LocaleService::userTimeLocale(), "de_DE.UTF-8");
    qputenv("LC_ALL", "");
    EXPECT_EQ(LocaleService::userTimeLocale(), "ja_JP.UTF-8");
    // Puts the environment back for the tests that follow in the same process. The checks above
    // are EXPECTs, which do not leave the test when they fail, so this loop is still reached.
    for (const Saved& s : saved) {
        if (s.value)
            qputenv(s.name, QByteArray::fromStdString(*s.value));
        else
            qunsetenv(s.name);
    }

    // The encoding after the dot and the modifier after the at sign are dropped, and C and POSIX
    // map to ICU's own POSIX locale.
    EXPECT_EQ(LocaleService::icuLocaleName("ja_JP.UTF-8"), "ja_JP");
    EXPECT_EQ(LocaleService::icuLocaleName("de_DE@euro"), "de_DE");
    EXPECT_EQ(LocaleService::icuLocaleName("C.UTF-8"), "en_US_POSIX");
    EXPECT_EQ(LocaleService::icuLocaleName("POSIX"), "en_US_POSIX");
    EXPECT_EQ(LocaleService::icuLocaleName(""), "en_US_POSIX");
}

} // namespace
} // namespace pomira
