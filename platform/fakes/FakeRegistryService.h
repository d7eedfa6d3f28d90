// RegistryService for tests: an in-memory tree with failures and changes that a test can arrange.
#pragma once

#include "platform/registry/RegistryService.h"
#include "platform/registry/RegistryKey.h"

#include <QString>

#include <functional>
#include <memory>

namespace pomira {

class FakeRegistryService : public RegistryService {
public:
    bool keyExists(QStringView path) override;
    bool createKey(QStringView path) override;
    std::optional<RegValue> queryValue(QStringView path, QStringView name) override;
    bool setValue(QStringView path, QStringView name, const RegValue& value) override;
    // A batch works on a copy of the tree that commitBatch makes the store's.
    void beginBatch() override;
    bool commitBatch() override;

    // Sets a value, creating its key, without going through the failure switches.
    void put(QStringView path, const QString& name, const RegValue& value);
    // In the store as committed (a batch's changes show only after its commit).
    const RegValue* find(QStringView path, QStringView name) const;

    RegistryKey root;
    // Every createKey fails (an unwritable store).
    bool refuseCreate = false;
    // setValue of this name fails.
    QString refuseValue;
    // Runs after each queryValue, so a test can change the store between two looks.
    std::function<void(FakeRegistryService&, QStringView path, QStringView name)> afterQuery;
    int writes = 0;
    // commitBatch fails and drops the batch's changes (a store that cannot be written at all).
    bool refuseCommit = false;
    // Completed outermost commits, and whether a batch is open now.
    int commits = 0;
    bool inBatch() const { return batch_ != nullptr; }

private:
    RegistryKey& tree() { return batch_ ? *batch_ : root; }

    std::unique_ptr<RegistryKey> batch_;
    int batchDepth_ = 0;
};

} // namespace pomira
