// Window helpers that the program's commands use: the drawing lock and keyboard focus.
#pragma once

class QWidget;

namespace pomira {

// Stops all drawing of `window` until the lock is released; only one window may be locked at a
// time (false when another one is). nullptr releases the lock and repaints the window once.
bool lockDrawing(QWidget* window);

// Makes `widget`'s window the active one and gives `widget` the keyboard focus (a window passes
// it on to its focus proxy, the main window to its editor).
void activateAndFocus(QWidget* widget);

} // namespace pomira
