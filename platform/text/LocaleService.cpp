// Date and time formats of a locale, read from ICU's CLDR data.
#include "platform/text/LocaleService.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace pomira {

namespace {

// One piece of an ICU date pattern: a run of one field letter, or literal text.
struct PatternPiece {
    // A piece made with no values is therefore literal, which splitPattern relies on when it
    // starts a new run.
    QChar field;  // null for literal text
    // The run's length, which picks the form later: "MM" is one piece with count 2. Literal pieces
    // leave it at 0.
    int count = 0;
    QString text; // the literal text, quotes resolved
};

bool isFieldLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Splits a pattern into fields and literal runs; neighbouring literals form one run.
std::vector<PatternPiece> splitPattern(const QString& pattern)
{
    std::vector<PatternPiece> pieces;
    // Starts a piece only when the last one is a field, so quoted and bare characters that touch
    // end up in one run.
    auto literal = [&pieces](QChar c) {
        if (pieces.empty() || !pieces.back().field.isNull())
            pieces.push_back({});
        pieces.back().text += c;
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\'') {
            // Two quotes in a row outside quoted text are one literal quote and open nothing.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                literal(u'\'');
                ++i;
                continue;
            }
            // Letters up to the closing quote are text, not fields. The break leaves i on that
            // quote and the outer loop steps past it; a quote that is never closed takes the rest
            // of the pattern.
            for (++i; i < pattern.size(); ++i) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                        literal(u'\'');
                        ++i;
                        continue;
                    }
                    break;
                }
                literal(pattern[i]);
            }
        } else if (isFieldLetter(c)) {
            // A literal piece has a null field, which no letter equals, so "d" after text starts a
            // new piece.
            if (!pieces.empty() && pieces.back().field == c)
                ++pieces.back().count;
            else
                pieces.push_back({c, 1, {}});
        } else {
            literal(c);
        }
    }
    return pieces;
}

// The first literal that stands between two fields, or an empty string.
QString firstSeparator(const std::vector<PatternPiece>& pieces)
{
    // Starting at 1 and stopping before the last piece leaves out text at either end. The bound is
    // written as i + 1 because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i)
        if (pieces[i].field.isNull() && !pieces[i - 1].field.isNull() && !pieces[i + 1].field.isNull())
            return pieces[i].text;
    return {};
}

// Puts text in the quotes of the picture syntax and doubles the quotes inside it: o'clock becomes
// 'o''clock'.
QString quoted(const QString& text)
{
    QString out = QStringLiteral("'");
    for (const QChar c : text) {
        out += c;
        if (c == u'\'')
            out += c;
    }
    return out + u'\'';
}

// Turns one ICU field into picture letters. An empty result drops the field from the picture,
// though the text around it stays.
QString datePicture(QChar field, int count)
{
    switch (field.unicode()) {
    // Only a count of 2 means a short year; a single "y" in ICU is the full year, so "y" and
    // "yyyy" both give "yyyy".
    case u'y': case u'u': case u'Y': case u'r':
        return count == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
    case u'M': case u'L':
        // Five letters are ICU's narrow name, which the picture letters lack; the cap turns them
        // into the full name.
        return QString(std::min(count, 4), u'M');
    case u'd':
        return count == 1 ? QStringLiteral("d") : QStringLiteral("dd");
    case u'E':
        return count == 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
    // One or two of these letters stand for a weekday number, for which there is no picture
    // letter.
    case u'e': case u'c':
        return count < 3 ? QString() : count == 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
    case u'G':
        return QStringLiteral("gg");
    default:
        return {};
    }
}

// Both sides hold UTF-16, so the units are copied unchanged. The length is passed because ICU's
// buffer need not end in a null.
QString fromIcu(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// Copies `wanted` entries from `first` on, or returns an empty list when ICU has too few; callers
// never get a partial list.
QStringList names(const icu::UnicodeString* list, int32_t count, int32_t first, int32_t wanted)
{
    QStringList out;
    if (list == nullptr || count < first + wanted)
        return out;
    for (int32_t i = first; i < first + wanted; ++i)
        out << fromIcu(list[i]);
    return out;
}

// The cast also yields null for a null format, so a format ICU could not create ends as an empty
// pattern and the caller keeps its defaults.
QString patternOf(icu::DateFormat* format)
{
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format);
    if (simple == nullptr)
        return {};
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return fromIcu(pattern);
}

} // namespace

// With neither mark present, find_first_of gives npos and substr keeps the whole name. A name that
// is empty before its codeset, such as ".UTF-8", is treated like "C".
std::string LocaleService::icuLocaleName(std::string_view posixName)
{
    const std::size_t end = posixName.find_first_of(".@");
    const std::string_view base = posixName.substr(0, end);
    if (base.empty() || base == "C" || base == "POSIX")
        return "en_US_POSIX";
    return std::string(base);
}

// "dd.MM.yy" gives the picture "dd/MM/yy" with "." as separator. "y年M月d日" gives "yyyy'年'M'月'd'日'";
// its separator becomes "年", but no "/" in the picture refers to it.
void LocaleService::applyDatePattern(const QString& icuPattern, LocaleFormats& formats)
{
    const std::vector<PatternPiece> pieces = splitPattern(icuPattern);
    const QString separator = firstSeparator(pieces);
    // One ASCII character that stands between every two fields is the date separator; anything
    // else ("yy. M. d.", "y年M月d日") stays text.
    bool placeholder = separator.size() == 1 && separator[0].unicode() < 0x80;
    // One inner literal that differs is enough to keep them all as text. Literals at the ends are
    // not compared.
    for (std::size_t i = 1; placeholder && i + 1 < pieces.size(); ++i)
        if (pieces[i].field.isNull() && pieces[i].text != separator)
            placeholder = false;
    QString picture;
    for (const PatternPiece& piece : pieces) {
        if (!piece.field.isNull()) {
            const QString letters = datePicture(piece.field, piece.count);
            // Weekday and day share the letter d: an empty quote keeps their runs apart.
            if (!letters.isEmpty() && !picture.isEmpty() && picture.back() == letters.front())
                picture += QStringLiteral("''");
            picture += letters;
            continue;
        }
        QString run;
        // Goes character by character because text at the ends was not compared: in "dd.MM.yy."
        // the last dot becomes "/" too, while other characters there are gathered and quoted.
        for (const QChar c : piece.text) {
            if (placeholder && c == separator[0]) {
                if (!run.isEmpty())
                    picture += quoted(run);
                run.clear();
                picture += u'/';
            } else {
                run += c;
            }
        }
        if (!run.isEmpty())
            picture += quoted(run);
    }
    formats.shortDateFormat = picture;
    formats.dateSeparator = separator.isEmpty() ? QStringLiteral("/") : separator;
}

// "H:mm:ss" gives a 24-hour clock without leading zero; "ah:mm:ss" gives a 12-hour clock with the
// marker in front. Only the first hour field and the first marker field count.
void LocaleService::applyTimePattern(const QString& icuPattern, LocaleFormats& formats)
{
    const std::vector<PatternPiece> pieces = splitPattern(icuPattern);
    std::size_t hour = pieces.size();
    std::size_t marker = pieces.size();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const char16_t f = pieces[i].field.unicode();
        if (hour == pieces.size() && (f == u'h' || f == u'H' || f == u'k' || f == u'K'))
            hour = i;
        if (marker == pieces.size() && (f == u'a' || f == u'b' || f == u'B'))
            marker = i;
    }
    // Reset first, so that a pattern without an hour field leaves these values and nothing from an
    // earlier call.
    formats.hourLeadingZero = false;
    formats.twentyFourHour = false;
    formats.markerBeforeTime = false;
    formats.timeSeparator = QStringLiteral(":");
    if (hour == pieces.size())
        return;
    const char16_t f = pieces[hour].field.unicode();
    formats.twentyFourHour = f == u'H' || f == u'k';
    formats.hourLeadingZero = pieces[hour].count >= 2;
    // Without a marker field, marker is still pieces.size(), which is never below hour, so this
    // becomes false.
    formats.markerBeforeTime = marker < hour;
    // The text after the hour counts only when another field follows it; in "H時" it is a suffix
    // and ":" stays.
    if (hour + 2 < pieces.size() && pieces[hour + 1].field.isNull() && !pieces[hour + 2].field.isNull())
        formats.timeSeparator = pieces[hour + 1].text;
}

LocaleFormats LocaleService::formatsFor(std::string_view posixName)
{
    LocaleFormats formats;
    // Dates are counted in the Gregorian calendar, so its patterns and names are the ones wanted.
    const std::string name = icuLocaleName(posixName) + "@calendar=gregorian";
    const icu::Locale locale(name.c_str());
    if (locale.isBogus())
        return formats;

    std::unique_ptr<icu::DateFormat> date(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    const QString datePattern = patternOf(date.get());
    if (!datePattern.isEmpty())
        applyDatePattern(datePattern, formats);
    std::unique_ptr<icu::DateFormat> time(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    const QString timePattern = patternOf(time.get());
    if (!timePattern.isEmpty())
        applyTimePattern(timePattern, formats);

    UErrorCode status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(locale, status);
    // The patterns applied above are kept; only the names and markers stay at their defaults.
    if (U_FAILURE(status))
        return formats;
    int32_t count = 0;
    const icu::UnicodeString* list = symbols.getAmPmStrings(count);
    // Both markers are replaced or neither, so a locale's marker never stands beside a default
    // one.
    if (const QStringList markers = names(list, count, 0, 2); markers.size() == 2) {
        formats.amMarker = markers[0];
        formats.pmMarker = markers[1];
    }
    using Symbols = icu::DateFormatSymbols;
    list = symbols.getMonths(count, Symbols::FORMAT, Symbols::WIDE);
    formats.monthNames = names(list, count, 0, 12);
    list = symbols.getMonths(count, Symbols::FORMAT, Symbols::ABBREVIATED);
    formats.shortMonthNames = names(list, count, 0, 12);
    // ICU's weekday lists start with an empty entry; Sunday is 1.
    list = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::WIDE);
    formats.dayNames = names(list, count, 1, 7);
    list = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::ABBREVIATED);
    formats.shortDayNames = names(list, count, 1, 7);
    list = symbols.getEras(count);
    // ICU's Gregorian eras are BC at 0 and AD at 1, hence one entry from index 1.
    if (const QStringList eras = names(list, count, 1, 1); !eras.isEmpty())
        formats.eraName = eras[0];
    return formats;
}

} // namespace pomira
