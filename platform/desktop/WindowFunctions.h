// Keyboard focus for the program's commands.
#pragma once

class QDialog;
class QWidget;

namespace pomira {

// Makes `widget`'s window the active one and gives `widget` the keyboard focus (a window passes
// it on to its focus proxy, the main window to its editor).
void activateAndFocus(QWidget* widget);

// Runs `dialog` modally and returns its result. When it closes, the window that was active before
// it opened is active again, its focus widget with the keyboard, with or without a window manager.
int execReturningFocus(QDialog& dialog);

} // namespace pomira
