// The current user's registry as the program sees it: keys by path, typed values, and failure as false.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pomira {

// RegistryService data types, numbered as the registry numbers them.
namespace RegType {
constexpr std::uint32_t None = 0;
constexpr std::uint32_t Sz = 1;
constexpr std::uint32_t ExpandSz = 2;
constexpr std::uint32_t Binary = 3;
constexpr std::uint32_t Dword = 4;
constexpr std::uint32_t DwordBigEndian = 5;
constexpr std::uint32_t Link = 6;
constexpr std::uint32_t MultiSz = 7;
constexpr std::uint32_t Qword = 11;
} // namespace RegType

// A value's type and raw data; string types hold UTF-8 text with its terminating zero byte.
struct RegValue {
    std::uint32_t type = RegType::Sz;
    QByteArray data;

    static RegValue string(const QString& text, std::uint32_t type = RegType::Sz);
    static RegValue dword(std::uint32_t number);
    static RegValue qword(std::uint64_t number);

    bool operator==(const RegValue&) const = default;
};

// Key paths are relative to HKEY_CURRENT_USER, components separated by "\"; the empty path is the
// root itself. Names compare without regard to case.
class RegistryService {
public:
    // The current user's registry on this system (the hive file of FileRegistry on Linux,
    // HKEY_CURRENT_USER itself through WinRegistry on Windows), chosen by the build and made on
    // first use.
    static RegistryService& currentUser();

    virtual ~RegistryService() = default;
    virtual bool keyExists(QStringView path) = 0;
    // Creates the key and every missing parent; false when the store cannot be written.
    virtual bool createKey(QStringView path) = 0;
    virtual std::optional<RegValue> queryValue(QStringView path, QStringView name) = 0;
    // False when the key does not exist or the store refuses the write.
    virtual bool setValue(QStringView path, QStringView name, const RegValue& value) = 0;
    // Between the two, the changes made (and what reads see of them) form one change of the store,
    // stored by commitBatch; false when it could not store them. Batches may nest.
    virtual void beginBatch() = 0;
    virtual bool commitBatch() = 0;
    // The files of the store that could not be read and were renamed out of the way since the last
    // call (their new names), each told once; a store that keeps no files has none.
    virtual std::vector<std::string> takeKeptAside() { return {}; }
};

} // namespace pomira
