// The in-memory registry of tests.
#include "platform/fakes/FakeRegistry.h"

namespace pomira {

bool FakeRegistry::keyExists(QStringView path)
{
    return root.find(path) != nullptr;
}

bool FakeRegistry::createKey(QStringView path)
{
    return !refuseCreate && root.create(path) != nullptr;
}

std::optional<RegValue> FakeRegistry::queryValue(QStringView path, QStringView name)
{
    std::optional<RegValue> result;
    if (const RegValue* value = find(path, name))
        result = *value;
    if (afterQuery)
        afterQuery(*this, path, name);
    return result;
}

bool FakeRegistry::setValue(QStringView path, QStringView name, const RegValue& value)
{
    RegistryKey* key = root.find(path);
    if (key == nullptr || (!refuseValue.isEmpty() && name == refuseValue))
        return false;
    key->setValue(name.toString(), value);
    ++writes;
    return true;
}

void FakeRegistry::put(QStringView path, const QString& name, const RegValue& value)
{
    root.create(path)->setValue(name, value);
}

const RegValue* FakeRegistry::find(QStringView path, QStringView name) const
{
    const RegistryKey* key = root.find(path);
    return key == nullptr ? nullptr : key->value(name);
}

} // namespace pomira
