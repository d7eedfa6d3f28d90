// A shown vertical editor alone in a plain window, for the editor's own figures: paints and keys.
#pragma once

#include "editor/view/VerticalTextEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSize>
#include <QWidget>

namespace pomira::bench {

class BenchEditor {
public:
    BenchEditor(QSize size, bool wrap, const CodePage& codePage = CodePage::current())
        : edit(new VerticalTextEdit(&window, codePage))
    {
        window.resize(size);
        edit->resize(size);
        edit->setWordWrap(wrap);
        window.show();
        QApplication::processEvents();
    }

    // Paints the whole viewport at once.
    void paint() { edit->viewport()->repaint(); }
    // One key press into the editor, then the paint it asks for.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(edit, &press);
        paint();
    }

    QWidget window;
    VerticalTextEdit* edit;
};

} // namespace pomira::bench
