// Which vector instructions a text loop may use: the widest the processor has, or 16-byte blocks only.
#pragma once

namespace pomira {

// Tests ask for Sse2 to run the narrower blocks on a processor that has AVX2 as well.
enum class VectorWidth { Widest, Sse2 };

} // namespace pomira
