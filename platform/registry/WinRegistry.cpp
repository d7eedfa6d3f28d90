// The current user's registry through RegOpenKeyExW, RegCreateKeyExW, RegQueryValueExW and RegSetValueExW.
#include "platform/registry/WinRegistry.h"

#include <windows.h>

#include <string>

namespace pomira {

// Carries registry requests to the Win32 calls under HKEY_CURRENT_USER. Each call that takes a
// path opens its own handle, or uses the predefined root for the empty path, and keeps no key open
// after it returns. String types are converted both ways, UTF-16 in the registry and
// zero-terminated UTF-8 in RegValue; other types pass as raw bytes. Batches change nothing but a
// depth counter, as each write has already gone out.
RegistryService& RegistryService::currentUser() { return WinRegistry::currentUser(); }

namespace {

std::wstring wide(QStringView text) { return text.toString().toStdWString(); }

bool isString(std::uint32_t type)
{
    return type == RegType::Sz || type == RegType::ExpandSz || type == RegType::MultiSz || type == RegType::Link;
}

// The key at `path` under HKEY_CURRENT_USER, closed when it goes.
class OpenKey {
public:
    OpenKey(QStringView path, REGSAM access)
    {
        if (path.isEmpty())
            key_ = HKEY_CURRENT_USER;
        else if (::RegOpenKeyExW(HKEY_CURRENT_USER, wide(path).c_str(), 0, access, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~OpenKey()
    {
        // The predefined root was not opened here, so it is not closed either.
        if (key_ != nullptr && key_ != HKEY_CURRENT_USER)
            ::RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    explicit operator bool() const { return key_ != nullptr; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

} // namespace

WinRegistry& WinRegistry::currentUser()
{
    static WinRegistry registry;
    return registry;
}

bool WinRegistry::keyExists(QStringView path) { return static_cast<bool>(OpenKey(path, KEY_READ)); }

bool WinRegistry::createKey(QStringView path)
{
    if (path.isEmpty())
        return true;
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

// Gives nullopt alike for a key that cannot be opened, a missing value and one above MaxValueSize,
// so callers cannot tell these apart.
std::optional<RegValue> WinRegistry::queryValue(QStringView path, QStringView name)
{
    const OpenKey key(path, KEY_QUERY_VALUE);
    if (!key)
        return std::nullopt;
    const std::wstring valueName = wide(name);
    // The value may change between the size query and the read: ask again when it grew.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = REG_NONE;
        DWORD size = 0;
        if (::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
            size > MaxValueSize)
            return std::nullopt;
        QByteArray raw(static_cast<qsizetype>(size), '\0');
        const LONG read = ::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(raw.data()), &size);
        // After the fourth such answer the loop ends and the read counts as failed.
        if (read == ERROR_MORE_DATA)
            continue;
        if (read != ERROR_SUCCESS)
            return std::nullopt;
        // The value may have shrunk since the size query; size now holds the bytes actually read.
        raw.truncate(static_cast<qsizetype>(size));
        if (!isString(type))
            return RegValue{type, raw};
        // UTF-16 in the registry, UTF-8 with its zero bytes here; a string stored without its
        // terminating zero reads as if it had one.
        QString text(reinterpret_cast<const QChar*>(raw.constData()), raw.size() / 2);
        // "A" stored as 41 00, without a terminator, comes back as the UTF-8 bytes 41 00; a
        // terminator already stored is kept, not doubled.
        if (text.isEmpty() || text.back() != QChar(u'\0'))
            text.append(QChar(u'\0'));
        return RegValue{type, text.toUtf8()};
    }
    return std::nullopt;
}

// OpenKey does not create, so createKey has to come first for a new path.
bool WinRegistry::setValue(QStringView path, QStringView name, const RegValue& value)
{
    const OpenKey key(path, KEY_SET_VALUE);
    if (!key)
        return false;
    QByteArray data = value.data;
    if (isString(value.type)) {
        QString text = QString::fromUtf8(value.data);
        // RegSetValueExW expects the size of string data to include the terminating zero, so it is
        // added before the size is taken: "A" goes out as 41 00 00 00.
        if (text.isEmpty() || text.back() != QChar(u'\0'))
            text.append(QChar(u'\0'));
        data = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    return ::RegSetValueExW(key.get(), wide(name).c_str(), 0, value.type, reinterpret_cast<const BYTE*>(data.constData()),
                            static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
}

void WinRegistry::beginBatch() { ++batchDepth_; }

bool WinRegistry::commitBatch()
{
    // An unmatched commit leaves the depth at zero instead of driving it negative.
    if (batchDepth_ > 0)
        --batchDepth_;
    return true;
}

} // namespace pomira
