// The exact matcher's blocks for processors with AVX2 (this file alone is compiled for AVX2).
#include "editor/text/ExactMatcherBlocks.h"

#ifdef __AVX2__
namespace pomira {

// Declared where it is called (ExactMatcher.cpp), so that this file includes nothing else.
std::size_t findBlocksAvx2(const char* s, std::size_t n, std::size_t i, const char* p, std::size_t m, bool* found)
{
    return findBlocks<Avx2Lanes>(s, n, i, p, m, found);
}

} // namespace pomira
#endif
