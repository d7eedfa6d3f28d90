// The locale's date and time settings in the form the date-and-time text is built from.
#pragma once

#include <QString>
#include <QStringList>

namespace pomira {

// Defaults are those that stand when the locale tells nothing.
struct LocaleFormats {
    // Picture letters: d dd (day), ddd dddd (weekday name), M MM (month), MMM MMMM (month name),
    // y yy (year in the century), yyyy (full year), g gg (era); "/" stands for the date separator;
    // text in single quotes is copied, with '' inside standing for one quote (so '' alone is
    // empty text, which keeps two runs of one letter apart); every other character is copied.
    QString shortDateFormat = QStringLiteral("M/d/yy");
    QString dateSeparator = QStringLiteral("/");
    QString timeSeparator = QStringLiteral(":");
    bool hourLeadingZero = false;   // "hh" rather than "h"
    bool twentyFourHour = false;    // else a 12-hour clock with the AM/PM marker
    bool markerBeforeTime = false;  // the marker and one blank in front of the time, else behind it
    QString amMarker = QStringLiteral("AM");
    QString pmMarker = QStringLiteral("PM");
    QStringList monthNames;         // 12 each, January first; empty: numbers stand
    QStringList shortMonthNames;
    QStringList dayNames;           // 7 each, Sunday first
    QStringList shortDayNames;
    QString eraName;                // the era of the Gregorian calendar's present years
};

} // namespace pomira
