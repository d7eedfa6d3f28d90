// Building registry values.
#include "platform/registry/RegistryService.h"

namespace pomira {

// Turns text and integers into the raw bytes a RegValue carries: zero-terminated UTF-8, or
// integers lowest byte first.
RegValue RegValue::string(const QString& text, std::uint32_t type)
{
    QByteArray data = text.toUtf8();
    data.append('\0');
    return {type, data};
}

RegValue RegValue::dword(std::uint32_t number)
{
    QByteArray data(4, '\0');
    // Shifting makes the order independent of the host: 1000 (0x3E8) gives E8 03 00 00.
    for (int i = 0; i < 4; ++i)
        data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return {RegType::Dword, data};
}

RegValue RegValue::qword(std::uint64_t number)
{
    QByteArray data(8, '\0');
    for (int i = 0; i < 8; ++i)
        data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return {RegType::Qword, data};
}

} // namespace pomira
