// The run-time library's Format for the two conversions the program uses.
#include "platform/text/Format.h"

#include "platform/Exception.h"

#include <vector>

namespace pomira {

// Walks the pattern once, copying plain characters and giving each %s or %d the next argument in
// order. The argument's type in the variant must match the letter, and a mismatch, an unknown
// letter or too few arguments throws. A percent sign at the very end has no letter after it and is
// copied as it is; arguments left over are ignored.
QString formatMessage(QStringView pattern, std::initializer_list<FormatArg> args)
{
    const std::vector<FormatArg> list(args);
    size_t next = 0;
    QString out;
    out.reserve(pattern.size() + 16);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != u'%' || i + 1 == pattern.size()) {
            out += c;
            continue;
        }
        const QChar conversion = pattern[++i];
        if (conversion == u'%') {
            out += u'%';
            continue;
        }
        // "%%" was dealt with above and uses up no argument: "%d%%" with 5 gives "5%".
        if (next >= list.size())
            throw Exception(QStringLiteral("Format '%1' に引数が足りません").arg(pattern.toString()));
        const FormatArg& arg = list[next++];
        if (conversion == u's' && std::holds_alternative<QString>(arg))
            out += std::get<QString>(arg);
        else if (conversion == u'd' && std::holds_alternative<std::int64_t>(arg))
            out += QString::number(std::get<std::int64_t>(arg));
        else
            throw Exception(QStringLiteral("Format '%1' の引数が不正です").arg(pattern.toString()));
    }
    return out;
}

} // namespace pomira
