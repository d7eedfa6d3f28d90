// Counts the key presses other than modifier keys that reach the widgets it watches.
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace pomira::test {

class KeyCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
                ++presses;
        }
        return false;
    }
};

} // namespace pomira::test
