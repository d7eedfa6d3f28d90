// The editor's text model: the document's bytes, its lines, the selection, undo and the modified flag.
#pragma once

#include "platform/CodePage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pomira {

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
class TextDocument {
public:
    static constexpr TextPos MaxLength = TextPos(1) << 30;

    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void textChanged(const TextChange&) {}
        virtual void selectionChanged() {}
        // The whole text was replaced (load, clear).
        virtual void documentReset() {}
    };

    explicit TextDocument(const CodePage& codePage = CodePage::current());
    ~TextDocument();
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;

    const CodePage& codePage() const { return codePage_; }

    // Content
    TextPos length() const;
    char byteAt(TextPos pos) const;
    std::string text(TextPos start, TextPos length) const;
    std::string text() const;
    // Replaces the whole text without undo (tests, generators); the flag is cleared.
    void setText(std::string_view text);

    // Lines: a line ends before its CR LF; there is always at least one line.
    TextPos lineCount() const;
    // Lines.Count: the number of lines, less one when the last line is empty.
    TextPos LinesCount() const;
    // EM_LINEINDEX: the first byte of `line` (from 0), or -1 when there is no such line.
    TextPos lineStart(TextPos line) const;
    // The position of the line's CR LF (or the end of the text for the last line).
    TextPos lineEnd(TextPos line) const;
    TextPos lineOfPosition(TextPos pos) const;

    // Characters: CR LF counts as one character; invalid bytes count one each.
    bool isCharStart(TextPos pos) const;
    TextPos nextCharStart(TextPos pos) const;
    TextPos prevCharStart(TextPos pos) const;

    // Selection: the anchor stays, the caret moves; both at character starts.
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

    bool modified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    // Loads the whole file; CR LF, LF and CR each become CR LF. On failure raises Exception
    // ("ﾌｧｲﾙ %s は開けません") and leaves the text untouched.
    void loadFromFile(const std::string& path);
    // Writes the whole text unchanged to a new file beside `path` and renames it over `path`.
    // Raises "ﾌｧｲﾙ %s を作成できません" or "ｽﾄﾘｰﾑへの書き込みに失敗しました".
    void saveToFile(const std::string& path) const;
    // Empty text, flag cleared, undo history emptied.
    void clear();

    // First occurrence of `text` that begins at or after `start` and ends at or before
    // start + length; -1 when there is none (and for an empty text).
    TextPos findText(std::string_view text, TextPos start, TextPos length, SearchOptions options) const;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

private:
    struct UndoRecord {
        TextPos position;
        std::string removed;
        std::string inserted;
        TextPos anchorBefore, caretBefore;
        int group;
        bool typing;
    };
    void applyReplace(TextPos start, TextPos length, std::string_view text);
    void notifySelection();
    void notifyReset();

    const CodePage& codePage_;
    std::string bytes_;
    TextPos anchor_ = 0;
    TextPos caret_ = 0;
    bool modified_ = false;
    std::vector<UndoRecord> undo_;
    std::vector<UndoRecord> redo_;
    int groupDepth_ = 0;
    int nextGroup_ = 1;
    int openGroup_ = 0;
    std::vector<Listener*> listeners_;
};

} // namespace pomira
