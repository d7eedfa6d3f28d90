// Japanese-like benchmark text: the one generator behind the suite's data files and the benchmarks.
#pragma once

#include "platform/text/CodePage.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pomira::bench {

// `bytes` bytes of lines averaging under 100 bytes in UTF-8, each holding 猫 exactly once (so a
// Replace All of 猫 has as many hits as lines), ending with 終端, found nowhere else. An empty
// line break gives one single line. The same seed always gives the same text.
std::string japaneseText(std::int64_t bytes, const CodePage& codePage, std::string_view lineBreak);

} // namespace pomira::bench
