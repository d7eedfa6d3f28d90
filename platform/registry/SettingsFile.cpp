// SettingsFile over the RegistryService interface.
#include "platform/registry/SettingsFile.h"

#include "platform/Exception.h"
#include "platform/text/Format.h"

namespace pomira {

// Reads and writes settings as text values under one program key. Reads and writes turn their
// section into a path with sectionPath and hand it to the registry; integers and booleans go
// through readString and writeString, so numbers are stored as decimal text. key_ is set by the
// constructor, cleared by release, and decides where sections resolve. Missing values give the
// caller's default, while a wrong type or a refused write throws.
std::unique_ptr<SettingsFile> SettingsFile::create(const QString& key)
{
    return create(key, RegistryService::currentUser());
}

std::unique_ptr<SettingsFile> SettingsFile::create(const QString& key, RegistryService& registry)
{
    return std::make_unique<SettingsFile>(registry, key);
}

SettingsFile::SettingsFile(RegistryService& registry, const QString& key) : registry_(registry)
{
    // An empty key is not passed to createKey, and a refused one leaves key_ empty, which is the
    // state that sectionPath and hasKey test.
    if (!key.isEmpty() && registry_.createKey(key))
        key_ = key;
}

QString SettingsFile::sectionPath(const QString& section) const
{
    if (key_.isEmpty())
        return section;
    // Joining an empty section would leave a trailing backslash, that is, an empty last component.
    if (section.isEmpty())
        return key_;
    return key_ + u'\\' + section;
}

QString SettingsFile::readString(const QString& section, const QString& ident, const QString& defaultValue)
{
    const QString path = sectionPath(section);
    if (!registry_.keyExists(path))
        return defaultValue;
    // The size query and the read are two looks at the store, as with the registry itself.
    const std::optional<RegValue> info = registry_.queryValue(path, ident);
    if (!info)
        return defaultValue;
    // Checked before the type, so a value of any type without data reads as empty text. Text from
    // RegValue::string has at least its zero byte.
    if (info->data.isEmpty())
        return QString();
    const std::optional<RegValue> value = registry_.queryValue(path, ident);
    // A value that vanished or grew since the first look counts as a failed read; one that shrank
    // is accepted.
    if (!value || value->data.size() > info->data.size())
        throw Exception(formatMessage(u"'%s' の取得に失敗しました", {ident}));
    if (value->type != RegType::Sz && value->type != RegType::ExpandSz)
        throw Exception(formatMessage(u"'%s' のﾃﾞｰﾀ型が不正です", {ident}));
    const qsizetype zero = value->data.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? value->data : value->data.first(zero));
}

std::optional<std::int32_t> SettingsFile::parseInteger(QStringView text)
{
    QString s = text.toString();
    // Replaced at the very start of the text alone: "0x1F" becomes "$1F" and gives 31, while "
    // 0x1F" keeps its x and is refused.
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X'))
        s.replace(0, 2, u'$');
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    if (i == s.size())
        return std::nullopt;
    if (s[i] == u'$') {
        ++i;
        if (i == s.size())
            return std::nullopt;
        std::uint64_t n = 0;
        for (; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            int d = -1;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            if (d < 0)
                return std::nullopt;
            n = n * 16 + static_cast<std::uint64_t>(d);
            // Tested after each digit, so n stays far below 64-bit overflow. "$FFFFFFFF" passes
            // and comes back as -1.
            if (n > 0xFFFFFFFFu)
                return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
    }
    bool negative = false;
    if (s[i] == u'-' || s[i] == u'+') {
        negative = s[i] == u'-';
        ++i;
    }
    if (i == s.size())
        return std::nullopt;
    std::int64_t n = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c - u'0');
        // One above the positive limit is let through here because -2147483648 needs it; the check
        // after the sign is applied refuses +2147483648.
        if (n > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        n = -n;
    if (n > 2147483647LL)
        return std::nullopt;
    return static_cast<std::int32_t>(n);
}

std::int32_t SettingsFile::readInteger(const QString& section, const QString& ident, std::int32_t defaultValue)
{
    // A missing section or value reads as the empty text, which converts to no number.
    return parseInteger(readString(section, ident, QString())).value_or(defaultValue);
}

bool SettingsFile::readBool(const QString& section, const QString& ident, bool defaultValue)
{
    return readInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void SettingsFile::writeString(const QString& section, const QString& ident, const QString& value)
{
    const QString path = sectionPath(section);
    if (!registry_.createKey(path))
        throw Exception(formatMessage(u"ｷｰ %s の作成に失敗しました", {section}));
    if (!registry_.keyExists(path))
        return;
    if (!registry_.setValue(path, ident, RegValue::string(value)))
        throw Exception(formatMessage(u"'%s' の設定に失敗しました", {ident}));
}

void SettingsFile::writeInteger(const QString& section, const QString& ident, std::int32_t value)
{
    writeString(section, ident, QString::number(value));
}

void SettingsFile::writeBool(const QString& section, const QString& ident, bool value)
{
    writeString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsFile::writeBatch(const QString& section, const std::function<void()>& writes)
{
    registry_.beginBatch();
    try {
        writes();
    } catch (...) {
        // Keeps the nesting balanced and hands the earlier writes to the store; the result is
        // dropped because the caller gets the exception from writes instead.
        registry_.commitBatch();
        throw;
    }
    if (!registry_.commitBatch())
        throw Exception(formatMessage(u"ｷｰ %s の作成に失敗しました", {section}));
}

void SettingsFile::release()
{
    // With key_ empty, sectionPath returns the bare section, so any later call would address keys
    // directly under the root.
    key_.clear();
}

} // namespace pomira
