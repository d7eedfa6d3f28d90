// The line-break count's blocks for processors with AVX2 (this file alone is compiled for AVX2).
#include "editor/text/LineBreakBlocks.h"

#ifdef __AVX2__
namespace pomira {

// Declared where it is called (LineBreakScan.cpp), so that this file includes nothing else.
void countBreakBlocksAvx2(const char* p, std::int64_t n, std::int64_t& i, std::int64_t* counts)
{
    countBreakBlocks<Avx2Lanes>(p, n, i, counts);
}

} // namespace pomira
#endif
