// The editor's text model: the document's bytes, its lines, the selection, undo and the modified flag.
#pragma once

#include "editor/text/GapBuffer.h"
#include "editor/text/LeadByteRuns.h"
#include "editor/text/LineIndex.h"
#include "editor/text/UndoHistory.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pomira {

class ReplaceAllEdit;
class TextSearch;

using TextPos = std::int64_t;

struct SearchOptions {
    bool wholeWord = false;
    bool matchCase = false;
};

// One change of the text, told to listeners after it took place.
struct TextChange {
    TextPos position = 0;       // first byte changed
    TextPos removedLength = 0;  // bytes removed at position
    TextPos insertedLength = 0; // bytes inserted at position
    TextPos firstLine = 0;      // the line that holds position
    TextPos linesRemoved = 0;   // line breaks removed
    TextPos linesInserted = 0;  // line breaks inserted
};

// Typing coalesces with the typing before it into one undo step; everything else is a step of its own.
enum class EditKind { Typing, Other };

// The text is a byte string in the code page with lines separated by CR LF; positions and
// lengths count bytes. Every change sets the modified flag and can be undone.
//
// The text never grows beyond MaxLength bytes: an insertion that would pass it is cut at the
// last character boundary that fits (a CR LF is never split), as an edit control with a text
// limit does, and a file whose text would pass it is not opened at all.
class TextDocument {
public:
    static constexpr TextPos MaxLength = TextPos(1) << 30;

    class Listener {
    public:
        virtual ~Listener() = default;
        // Before `removedLength` bytes at `position` are replaced, while they are still there.
        virtual void textAboutToChange(TextPos /*position*/, TextPos /*removedLength*/) {}
        virtual void textChanged(const TextChange&) {}
        virtual void selectionChanged() {}
        // The whole text was replaced (a file's text taken, clear).
        virtual void documentReset() {}
    };

    explicit TextDocument(const CodePage& codePage = CodePage::current());
    ~TextDocument();
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;

    const CodePage& codePage() const { return codePage_; }

    // Content
    TextPos length() const { return bytes_.length(); }
    // 0 <= pos < length().
    char byteAt(TextPos pos) const { return bytes_.at(pos); }
    std::string text(TextPos start, TextPos length) const;
    std::string text() const;
    // The bytes of [start, start + length) without copying: the part before the buffer's gap and
    // the part after it (either may be empty). Valid until the next change.
    std::pair<std::string_view, std::string_view> textPieces(TextPos start, TextPos length) const;
    // Replaces the whole text without undo (tests, generators); the flag is cleared.
    void setText(std::string_view text);

    // Lines: a line ends before its CR LF; there is always at least one line.
    TextPos lineCount() const;
    // The number of lines, less one when the last line is empty.
    TextPos lineCountWithoutEmptyLast() const;
    // The first byte of `line` (from 0), or -1 when there is no such line.
    TextPos lineStart(TextPos line) const;
    // The position of the line's CR LF (or the end of the text for the last line).
    TextPos lineEnd(TextPos line) const;
    TextPos lineOfPosition(TextPos pos) const;

    // Characters: CR LF counts as one character; invalid bytes count one each.
    bool isCharStart(TextPos pos) const;
    TextPos nextCharStart(TextPos pos) const;
    TextPos prevCharStart(TextPos pos) const;

    // Selection: the anchor stays, the caret moves; both at character starts (a position inside
    // a character or between CR and LF moves back to the character's start).
    TextPos anchor() const { return anchor_; }
    TextPos caret() const { return caret_; }
    TextPos selStart() const;
    TextPos selLength() const;
    void setSelStart(TextPos pos);      // a caret at pos, nothing selected
    void setSelLength(TextPos length);  // select length bytes from selStart
    void setSelection(TextPos anchor, TextPos caret);
    std::string selText() const;
    // Replaces the selection (or inserts at the caret); the caret ends after the new text.
    void setSelText(std::string_view text, EditKind kind = EditKind::Other);
    void selectAll();

    // Replaces [start, start + length) with `text`; the caret ends after the new text.
    void replace(TextPos start, TextPos length, std::string_view text, EditKind kind = EditKind::Other);

    // Replaces the first occurrence of `text` found from `from` on with `replacement`, then the
    // first found from the end of that replacement on, and so on to the end of the text: the
    // same as replacing one occurrence after another, but as one undo step and one change told
    // to listeners. The caret ends after the last replacement. Returns the number replaced;
    // without an occurrence (and for an empty text) nothing changes.
    std::int64_t replaceAll(std::string_view text, std::string_view replacement, TextPos from, SearchOptions options);

    // Undo and redo; a group makes everything between begin and end one step.
    bool canUndo() const;
    bool undo();
    bool canRedo() const;
    bool redo();
    void clearUndo();
    void beginUndoGroup();
    void endUndoGroup();
    class UndoGroup {
    public:
        explicit UndoGroup(TextDocument& doc) : doc_(doc) { doc_.beginUndoGroup(); }
        ~UndoGroup() { doc_.endUndoGroup(); }
        UndoGroup(const UndoGroup&) = delete;
        UndoGroup& operator=(const UndoGroup&) = delete;

    private:
        TextDocument& doc_;
    };

    // Moves the buffer's gap at most maxBytes toward pos (clamped to the text), so that an edit
    // there later need not move much; the text, the selection, undo and the flag stay as they
    // are and listeners hear nothing. True once the gap stands at pos.
    bool prepareForEditAt(TextPos pos, TextPos maxBytes);
    // Whether the gap already stands at pos (clamped to the text).
    bool isPreparedForEditAt(TextPos pos) const { return bytes_.gapStart() == std::clamp<TextPos>(pos, 0, length()); }
    // Where an edit of the selection (typing, Backspace) will want the gap: its end.
    TextPos editPosition() const { return std::max(anchor_, caret_); }

    // Bytes held for the text, its line index and the undo history.
    std::int64_t memoryBytes() const;

    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    // Replaces the whole text without undo with bytes already in a buffer and their line starts
    // (0, then the byte after each CR LF), as a file's load gives them; the flag is cleared and
    // the undo history emptied.
    void takeText(GapBuffer&& bytes, RawVector<std::uint32_t>&& lineStarts);
    // Empty text, flag cleared, undo history emptied.
    void clear();

    // First occurrence of `text` that begins at or after `start` and ends at or before
    // start + length; -1 when there is none (and for an empty text).
    TextPos findText(std::string_view text, TextPos start, TextPos length, SearchOptions options) const;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

private:
    TextPos snap(TextPos pos) const;
    void applyReplace(TextPos start, TextPos length, std::string_view text);
    void applyReplaceAll(const ReplaceAllEdit& edit, bool undone);
    void setCaretAndAnchor(TextPos anchor, TextPos caret);
    void startNewGroupStep();
    void notifySelection();
    void notifyReset();

    const CodePage& codePage_;
    GapBuffer bytes_;
    mutable LeadByteRuns leadRuns_; // CP932: where long runs of bytes that could lead a pair start
    LineIndex lines_;
    UndoHistory history_;
    std::unique_ptr<TextSearch> search_;
    std::vector<TextPos> newLineStarts_;
    TextPos anchor_ = 0;
    TextPos caret_ = 0;
    bool modified_ = false;
    int groupDepth_ = 0;
    std::uint32_t nextGroup_ = 1;
    std::uint32_t openGroup_ = 0;
    std::vector<Listener*> listeners_;
};

} // namespace pomira
