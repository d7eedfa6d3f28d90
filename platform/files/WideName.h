// File names between this program's UTF-8 and the wide characters of the Windows file calls.
#pragma once

#include <string>

namespace pomira {

class WideName {
public:
    // `utf8` in UTF-16; invalid bytes become U+FFFD.
    static std::wstring of(const std::string& utf8);
    static std::string toUtf8(const wchar_t* wide);
};

} // namespace pomira
