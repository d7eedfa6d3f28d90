// One registry key in memory: its name, its values and its subkeys, found without regard to case.
#pragma once

#include "platform/registry/RegistryService.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pomira {

class RegistryKey {
public:
    explicit RegistryKey(QString name = QStringLiteral("HKEY_CURRENT_USER")) : name_(std::move(name)) {}
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    RegistryKey(RegistryKey&&) = default;
    RegistryKey& operator=(RegistryKey&&) = default;

    const QString& name() const { return name_; }

    // The registry's own limits; they also bound the recursion over the tree.
    static constexpr qsizetype MaxKeyNameLength = 255;
    static constexpr qsizetype MaxValueNameLength = 16383;
    static constexpr qsizetype MaxDepth = 512;

    // Components of a path; nullopt when a component is empty or holds a control character.
    static std::optional<QStringList> splitPath(QStringView path);
    // A name that can be stored: no control characters (value names may be empty).
    static bool isStorableName(QStringView name);

    const RegistryKey* find(QStringView path) const;
    RegistryKey* find(QStringView path);
    // Finds or creates the key and its parents; nullptr for a path that cannot be stored.
    RegistryKey* create(QStringView path);

    RegistryKey* subkey(QStringView name) const;
    RegistryKey& createSubkey(const QString& name);
    const std::vector<std::unique_ptr<RegistryKey>>& subkeys() const { return subkeys_; }

    const RegValue* value(QStringView name) const;
    void setValue(const QString& name, RegValue value);
    bool removeValue(QStringView name);
    const std::vector<std::pair<QString, RegValue>>& values() const { return values_; }

    std::unique_ptr<RegistryKey> clone() const;
    // Same names (case included), values in the same order and the same subkeys.
    bool sameAs(const RegistryKey& other) const;

private:
    static QString fold(QStringView name) { return name.toString().toCaseFolded(); }

    QString name_;
    std::vector<std::pair<QString, RegValue>> values_;
    QHash<QString, size_t> valueIndex_;
    std::vector<std::unique_ptr<RegistryKey>> subkeys_;
    QHash<QString, size_t> subkeyIndex_;
};

} // namespace pomira
