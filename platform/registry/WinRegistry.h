// HKEY_CURRENT_USER itself on Windows, through the Win32 registry calls.
#pragma once

#include "platform/registry/RegistryService.h"

namespace pomira {

// Values keep the type they are given (the settings are all REG_SZ); strings cross as UTF-16.
// Each change reaches the registry at once, which keeps it safe against other running copies:
// a batch only counts its nesting and commits nothing of its own.
class WinRegistry : public RegistryService {
public:
    // The one object for the running program.
    static WinRegistry& currentUser();

    bool keyExists(QStringView path) override;
    bool createKey(QStringView path) override;
    std::optional<RegValue> queryValue(QStringView path, QStringView name) override;
    bool setValue(QStringView path, QStringView name, const RegValue& value) override;
    void beginBatch() override;
    bool commitBatch() override;

    // Largest value read; anything larger counts as a failed read.
    static constexpr unsigned long MaxValueSize = 16 * 1024 * 1024;

private:
    int batchDepth_ = 0;
};

} // namespace pomira
