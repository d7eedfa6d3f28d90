// The text model: bytes in a gap buffer, a lazily stepped line index, flat undo records.
#include "editor/text/TextDocument.h"

#include "editor/text/ReplaceAllEdit.h"
#include "editor/text/LineBreakScan.h"
#include "editor/text/TextSearch.h"
#include "platform/Exception.h"

#include <algorithm>
#include <cstring>

namespace pomira {

namespace {
// The longest prefix of text, at most `room` bytes, that ends at a character boundary.
std::string_view cutToFit(const CodePage& codePage, std::string_view text, TextPos room)
{
    // `end` stays on a boundary that fits. With "ab\r\n" and room 3 it goes to 1 and 2; the next
    // step would be 4, so the cut is at 2 and the CR LF is not split. Each step is at least one
    // byte, so the loop ends.
    size_t end = 0;
    while (end < text.size()) {
        size_t next = end + 1;
        if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            next = end + 2;
        else
            next = end + static_cast<size_t>(std::max(1, codePage.charLength(text.data() + end, text.size() - end)));
        if (static_cast<TextPos>(next) > room)
            break;
        end = next;
    }
    return text.substr(0, end);
}
} // namespace

TextDocument::TextDocument(const CodePage& codePage)
    : codePage_(codePage), search_(std::make_unique<TextSearch>(codePage))
{
}

TextDocument::~TextDocument() = default;

std::string TextDocument::text(TextPos start, TextPos len) const
{
    // The start is clamped first because the limit for the length depends on it.
    start = std::clamp<TextPos>(start, 0, length());
    len = std::clamp<TextPos>(len, 0, length() - start);
    std::string out(static_cast<size_t>(len), '\0');
    bytes_.copy(start, len, out.data());
    return out;
}

std::string TextDocument::text() const { return text(0, length()); }

std::pair<std::string_view, std::string_view> TextDocument::textPieces(TextPos start, TextPos len) const
{
    start = std::clamp<TextPos>(start, 0, length());
    len = std::clamp<TextPos>(len, 0, length() - start);
    // The views point into the buffer itself, in two parts when the gap lies inside the range.
    // They hold only until the bytes move.
    return bytes_.pieces(start, len);
}

bool TextDocument::prepareForEditAt(TextPos pos, TextPos maxBytes)
{
    return bytes_.moveGapToward(std::clamp<TextPos>(pos, 0, length()), maxBytes);
}

void TextDocument::setText(std::string_view text)
{
    if (static_cast<TextPos>(text.size()) > MaxLength)
        text = cutToFit(codePage_, text, MaxLength);
    // The new buffer and the new line index are built aside and swapped in at the end, so a failed
    // allocation leaves the old text whole.
    GapBuffer fresh;
    const TextPos size = static_cast<TextPos>(text.size());
    // Spare room for later inserts is 1/64 of the text, but at least 64 KiB and at most 16 MiB: a
    // 1 MiB text gets 64 KiB, a 64 MiB text gets 1 MiB.
    fresh.allocate(size + std::clamp<TextPos>(size / 64, 64 << 10, 16 << 20));
    if (size > 0)
        std::memcpy(fresh.data(), text.data(), text.size());
    fresh.setLength(size);
    // This must come before the swap: `text` may be a view of the old buffer, which is freed when
    // `fresh` goes out of scope.
    LineIndex lines(LineBreakScan::lineStartsOf(text));
    bytes_.swap(fresh);
    leadRuns_.clear();
    lines_ = std::move(lines);
    anchor_ = caret_ = 0;
    modified_ = false;
    clearUndo();
    notifyReset();
}

std::int64_t TextDocument::memoryBytes() const
{
    return bytes_.memoryBytes() + static_cast<std::int64_t>(lines_.memoryBytes() + history_.memoryBytes());
}

TextPos TextDocument::lineCount() const { return lines_.lineCount(); }

TextPos TextDocument::lineCountWithoutEmptyLast() const
{
    const TextPos n = lineCount();
    // A last line that starts at the end of the text is empty and not counted: "a\r\n" has two
    // lines and gives 1, and an empty text gives 0.
    return lines_.lineStart(n - 1) == length() ? n - 1 : n;
}

TextPos TextDocument::lineStart(TextPos line) const
{
    if (line < 0 || line >= lineCount())
        return -1;
    return lines_.lineStart(line);
}

TextPos TextDocument::lineEnd(TextPos line) const
{
    if (line < 0 || line >= lineCount())
        return -1;
    return line + 1 < lineCount() ? lines_.lineStart(line + 1) - 2 : length();
}

TextPos TextDocument::lineOfPosition(TextPos pos) const
{
    return lines_.lineOfPosition(std::clamp<TextPos>(pos, 0, length()));
}

bool TextDocument::isCharStart(TextPos pos) const
{
    // Both ends of the text count as character starts; positions outside it do not.
    if (pos <= 0 || pos >= length())
        return pos == 0 || pos == length();
    const auto at = [this](TextPos p) { return static_cast<unsigned char>(bytes_.at(p)); };
    if (at(pos) == '\n' && at(pos - 1) == '\r')
        return false;
    if (!codePage_.isCp932()) {
        if ((at(pos) & 0xC0) != 0x80)
            return true;
        // A continuation byte starts a character only when no valid sequence covers it.
        for (TextPos k = 1; k <= 3 && k <= pos; ++k) {
            char bytes[4];
            // Looks back at most three bytes, as a UTF-8 character has at most four. For the last
            // byte of E3 81 82, k = 2 reaches E3, whose length 3 is more than 2, so pos lies
            // inside that character.
            const TextPos avail = std::min<TextPos>(4, length() - (pos - k));
            bytes_.copy(pos - k, avail, bytes);
            if (codePage_.charLength(bytes, static_cast<size_t>(avail)) > k)
                return false;
        }
        return true;
    }
    // A byte that cannot lead a pair ends whatever character holds it; from there the bytes that
    // can lead pair off. CR and LF cannot, so this never looks back past the line's start.
    const TextPos q = leadRuns_.runStart(bytes_, pos);
    // The bytes from q up to pos pair off from q. An even number leaves none over, so pos starts a
    // character. An odd number leaves the byte before pos, which takes pos with it only if the two
    // form a valid pair.
    if ((pos - q) % 2 == 0)
        return true;
    const char pair[2] = {bytes_.at(pos - 1), bytes_.at(pos)};
    return codePage_.charLength(pair, 2) != 2;
}

TextPos TextDocument::nextCharStart(TextPos pos) const
{
    if (pos >= length())
        return length();
    if (pos < 0)
        return 0;
    if (bytes_.at(pos) == '\r' && pos + 1 < length() && bytes_.at(pos + 1) == '\n')
        return pos + 2;
    char bytes[4];
    const TextPos avail = std::min<TextPos>(4, length() - pos);
    bytes_.copy(pos, avail, bytes);
    // Moves at least one byte even where the code page finds no character, so a caller stepping
    // through the text gets to its end.
    return pos + std::max(1, codePage_.charLength(bytes, static_cast<size_t>(avail)));
}

TextPos TextDocument::prevCharStart(TextPos pos) const
{
    if (pos <= 0)
        return 0;
    pos = std::min(pos, length());
    // A character of CP932 is one byte or a pair (and CR LF counts as one).
    if (codePage_.isCp932())
        return isCharStart(pos - 1) ? pos - 1 : pos - 2;
    // The loop stops short of position 0, which the last line then supplies: with one three-byte
    // character before pos 3, k = 1 and 2 find no start and the result is 0. For a four-byte
    // character, pos - 4 is its start.
    for (TextPos k = 1; k < 4 && pos - k > 0; ++k)
        if (isCharStart(pos - k))
            return pos - k;
    return std::max<TextPos>(0, pos - 4);
}

TextPos TextDocument::snap(TextPos pos) const
{
    pos = std::clamp<TextPos>(pos, 0, length());
    // Snapping goes backward: a position between CR and LF becomes that of the CR.
    return isCharStart(pos) ? pos : prevCharStart(pos);
}

TextPos TextDocument::selStart() const { return std::min(anchor_, caret_); }
TextPos TextDocument::selLength() const { return std::abs(caret_ - anchor_); }

void TextDocument::setCaretAndAnchor(TextPos anchor, TextPos caret)
{
    // Setting the selection to what it already is leaves the history unsealed, but the listeners
    // are still told.
    if (anchor != anchor_ || caret != caret_)
        history_.seal();
    anchor_ = anchor;
    caret_ = caret;
    notifySelection();
}

void TextDocument::setSelStart(TextPos pos)
{
    pos = snap(pos);
    setCaretAndAnchor(pos, pos);
}

void TextDocument::setSelLength(TextPos len)
{
    const TextPos s = selStart();
    // The result always runs forward, with the anchor at the start, even if the old selection ran
    // backward. A negative length counts as 0.
    setCaretAndAnchor(s, snap(s + std::max<TextPos>(0, len)));
}

void TextDocument::setSelection(TextPos anchor, TextPos caret) { setCaretAndAnchor(snap(anchor), snap(caret)); }

std::string TextDocument::selText() const { return text(selStart(), selLength()); }

void TextDocument::setSelText(std::string_view text, EditKind kind) { replace(selStart(), selLength(), text, kind); }

void TextDocument::selectAll() { setSelection(0, length()); }

void TextDocument::replace(TextPos start, TextPos len, std::string_view text, EditKind kind)
{
    start = std::clamp<TextPos>(start, 0, length());
    len = std::clamp<TextPos>(len, 0, length() - start);
    // The removed bytes free their room: with 10 bytes left below the limit and 5 replaced, 15 may
    // come in. Text beyond that is cut, while the removal is done in full.
    const TextPos room = MaxLength - (length() - len);
    if (static_cast<TextPos>(text.size()) > room)
        text = cutToFit(codePage_, text, room);
    // Nothing to remove or insert, perhaps because the cut left nothing: only the caret moves,
    // with no undo record and no change to `modified_`.
    if (len == 0 && text.empty()) {
        setSelStart(start);
        return;
    }
    if (bytes_.holds(text.data())) {
        const std::string own(text); // bytes of this text (from textPieces), which the edit moves
        replace(start, len, own, kind);
        return;
    }
    // The removed bytes are recorded before the edit, since these views point into the buffer that
    // applyReplace changes.
    const auto [removed1, removed2] = bytes_.pieces(start, len);
    history_.record(start, removed1, removed2, text, anchor_, caret_, openGroup_, kind == EditKind::Typing);
    applyReplace(start, len, text);
    // Set directly, because setCaretAndAnchor would seal the history after every edit.
    anchor_ = caret_ = start + static_cast<TextPos>(text.size());
    modified_ = true;
    notifySelection();
}

void TextDocument::applyReplace(TextPos start, TextPos len, std::string_view text)
{
    const TextPos ins = static_cast<TextPos>(text.size());
    // The line index still describes the old text here, so the lines to drop are worked out before
    // the bytes change.
    const TextPos firstLine = lines_.lineOfPosition(start);
    // A line start p depends on the bytes at p-2 and p-1, so the starts in (start, start+len+1]
    // are found again from the new bytes.
    const TextPos windowEnd = std::min(start + len + 1, length());
    const TextPos removedLines = windowEnd > start ? lines_.lineOfPosition(windowEnd) - firstLine : 0;
    // Read before the edit moves them. The '\0' stands for a missing neighbour and matches neither
    // CR nor LF.
    const char before = start > 0 ? bytes_.at(start - 1) : '\0';
    const char after = start + len < length() ? bytes_.at(start + len) : '\0';

    // Listeners hear of the change while the old bytes can still be read.
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->textAboutToChange(start, len);
    bytes_.replace(start, len, text);
    leadRuns_.textChanged(start, len, ins);

    newLineStarts_.clear();
    // A deletion can make only one new break, where a CR and an LF close up: in "a\rx\nb",
    // removing the x at 2 gives a line start at 3.
    if (ins == 0) {
        if (before == '\r' && after == '\n')
            newLineStarts_.push_back(start + 1);
    } else {
        // Breaks can arise at the left seam, inside the text and at the right seam. They are taken
        // in that order because LineIndex::edit needs increasing starts. Inserting "\nq\r" at 5
        // between a CR and an LF gives the starts 6 and 9.
        if (before == '\r' && text[0] == '\n')
            newLineStarts_.push_back(start + 1);
        // The search begins at 1, because an LF at index 0 can only pair with `before`, which was
        // tested above.
        LineBreakScan::forEachLineStart(text, 1, [&](size_t at) { newLineStarts_.push_back(start + static_cast<TextPos>(at)); });
        if (text.back() == '\r' && after == '\n')
            newLineStarts_.push_back(start + ins + 1);
    }
    const TextPos insertedLines = static_cast<TextPos>(newLineStarts_.size());
    // The new starts are positions in the changed text; the lines after them move by ins - len.
    lines_.edit(firstLine, removedLines, newLineStarts_.data(), insertedLines, ins - len);

    TextChange change;
    change.position = start;
    change.removedLength = len;
    change.insertedLength = ins;
    change.firstLine = firstLine;
    change.linesRemoved = removedLines;
    change.linesInserted = insertedLines;
    // The bytes and the line index now agree, but the caret is still the old one: the callers set
    // it afterwards and then call notifySelection.
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->textChanged(change);
}

std::int64_t TextDocument::replaceAll(std::string_view pattern, std::string_view replacement, TextPos from,
                                      SearchOptions options)
{
    if (pattern.empty())
        return 0;
    auto edit = std::make_unique<ReplaceAllEdit>(pattern, replacement);
    const std::string find(pattern), with(replacement); // the caller's views may point into the text
    // The pass changes only the bytes; the line index follows once at the end (the search reads no lines).
    const auto finish = [&] {
        if (edit->count() == 0)
            return;
        applyReplaceAll(*edit, false);
        // Both positions are read before the record moves into the history.
        const TextPos first = edit->firstPosition();
        const TextPos caret = edit->caretAfter();
        // The span of the first hit goes into the history, not the selection from before the pass.
        history_.recordReplaceAll(std::move(edit), first, first + static_cast<TextPos>(find.size()), openGroup_);
        anchor_ = caret_ = caret;
        modified_ = true;
        notifySelection();
    };
    // Where the hits will fall is known only after the pass: the rest of the text is announced.
    const TextPos searchFrom = std::clamp<TextPos>(from, 0, length());
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->textAboutToChange(searchFrom, length() - searchFrom);
    try {
        // Each search ends at the current length(), because the replacements made so far may have
        // changed it.
        edit->run(
            bytes_, searchFrom, MaxLength,
            [&](TextPos start) {
                leadRuns_.clear(); // the pass has changed bytes behind its back
                return search_->find(*this, find, start, length(), options);
            },
            [&](TextPos room) { return cutToFit(codePage_, with, room); });
    } catch (...) {
        finish(); // what was replaced stays, as one step
        throw;
    }
    // Read before finish, which moves `edit` away and leaves the pointer null.
    const std::int64_t count = edit->count();
    finish();
    return count;
}

void TextDocument::applyReplaceAll(const ReplaceAllEdit& edit, bool undone)
{
    // The bytes must already be changed when this is called, while `lines_` must still describe
    // the text before the change.
    leadRuns_.clear();
    const TextPos start = edit.firstPosition();
    const TextPos removed = undone ? edit.spanWith() : edit.spanWithout();
    // length() is already the new length, so the growth is taken back out. If the edit made 100
    // bytes into 106, a redo computes 106 - 6 = 100 and an undo 100 + 6 = 106.
    const TextPos oldLength = length() + (undone ? edit.growth() : -edit.growth());
    const TextPos firstLine = lines_.lineOfPosition(start);
    const TextPos removedLines = lines_.lineOfPosition(std::min(start + removed + 1, oldLength)) - firstLine;
    const TextPos oldLines = lines_.lineCount();
    // Built aside because lineStarts reads the old index while making the new one.
    LineIndex lines(edit.lineStarts(lines_, bytes_, undone));
    lines_ = std::move(lines);

    TextChange change;
    change.position = start;
    change.removedLength = removed;
    change.insertedLength = undone ? edit.spanWithout() : edit.spanWith();
    change.firstLine = firstLine;
    change.linesRemoved = removedLines;
    // Follows from new = old - removed + inserted: going from 10 lines to 12 with 3 removed means
    // 5 inserted.
    change.linesInserted = lines_.lineCount() - oldLines + removedLines;
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->textChanged(change);
}

bool TextDocument::canUndo() const { return history_.canUndo(); }
bool TextDocument::canRedo() const { return history_.canRedo(); }

bool TextDocument::undo()
{
    const UndoHistory::Action* a = history_.undoOne();
    if (!a)
        return false;
    // Kept apart because `a` moves on to further actions of the same group.
    const std::uint32_t group = a->group;
    TextPos anchor = 0, caret = 0;
    do {
        if (a->replaceAll) {
            const ReplaceAllEdit& edit = history_.replaceAll(*a);
            // The order matters: listeners are told first, then the bytes change, then
            // applyReplaceAll brings the line index up to date.
            for (size_t i = 0; i < listeners_.size(); ++i)
                listeners_[i]->textAboutToChange(edit.firstPosition(), edit.spanWith());
            edit.undo(bytes_);
            applyReplaceAll(edit, true);
        } else {
            // The edit is run backward: the bytes it inserted are replaced by those it removed.
            applyReplace(a->position, a->insertedLength, history_.removed(*a));
        }
        // Overwritten in every round, so the action undone last decides, and the selection returns
        // to what was recorded for it.
        anchor = a->anchorBefore;
        caret = a->caretBefore;
    } while ((a = history_.undoMore(group)));
    anchor_ = std::clamp<TextPos>(anchor, 0, length());
    caret_ = std::clamp<TextPos>(caret, 0, length());
    startNewGroupStep();
    modified_ = true;
    notifySelection();
    return true;
}

bool TextDocument::redo()
{
    const UndoHistory::Action* a = history_.redoOne();
    if (!a)
        return false;
    const std::uint32_t group = a->group;
    do {
        if (a->replaceAll) {
            const ReplaceAllEdit& edit = history_.replaceAll(*a);
            for (size_t i = 0; i < listeners_.size(); ++i)
                listeners_[i]->textAboutToChange(edit.firstPosition(), edit.spanWithout());
            edit.redo(bytes_);
            applyReplaceAll(edit, false);
            // The last action redone leaves its caret, here the end of the last replacement.
            anchor_ = caret_ = edit.caretAfter();
        } else {
            applyReplace(a->position, a->removedLength, history_.inserted(*a));
            anchor_ = caret_ = a->position + a->insertedLength;
        }
    } while ((a = history_.redoMore(group)));
    startNewGroupStep();
    modified_ = true;
    notifySelection();
    return true;
}

void TextDocument::clearUndo() { history_.clear(); }

void TextDocument::beginUndoGroup()
{
    // Groups nest: only the outermost begin takes a new group number, and only the matching end
    // closes the group.
    if (groupDepth_++ == 0)
        startNewGroupStep();
}

void TextDocument::startNewGroupStep()
{
    // An undo or redo inside an open group ends that group's step: what follows is a step of its own.
    if (groupDepth_ == 0)
        return;
    openGroup_ = nextGroup_++;
    // 0 means that no group is open, so the counter skips it when it wraps around.
    if (nextGroup_ == 0)
        nextGroup_ = 1;
}

void TextDocument::endUndoGroup()
{
    // An end without a begin is ignored, so the depth never goes below 0.
    if (groupDepth_ > 0 && --groupDepth_ == 0)
        openGroup_ = 0;
}

void TextDocument::takeText(GapBuffer&& bytes, RawVector<std::uint32_t>&& lineStarts)
{
    // The line starts are taken as given and must belong to these bytes. The index is made before
    // the swap, after which the caller's buffer holds the old text.
    LineIndex lines(std::move(lineStarts));
    bytes_.swap(bytes);
    leadRuns_.clear();
    lines_ = std::move(lines);
    anchor_ = caret_ = 0;
    modified_ = false;
    clearUndo();
    notifyReset();
}

void TextDocument::clear()
{
    bytes_.clear();
    leadRuns_.clear();
    lines_.reset();
    anchor_ = caret_ = 0;
    modified_ = false;
    clearUndo();
    notifyReset();
}

TextPos TextDocument::findText(std::string_view text, TextPos start, TextPos len, SearchOptions options) const
{
    start = std::clamp<TextPos>(start, 0, length());
    // A negative length means up to the end. The length is capped before it is added to start, so
    // a huge value cannot overflow the sum.
    const TextPos end = len < 0 ? length() : std::clamp<TextPos>(start + std::min(len, length()), start, length());
    return search_->find(*this, text, start, end, options);
}

void TextDocument::addListener(Listener* listener) { listeners_.push_back(listener); }

void TextDocument::removeListener(Listener* listener)
{
    // A listener added twice is called twice, and this drops both entries. The listener itself is
    // not deleted.
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TextDocument::notifySelection()
{
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->selectionChanged();
}

void TextDocument::notifyReset()
{
    for (size_t i = 0; i < listeners_.size(); ++i)
        listeners_[i]->documentReset();
}

} // namespace pomira
