// Registry for tests: an in-memory tree with failures and changes that a test can arrange.
#pragma once

#include "platform/Registry.h"
#include "platform/RegistryKey.h"

#include <QString>

#include <functional>

namespace pomira {

class FakeRegistry : public Registry {
public:
    bool keyExists(QStringView path) override;
    bool createKey(QStringView path) override;
    std::optional<RegValue> queryValue(QStringView path, QStringView name) override;
    bool setValue(QStringView path, QStringView name, const RegValue& value) override;

    // Sets a value, creating its key, without going through the failure switches.
    void put(QStringView path, const QString& name, const RegValue& value);
    const RegValue* find(QStringView path, QStringView name) const;

    RegistryKey root;
    // Every createKey fails (an unwritable store).
    bool refuseCreate = false;
    // setValue of this name fails.
    QString refuseValue;
    // Runs after each queryValue, so a test can change the store between two looks.
    std::function<void(FakeRegistry&, QStringView path, QStringView name)> afterQuery;
    int writes = 0;
};

} // namespace pomira
