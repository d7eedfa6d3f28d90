// Text change, caret and selection events of the editor, measured in characters around each edit.
#include "editor/accessibility/TextAccessibility.h"

#include "editor/view/VerticalTextEdit.h"

#include <QAccessible>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace pomira {

namespace {
// Where events go: Qt, which hands them to the platform's bridge while one is active.
TextAccessibility::EventSink sink = nullptr;

// The limit is inclusive, so exactly 1048576 characters still fit. Where only the number of old
// characters is known, spaces() makes a text of that length. Past the limit it returns an empty
// string, which send() takes as no text.
bool fits(TextPos characters) { return characters <= TextAccessibility::MaxEventText; }
QString spaces(TextPos characters) { return fits(characters) ? QString(characters, QLatin1Char(' ')) : QString(); }
} // namespace

void TextAccessibility::setEventSink(EventSink eventSink) { sink = eventSink; }

bool TextAccessibility::telling() { return sink != nullptr || QAccessible::isActive(); }

TextAccessibility::TextAccessibility(QWidget& editor, const TextDocument& document)
    : editor_(editor), document_(document), offsets_(document)
{
}

TextAccessibility& TextAccessibility::of(VerticalTextEdit& edit)
{
    // The cast fails both when the editor has no observer and when it has one of another type. In
    // either case a new one is set below.
    if (auto* attached = dynamic_cast<TextAccessibility*>(edit.observer()))
        return *attached;
    auto made = std::make_unique<TextAccessibility>(edit, edit.document());
    // The reference is taken before the move, which leaves `made` empty; the object itself stays
    // where it is.
    TextAccessibility& accessibility = *made;
    edit.setObserver(std::move(made));
    return accessibility;
}

void TextAccessibility::textAboutToChange(TextPos position, TextPos removed, bool batch)
{
    // The document still holds the old text here, so everything that needs the bytes about to go
    // is measured now and kept for textChanged().
    measured_ = true;
    window_ = offsets_.windowOf(position, removed);
    windowCharacters_ = offsets_.walk(window_.start, window_.end).characters;
    if (batch)
        return;
    // The stop lies past `position` when the edit begins inside a character, for example between a
    // CR and its LF. textChanged() checks for that.
    const CharacterOffsets::Walk prefix = offsets_.walk(window_.start, position);
    prefixStop_ = prefix.stop;
    prefixCharacters_ = prefix.characters;
    const CharacterOffsets::Walk gone = offsets_.walk(position, position + removed);
    removedStop_ = gone.stop;
    removedCharacters_ = gone.characters;
    removedText_ = telling() && removedCharacters_ <= MaxEventText ? offsets_.textOf(position, position + removed) : QString();
}

void TextAccessibility::textChanged(const TextChange& change, bool batch)
{
    // With the map emptied, the offset is found by walking the new text from its start. Two empty
    // texts make send() report an update without characters.
    if (!measured_) {
        // A change that was not announced before it: nothing measured survives it.
        offsets_.reset();
        batchChanged_ = false;
        if (telling())
            send(offsets_.offsetOf(change.position), {}, {});
        return;
    }
    measured_ = false;
    // Replacing one three-byte character with "ab" gives a growth of -1 byte and a delta of +1
    // character. The window's start stays put, and its end moves by the growth.
    const TextPos growth = change.insertedLength - change.removedLength;
    const TextPos windowEnd = window_.end + growth;
    const TextPos characters = offsets_.walk(window_.start, windowEnd).characters;
    const TextPos delta = characters - windowCharacters_;
    // This has to come before any offsetOf() below, which would otherwise start from anchors that
    // still describe the old text.
    offsets_.changed(window_, growth, delta, batch);
    if (batch) {
        const TextPos removedEnd = change.position + change.removedLength;
        if (!batchChanged_) {
            batchChanged_ = true;
            batchStart_ = window_.start;
            batchEnd_ = windowEnd;
            batchDelta_ = 0;
        } else {
            // The end is kept in terms of the current text. With a range ending at 20, replacing 3
            // bytes at 12 with 5 moves the end to 22. Replacing 5 bytes at 18 with 1 runs over the
            // end, which becomes 19.
            if (batchEnd_ >= removedEnd)
                batchEnd_ += growth;
            else if (batchEnd_ > change.position)
                batchEnd_ = change.position + change.insertedLength;
            // The start needs no shift by the growth: an edit ahead of it pulls it down to that
            // edit's window.
            batchStart_ = std::min(batchStart_, window_.start);
            batchEnd_ = std::max(batchEnd_, windowEnd);
        }
        batchDelta_ += delta;
        return;
    }
    if (!telling())
        return;
    const TextPos position = change.position;
    const TextPos insertedEnd = position + change.insertedLength;
    // The same walks as before the edit, now over the new text. The edit is told exactly only if
    // both its ends fall between characters before and after it, and the rest of the window counts
    // the same. An LF put in right behind a CR fails this, as the prefix now stops one byte past
    // `position`.
    const CharacterOffsets::Walk prefix = offsets_.walk(window_.start, position);
    const CharacterOffsets::Walk added = offsets_.walk(position, insertedEnd);
    const bool exact = prefixStop_ == position && prefix.stop == position && prefix.characters == prefixCharacters_
                       && removedStop_ == position + change.removedLength && added.stop == insertedEnd
                       && characters - prefix.characters - added.characters == windowCharacters_ - prefixCharacters_ - removedCharacters_;
    if (exact) {
        send(offsets_.offsetOf(position), removedText_, fits(added.characters) ? offsets_.textOf(position, insertedEnd) : QString());
    } else {
        // The edit joined or split characters beside it (a CR and an LF, a lead byte and a trail
        // byte): the whole window changed.
        send(offsets_.offsetOf(window_.start), spaces(windowCharacters_),
             fits(characters) ? offsets_.textOf(window_.start, windowEnd) : QString());
    }
}

void TextAccessibility::batchEnded()
{
    if (!batchChanged_)
        return;
    batchChanged_ = false;
    if (!telling())
        return;
    const TextPos characters = offsets_.walk(batchStart_, batchEnd_).characters;
    // Untouched text in the range counts the same before and after, so the summed deltas suffice:
    // 12 characters now with a sum of +3 were 9 before.
    const TextPos before = characters - batchDelta_;
    // Both texts are left out together, since one alone would go out as a plain insertion or
    // removal.
    const bool told = fits(characters) && fits(before);
    // Only the number of characters that went is known, as with Qt's own text widgets.
    send(offsets_.offsetOf(batchStart_), told ? spaces(before) : QString(), told ? offsets_.textOf(batchStart_, batchEnd_) : QString());
}

void TextAccessibility::tell(QAccessibleEvent* event)
{
    // The event lives on the stack of the caller, so a sink must not keep the pointer after it
    // returns.
    if (sink != nullptr)
        sink(event);
    else
        QAccessible::updateAccessibility(event);
}

void TextAccessibility::send(TextPos offset, const QString& removed, const QString& inserted)
{
    const int at = static_cast<int>(offset);
    // The event's type follows from which text is empty. When both are, the last branch sends an
    // update that carries only the place.
    if (removed.isEmpty() && !inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(&editor_, at, inserted);
        tell(&event);
    } else if (inserted.isEmpty() && !removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(&editor_, at, removed);
        tell(&event);
    } else {
        QAccessibleTextUpdateEvent event(&editor_, at, removed, inserted);
        tell(&event);
    }
}

void TextAccessibility::selectionChanged()
{
    if (!telling()) {
        // No offset is -1, so the next call made while events go out is sure to tell the caret.
        caret_ = -1;
        return;
    }
    const TextPos caret = offsets_.offsetOf(document_.caret());
    TextPos start = caret;
    TextPos end = caret;
    if (document_.selLength() > 0) {
        start = offsets_.offsetOf(document_.selStart());
        end = offsets_.offsetOf(document_.selStart() + document_.selLength());
    }
    if (caret != caret_) {
        caret_ = caret;
        QAccessibleTextCursorEvent event(&editor_, static_cast<int>(caret));
        tell(&event);
    }
    // A caret that moves without a selection is no selection change: from 5,5 to 6,6 only the
    // cursor event goes out. From 3,7 to 7,7 this one goes out too, as the selection was lost.
    if ((start != selectionStart_ || end != selectionEnd_) && (start != end || selectionStart_ != selectionEnd_)) {
        QAccessibleTextSelectionEvent event(&editor_, static_cast<int>(start), static_cast<int>(end));
        tell(&event);
    }
    selectionStart_ = start;
    selectionEnd_ = end;
}

void TextAccessibility::documentReset()
{
    // Read before the reset, which sets it to -1. It is also -1 if the text was never counted to
    // its end, and then no texts are sent.
    const TextPos before = offsets_.knownCount();
    offsets_.reset();
    batchChanged_ = false;
    if (!telling())
        return;
    // A whole new text: told with its characters when both texts are short enough to send.
    const TextPos length = document_.length();
    // The new length is in bytes, which is never less than the number of characters, so no walk is
    // needed to test it.
    if (before >= 0 && fits(before) && fits(length))
        send(0, spaces(before), offsets_.textOf(0, length));
    else
        send(0, {}, {});
    // Makes selectionChanged() tell the caret even if its offset is the same number as in the old
    // text.
    caret_ = -1;
    selectionChanged();
}

} // namespace pomira
