// Keyboard focus for the program's commands.
#pragma once

class QWidget;

namespace pomira {

// Makes `widget`'s window the active one and gives `widget` the keyboard focus (a window passes
// it on to its focus proxy, the main window to its editor).
void activateAndFocus(QWidget* widget);

} // namespace pomira
