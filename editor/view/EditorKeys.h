// The editor's own keys: which action a key press names.
#pragma once

class QKeyEvent;

namespace pomira {

// What a key asks of the editor. Motions extend the selection when Shift is held.
enum class EditorAction {
    None,                // not the editor's: typed as text when printable, else passed on
    Ignore,              // the editor's, doing nothing (Insert alone, Ctrl+Shift+Insert)
    NextCluster,         // ↓
    PreviousCluster,     // ↑
    NextWord,            // Ctrl+↓
    PreviousWord,        // Ctrl+↑
    NextColumn,          // ←
    PreviousColumn,      // →
    NextLineStart,       // Ctrl+←
    LineStartOrPrevious, // Ctrl+→: the line's start, or the line before's when already there
    ColumnStart,         // Home (the line's start with wrapping off)
    ColumnEnd,           // End
    DocumentStart,       // Ctrl+Home
    DocumentEnd,         // Ctrl+End
    PageForward,         // Page Down: a viewport of columns to the left
    PageBack,            // Page Up
    DeleteBackward,      // Backspace (the selection when there is one)
    DeleteWordBackward,  // Ctrl+Backspace
    DeleteForward,       // Delete
    DeleteWordForward,   // Ctrl+Delete
    Cut,                 // Ctrl+X, Shift+Delete
    Copy,                // Ctrl+C, Ctrl+Insert
    Paste,               // Ctrl+V, Shift+Insert
    SelectAll,           // Ctrl+A
    Undo,                // Ctrl+Z
    Redo,                // Ctrl+Y, Ctrl+Shift+Z
    NewLine,             // Return, Enter
    Tab,                 // Tab (without Ctrl or Alt): a tab character, never a focus move
};

class EditorKeys {
public:
    static EditorAction actionFor(const QKeyEvent& key);
    // Whether the key press is the editor's even where a window shortcut has the same keys: a
    // printable character, or one of the editor's Ctrl keys.
    static bool overridesShortcut(const QKeyEvent& key);

private:
    static bool ownsControlKey(int key);
};

} // namespace pomira
