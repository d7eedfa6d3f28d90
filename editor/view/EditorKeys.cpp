// The key table of the editor: arrows by the vertical layout (↓ on down the column, ← to the next column), editing and clipboard keys.
#include "editor/view/EditorKeys.h"

#include <QKeyEvent>

namespace pomira {

// Keys with a fixed meaning come first, then the Ctrl letters. Shift changes the action just for
// Delete, Insert and Z; for motions the caller reads it from the event to extend the selection.
EditorAction EditorKeys::actionFor(const QKeyEvent& e)
{
    const bool shift = e.modifiers() & Qt::ShiftModifier;
    const bool ctrl = e.modifiers() & Qt::ControlModifier;
    const bool alt = e.modifiers() & Qt::AltModifier;
    using A = EditorAction;
    switch (e.key()) {
    case Qt::Key_Down: return ctrl ? A::NextWord : A::NextCluster;
    case Qt::Key_Up: return ctrl ? A::PreviousWord : A::PreviousCluster;
    case Qt::Key_Left: return ctrl ? A::NextLineStart : A::NextColumn;
    case Qt::Key_Right: return ctrl ? A::LineStartOrPrevious : A::PreviousColumn;
    case Qt::Key_Home: return ctrl ? A::DocumentStart : A::ColumnStart;
    case Qt::Key_End: return ctrl ? A::DocumentEnd : A::ColumnEnd;
    case Qt::Key_PageDown: return A::PageForward;
    case Qt::Key_PageUp: return A::PageBack;
    case Qt::Key_Backspace: return ctrl ? A::DeleteWordBackward : A::DeleteBackward;
    case Qt::Key_Delete:
        if (shift && !ctrl)
            return A::Cut;
        return ctrl ? A::DeleteWordForward : A::DeleteForward;
    case Qt::Key_Insert:
        if (ctrl && !shift)
            return A::Copy;
        if (shift && !ctrl)
            return A::Paste;
        // Ignore rather than None, so that the caller stops here and does not pass the key on.
        return A::Ignore;
    case Qt::Key_Return:
    case Qt::Key_Enter: return A::NewLine;
    case Qt::Key_Tab:
        if (!ctrl && !alt)
            return A::Tab;
        // With Ctrl or Alt, Tab ends as None and keeps its usual meaning outside the editor.
        break;
    default: break;
    }
    // Ctrl+Alt is left out because AltGr can arrive as that pair and types characters.
    if (ctrl && !alt) {
        switch (e.key()) {
        case Qt::Key_Z: return shift ? A::Redo : A::Undo;
        case Qt::Key_Y: return A::Redo;
        case Qt::Key_C: return A::Copy;
        case Qt::Key_X: return A::Cut;
        case Qt::Key_V: return A::Paste;
        case Qt::Key_A: return A::SelectAll;
        default: break;
        }
    }
    return A::None;
}

bool EditorKeys::overridesShortcut(const QKeyEvent& key)
{
    // Shift and the keypad flag are masked out, so capitals and keypad digits count as plain
    // typing.
    const auto mods = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool printable = !key.text().isEmpty() && key.text().at(0).isPrint();
    return (mods == Qt::NoModifier && printable) || (mods == Qt::ControlModifier && ownsControlKey(key.key()));
}

// Goes with the Ctrl cases of actionFor(): a Ctrl key missing here loses to a window shortcut on
// the same keys, even when actionFor() has an action for it.
bool EditorKeys::ownsControlKey(int key)
{
    switch (key) {
    case Qt::Key_Z:
    case Qt::Key_Y:
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
    case Qt::Key_A:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return true;
    default: return false;
    }
}

} // namespace pomira
