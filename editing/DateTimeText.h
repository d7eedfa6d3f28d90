// The text that "date and time" inserts: the short date and, unless it is midnight, the long time.
#pragma once

#include "platform/text/LocaleFormats.h"

#include <QDateTime>
#include <QString>

#include <string>

namespace pomira {

class CodePage;

class DateTimeText {
public:
    // The long time format built from the locale's flags: h or hh (H or HH on a 24-hour clock),
    // then ":mm:ss", with "tt" (the AM/PM marker) and one blank behind or in front on a 12-hour clock.
    static QString longTimeFormat(const LocaleFormats& formats);

    // `picture` (the letters of LocaleFormats::shortDateFormat plus h hh H HH m mm s ss t tt,
    // ":" for the time separator) applied to `when`. A separator that is not one byte in the
    // code page gives way to "/" or ":".
    static std::string format(const QString& picture, const QDateTime& when, const LocaleFormats& formats,
                              const CodePage& codePage);

    // The short date, then one blank and the long time unless the time of day is 0:00:00
    // (milliseconds do not count).
    static std::string dateAndTime(const QDateTime& when, const LocaleFormats& formats, const CodePage& codePage);
};

} // namespace pomira
