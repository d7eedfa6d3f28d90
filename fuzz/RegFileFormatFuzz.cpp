// Fuzz target for the hive file's parser: any bytes either fail cleanly or read back exactly.
#include "platform/registry/RegFileFormat.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    using pomira::RegFileFormat;
    const auto parsed = RegFileFormat::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.ok())
        return 0;
    // What parses is written back; that text parses to the same tree and is written identically.
    const std::string text = RegFileFormat::serialize(*parsed.root);
    const auto again = RegFileFormat::parse(text);
    if (!again.ok() || !again.root->sameAs(*parsed.root) || RegFileFormat::serialize(*again.root) != text)
        std::abort();
    return 0;
}
