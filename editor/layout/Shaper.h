// Shapes a line's cells into placed glyphs with HarfBuzz, owning the buffers and break iterators its layouts use.
#pragma once

#include "editor/layout/LayoutWork.h"

#include <memory>
#include <vector>

struct hb_buffer_t;
struct UBreakIterator;

namespace pomira {

class FontSet;

// One shaper serves one layout at a time: every owner that lays text out (a layout cache, a print
// job, a thread) keeps its own, so that layouts on different threads share nothing but the font
// set. It also remembers what punctuation glyphs give up, for the font set it last shaped with.
class Shaper {
public:
    Shaper();
    ~Shaper();
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    // The work of the next layout, empty, in the room the last one left (its results are moved out).
    LayoutWork& startWork()
    {
        work_.clear();
        return work_;
    }

    // Grapheme clusters and strict Japanese line-break opportunities; null where ICU has none.
    UBreakIterator* characterBreaks() { return characters_; }
    UBreakIterator* lineBreaks() { return lines_; }

    // The glyphs and advance of every cell, one run of equal face and orientation at a time with
    // the whole line as context; punctuation gives up the halves its trims ask for.
    void shape(LayoutWork& w, const std::shared_ptr<FontSet>& fonts);

private:
    struct Run;
    struct KnownCut {
        int face;
        char32_t ch;
        CellMode mode;
        uint8_t trim;
        Cut cut;
    };

    void shapeRun(LayoutWork& w, const FontSet& fonts, int runStart, int runEnd);
    void placeGlyphs(Run& run);
    void finishCell(Run& run, int c, int span);
    static void shareAdvance(LayoutWork& w, int c, int span);
    void trimCell(Run& run, int c);
    Cut cutOf(const Run& run, int c, uint8_t trim);
    Cut knownCut(const Run& run, int c, uint8_t trim);
    Cut measureCut(const Run& run, int c, uint8_t trim);

    hb_buffer_t* runBuffer_ = nullptr;
    hb_buffer_t* aloneBuffer_ = nullptr;
    UBreakIterator* characters_ = nullptr;
    UBreakIterator* lines_ = nullptr;
    LayoutWork work_;
    std::weak_ptr<const FontSet> cutsFor_;
    std::vector<KnownCut> knownCuts_;
};

} // namespace pomira
