// The byte limit of the find and replace boxes.
#include "platform/text/CodePageLimitValidator.h"

#include "platform/text/CodePage.h"

#include <algorithm>

namespace pomira {

namespace {
// Length in UTF-16 units of the character at i (a surrogate pair counts as one character).
qsizetype unitsAt(const QString& s, qsizetype i)
{
    return (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
}

qsizetype bytesOf(const CodePage& codePage, QStringView s) { return static_cast<qsizetype>(codePage.fromUnicode(s).size()); }

// How many UTF-16 units from the start of `s` fit in `budget` bytes, never splitting a character.
qsizetype fittingUnits(const CodePage& codePage, const QString& s, qsizetype budget)
{
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype n = unitsAt(s, i);
        const qsizetype b = bytesOf(codePage, QStringView(s).mid(i, n));
        if (b > budget)
            break;
        budget -= b;
        i += n;
    }
    return i;
}
} // namespace

CodePageLimitValidator::CodePageLimitValidator(const CodePage& codePage, int maxBytes, QObject* parent)
    : QValidator(parent), codePage_(codePage), maxBytes_(maxBytes)
{
}

QString CodePageLimitValidator::fittingPrefix(const CodePage& codePage, const QString& text, int maxBytes)
{
    return text.left(fittingUnits(codePage, text, maxBytes));
}

QValidator::State CodePageLimitValidator::validate(QString& input, int& pos) const
{
    if (bytesOf(codePage_, input) <= maxBytes_)
        return Acceptable;
    pos = static_cast<int>(std::clamp<qsizetype>(pos, 0, input.size()));
    if (pos > 0 && input[pos - 1].isHighSurrogate() && pos < input.size() && input[pos].isLowSurrogate())
        ++pos;
    const QString before = input.left(pos);
    const QString after = input.mid(pos);
    const qsizetype afterBytes = bytesOf(codePage_, after);
    if (afterBytes > maxBytes_) {
        input = fittingPrefix(codePage_, input, maxBytes_);
        pos = static_cast<int>(input.size());
        return Acceptable;
    }
    const qsizetype keep = fittingUnits(codePage_, before, maxBytes_ - afterBytes);
    input = before.left(keep) + after;
    pos = static_cast<int>(keep);
    return Acceptable;
}

} // namespace pomira
