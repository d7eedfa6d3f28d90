// RegistryService values addressed like an INI file: a section is a subkey of the program's key.
#pragma once

#include "platform/registry/RegistryService.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace pomira {

// Every failure is a pomira::Exception with the registry class's own Japanese message.
class SettingsFile {
public:
    // Opens `key` under HKEY_CURRENT_USER, creating it when missing. When that fails nothing is
    // reported and every section resolves directly under HKEY_CURRENT_USER.
    static std::unique_ptr<SettingsFile> create(const QString& key);
    static std::unique_ptr<SettingsFile> create(const QString& key, RegistryService& registry);

    SettingsFile(RegistryService& registry, const QString& key);

    // False when sections resolve under the hive's root (the key is HKEY_CURRENT_USER itself).
    bool hasKey() const { return !key_.isEmpty(); }

    QString readString(const QString& section, const QString& ident, const QString& defaultValue);
    std::int32_t readInteger(const QString& section, const QString& ident, std::int32_t defaultValue);
    bool readBool(const QString& section, const QString& ident, bool defaultValue);

    void writeString(const QString& section, const QString& ident, const QString& value);
    void writeInteger(const QString& section, const QString& ident, std::int32_t value);
    void writeBool(const QString& section, const QString& ident, bool value);
    // Runs `writes` as one change of the store (one locked rewrite of the hive instead of one per
    // value). The values written before a failing one are kept and that failure's error reaches
    // the caller; when the store cannot take the change at the end, that is the error of creating
    // `section`, the first step of the first write.
    void writeBatch(const QString& section, const std::function<void()>& writes);

    // Closes the program's key; the caller then drops the object.
    void release();

    // The whole-text integer conversion: leading spaces, then [+-]digits or $hexdigits, 32 bits.
    static std::optional<std::int32_t> parseInteger(QStringView text);

private:
    QString sectionPath(const QString& section) const;

    RegistryService& registry_;
    QString key_;
};

} // namespace pomira
