// The hive file's text: the REGEDIT4 export syntax in UTF-8, read strictly and written back exactly.
#pragma once

#include "platform/registry/RegistryKey.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>

namespace pomira {

class RegFileFormat {
public:
    struct ParseResult {
        std::unique_ptr<RegistryKey> root; // HKEY_CURRENT_USER; null when the text does not parse
        QString error;                     // why not, for the first line that failed
        int line = 0;
        bool ok() const { return root != nullptr; }
    };

    // Anything this program would not have written (other roots, deletions, unknown escapes, NUL
    // bytes, invalid UTF-8) fails: the caller keeps such a file aside instead of overwriting it.
    static ParseResult parse(std::string_view bytes);
    // Every key in tree order, parents first; the root only when it holds values.
    static std::string serialize(const RegistryKey& root);
};

} // namespace pomira
