// Formatting of the local date and time with the locale's pictures.
#include "editing/DateTimeText.h"

#include "platform/text/CodePage.h"

#include <algorithm>

namespace pomira {

namespace {

// Expands a date or time picture run by run: the repeated letter picks the field, and the length
// of the run picks its width or its short or long form. dateAndTime expands the locale's date
// picture, then the one longTimeFormat builds, and joins the results. Text is gathered as Unicode
// and converted to code page bytes at the end of format. Numbers are padded with zeros to the
// wanted width but never cut.
QString number(int value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
}

// Falls back to the number when the locale's list is too short or the index is negative, as month
// 0 of an invalid date makes it.
QString nameOr(const QStringList& names, int index, int value, int digits)
{
    return index >= 0 && index < names.size() ? names[index] : number(value, digits);
}

// Accepts a separator only if it takes exactly one byte in the code page; an empty or longer one
// gives way to the fallback.
QString separator(const QString& wanted, QChar fallback, const CodePage& codePage)
{
    return codePage.fromUnicode(wanted).size() == 1 ? wanted : QString(fallback);
}

} // namespace

QString DateTimeText::longTimeFormat(const LocaleFormats& formats)
{
    // Repeats the letter once or twice. A 12-hour clock without leading zero and with the marker
    // behind gives "h:mm:ss tt".
    const QString hour(formats.hourLeadingZero ? 2 : 1, formats.twentyFourHour ? u'H' : u'h');
    QString picture = hour + QStringLiteral(":mm:ss");
    if (!formats.twentyFourHour)
        picture = formats.markerBeforeTime ? QStringLiteral("tt ") + picture : picture + QStringLiteral(" tt");
    return picture;
}

std::string DateTimeText::format(const QString& picture, const QDateTime& when, const LocaleFormats& formats,
                                 const CodePage& codePage)
{
    const QDate date = when.date();
    const QTime time = when.time();
    const QString dateSeparator = separator(formats.dateSeparator, u'/', codePage);
    const QString timeSeparator = separator(formats.timeSeparator, u':', codePage);
    const QString& marker = time.hour() < 12 ? formats.amMarker : formats.pmMarker;
    // Qt counts Monday as 1 and Sunday as 7, so the remainder turns Sunday into 0 and keeps the
    // other days.
    const int weekday = date.dayOfWeek() % 7; // Sunday first
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;

    QString out;
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture[i];
        // Quoted text is copied as it stands, so its letters aren't taken for fields. A doubled
        // quote inside stands for one quote: 'o''clock' gives o'clock. Without a closing quote,
        // the rest of the picture is literal.
        if (c == u'\'') {
            for (++i; i < picture.size(); ++i) {
                if (picture[i] == u'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                        out += u'\'';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += picture[i];
            }
            // The index is already past the closing quote, so the run code below must not advance
            // it again.
            continue;
        }
        qsizetype n = 1;
        while (i + n < picture.size() && picture[i + n] == c)
            ++n;
        const int count = static_cast<int>(n);
        switch (c.unicode()) {
        case u'd':
            if (count <= 2)
                out += number(date.day(), count);
            else
                out += nameOr(count == 3 ? formats.shortDayNames : formats.dayNames, weekday, date.day(), 2);
            break;
        case u'M':
            if (count <= 2)
                out += number(date.month(), count);
            else
                out += nameOr(count == 3 ? formats.shortMonthNames : formats.monthNames, date.month() - 1,
                              date.month(), 2);
            break;
        case u'y':
            // For 2005, "y" gives 5, "yy" gives 05, and three or more letters give 2005.
            out += count <= 2 ? number(date.year() % 100, count) : number(date.year(), 4);
            break;
        case u'g':
            out += formats.eraName;
            break;
        case u'h':
            // Longer runs count as two letters, so "hhh" gives no third digit.
            out += number(hour12, std::min(count, 2));
            break;
        case u'H':
            out += number(time.hour(), std::min(count, 2));
            break;
        case u'm':
            out += number(time.minute(), std::min(count, 2));
            break;
        case u's':
            out += number(time.second(), std::min(count, 2));
            break;
        case u't':
            out += count == 1 ? marker.left(1) : marker;
            break;
        case u'/':
            out += QString(dateSeparator).repeated(count);
            break;
        case u':':
            out += QString(timeSeparator).repeated(count);
            break;
        default:
            // The whole run is consumed at once, so a character without a meaning must be repeated
            // to keep, say, two spaces.
            out += QString(c).repeated(count);
            break;
        }
        i += n;
    }
    return codePage.fromUnicode(out);
}

std::string DateTimeText::dateAndTime(const QDateTime& when, const LocaleFormats& formats, const CodePage& codePage)
{
    std::string text = format(formats.shortDateFormat, when, formats, codePage);
    const QTime time = when.time();
    // A time of exactly midnight is left out, giving the date alone. Milliseconds don't count, so
    // half a second past midnight is left out too.
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += ' ' + format(longTimeFormat(formats), when, formats, codePage);
    return text;
}

} // namespace pomira
