// What the editor widget tells one observer of its text (the accessibility side attaches itself as one).
#pragma once

#include "editor/text/TextDocument.h"

namespace pomira {

// The document's notifications as the widget sees them: `inBatch` is true inside the widget's
// update bracket (beginUpdate/endUpdate, as Replace All uses), whose end is told as batchEnded();
// selection changes inside the bracket come as one selectionChanged() after batchEnded().
class EditorObserver {
public:
    virtual ~EditorObserver() = default;
    // Before `removedLength` bytes at `position` are replaced, while they are still there.
    virtual void textAboutToChange(TextPos position, TextPos removedLength, bool inBatch) = 0;
    virtual void textChanged(const TextChange& change, bool inBatch) = 0;
    virtual void batchEnded() = 0;
    virtual void selectionChanged() = 0;
    // The whole text was replaced (load, clear).
    virtual void documentReset() = 0;
};

} // namespace pomira
