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

// `bytes` bytes of CP932 in lines of `lineBytes` in which every byte could lead a pair: half of
// each line runs of ＝ (81 81), half two-byte kanji whose both bytes could lead a pair (89 E0,
// E0 9F...), so that only the line's start tells where its characters start. The same seed always
// gives the same text.
std::string leadByteRunsText(std::int64_t bytes, std::string_view lineBreak, std::int64_t lineBytes = 1'000'000);

} // namespace pomira::bench
