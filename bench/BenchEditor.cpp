// The benchmarks' plain editor window.
#include "bench/BenchEditor.h"

#include <QApplication>
#include <QKeyEvent>

namespace pomira::bench {

// Shows an editor in a plain window and drives it synchronously, so that a caller timing a key
// press also times the repaint that follows it.
BenchEditor::BenchEditor(bool wrap, const CodePage& codePage) : edit(new VerticalTextEdit(&window, codePage))
{
    window.resize(800, 600);
    edit->resize(800, 600);
    edit->setVerticalLayout();
    edit->setWordWrap(wrap);
    window.show();
    QApplication::processEvents();
}

void BenchEditor::key(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QApplication::sendEvent(edit, &press);
    paint();
}

} // namespace pomira::bench
