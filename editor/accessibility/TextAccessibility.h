// What the editor tells assistive technology of its text: character offsets and the change, caret and selection events.
#pragma once

#include "editor/accessibility/CharacterOffsets.h"
#include "editor/view/EditorObserver.h"

class QAccessibleEvent;
class QWidget;

namespace pomira {

class VerticalTextEdit;

// The editor's observer: it hands on the document's notifications; events go out only while
// accessibility is active. Edits inside the editor's update bracket (Replace All) become one
// event at its end.
class TextAccessibility : public EditorObserver {
public:
    // The longest text (in characters) that an event carries; a larger change is told without it.
    static constexpr TextPos MaxEventText = 1 << 20;

    TextAccessibility(QWidget& editor, const TextDocument& document);
    // The editor's accessibility, attached as its observer on first use: from then on the
    // editor tells it every change.
    static TextAccessibility& of(VerticalTextEdit& edit);

    // Events go to `sink` instead of Qt (for tests: Qt drops them without a platform bridge),
    // or to Qt again for nullptr.
    using EventSink = void (*)(QAccessibleEvent*);
    static void setEventSink(EventSink sink);
    // Whether events go out: to a sink, or to Qt while its bridge is active.
    static bool telling();

    CharacterOffsets& offsets() { return offsets_; }

    // EditorObserver
    void textAboutToChange(TextPos position, TextPos removed, bool batch) override;
    void textChanged(const TextChange& change, bool batch) override;
    // The update bracket closed: the edits made inside it as one event.
    void batchEnded() override;
    void selectionChanged() override;
    void documentReset() override;

private:
    static void tell(QAccessibleEvent* event);
    // A change of the characters [offset, offset + removed) to `inserted` (empty texts for a change
    // too large to carry).
    void send(TextPos offset, const QString& removed, const QString& inserted);

    QWidget& editor_;
    const TextDocument& document_;
    CharacterOffsets offsets_;

    // The edit being told, as measured before it.
    bool measured_ = false;
    CharacterOffsets::Window window_;
    TextPos windowCharacters_ = 0;
    TextPos prefixStop_ = 0;       // where the characters before the edit ended
    TextPos prefixCharacters_ = 0; // characters from the window's start to the edit
    TextPos removedCharacters_ = 0;
    TextPos removedStop_ = 0;
    QString removedText_;

    // The bracket's changes: the bytes they touched in the text as it is now, and the growth.
    bool batchChanged_ = false;
    TextPos batchStart_ = 0;
    TextPos batchEnd_ = 0;
    TextPos batchDelta_ = 0;

    // What the reader was last told of the caret and the selection.
    TextPos caret_ = -1;
    TextPos selectionStart_ = 0;
    TextPos selectionEnd_ = 0;
};

} // namespace pomira
