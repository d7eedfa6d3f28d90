// The text a load makes of a file's bytes by the plain rule: CR LF, LF and CR each become CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pomira::test {

inline std::string crlfText(std::string_view raw)
{
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            out += "\r\n";
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else if (raw[i] == '\n') {
            out += "\r\n";
        } else {
            out += raw[i];
        }
    }
    return out;
}

} // namespace pomira::test
