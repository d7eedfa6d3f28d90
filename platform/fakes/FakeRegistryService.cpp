// The in-memory registry of tests.
#include "platform/fakes/FakeRegistryService.h"

namespace pomira {

bool FakeRegistryService::keyExists(QStringView path)
{
    return tree().find(path) != nullptr;
}

bool FakeRegistryService::createKey(QStringView path)
{
    return !refuseCreate && tree().create(path) != nullptr;
}

std::optional<RegValue> FakeRegistryService::queryValue(QStringView path, QStringView name)
{
    std::optional<RegValue> result;
    const RegistryKey* key = tree().find(path);
    if (const RegValue* value = key == nullptr ? nullptr : key->value(name))
        result = *value;
    if (afterQuery)
        afterQuery(*this, path, name);
    return result;
}

bool FakeRegistryService::setValue(QStringView path, QStringView name, const RegValue& value)
{
    RegistryKey* key = tree().find(path);
    if (key == nullptr || (!refuseValue.isEmpty() && name == refuseValue))
        return false;
    key->setValue(name.toString(), value);
    ++writes;
    return true;
}

void FakeRegistryService::beginBatch()
{
    if (batchDepth_++ == 0)
        batch_ = root.clone();
}

bool FakeRegistryService::commitBatch()
{
    if (batchDepth_ == 0)
        return false;
    if (--batchDepth_ > 0)
        return true;
    std::unique_ptr<RegistryKey> changed = std::move(batch_);
    if (refuseCommit)
        return false;
    root = std::move(*changed);
    ++commits;
    return true;
}

void FakeRegistryService::put(QStringView path, const QString& name, const RegValue& value)
{
    tree().create(path)->setValue(name, value);
}

const RegValue* FakeRegistryService::find(QStringView path, QStringView name) const
{
    const RegistryKey* key = root.find(path);
    return key == nullptr ? nullptr : key->value(name);
}

} // namespace pomira
