// Character offsets of the document as a screen reader counts them, mapped to and from byte positions.
#pragma once

#include "editor/text/TextDocument.h"

#include <QString>

#include <limits>
#include <utility>
#include <vector>

namespace pomira {

// A character is what the caret steps over: CR LF is one, an invalid byte is one, every other
// character of the code page is one (one code point when decoded). The map keeps an anchor
// (byte, offset) every few kilobytes, found lazily from the start of the text; an edit moves the
// anchors behind it (or drops them), so a query walks at most one stride of bytes from the nearest,
// and the total is adjusted by each edit once it has been counted.
class CharacterOffsets {
public:
    static constexpr TextPos NoLimit = std::numeric_limits<TextPos>::max();

    // Where a walk over the text stopped: the first character start at or after its end, and the
    // number of characters passed.
    struct Walk {
        TextPos stop = 0;
        TextPos characters = 0;
    };
    // The bytes around an edit whose characters can change: from a character start before it that
    // the edit cannot move, to one after it (in the text before the edit).
    struct Window {
        TextPos start = 0;
        TextPos end = 0;
    };

    explicit CharacterOffsets(const TextDocument& document) : document_(document) {}

    TextPos count();
    // The count when it is known without a walk, else -1.
    TextPos knownCount() const { return count_; }
    // The offset of the character that holds `byte` (count() at the end of the text).
    TextPos offsetOf(TextPos byte);
    // The first byte of the character at `offset` (the text's length past the last one).
    TextPos byteOf(TextPos offset);

    // From the character start `from`, the characters that start before `to`, at most `limit`.
    Walk walk(TextPos from, TextPos to, TextPos limit = NoLimit) const;
    // [from, to) as the reader reads it: decoded, CR LF as one "\n", an invalid byte as U+FFFD.
    QString textOf(TextPos from, TextPos to) const;

    // Before `removed` bytes at `position` are replaced.
    Window windowOf(TextPos position, TextPos removed) const;
    // After an edit in `window` (bytes before it) that grew the text by `growth` bytes and
    // `delta` characters. The anchors behind the window move with it, or with `drop` (for many
    // edits in a row, where moving them each time would cost too much) are found again when needed.
    void changed(const Window& window, TextPos growth, TextPos delta, bool drop);
    void reset();

private:
    struct Anchor {
        TextPos byte;
        TextPos offset;
    };
    // Anchors on until one reaches `byte` and `offset` or the text ends.
    void extend(TextPos byte, TextPos offset);

    const TextDocument& document_;
    std::vector<Anchor> anchors_{{0, 0}};
    TextPos count_ = -1; // -1 until the whole text has been walked
};

} // namespace pomira
