// A shown editor of a usual window size in a plain window, with its find and replace dialogs: the
// editor's own figures, without the main window around it.
#pragma once

#include "editor/view/VerticalTextEdit.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/MessageService.h"
#include "search/FindDialog.h"
#include "search/ReplaceDialog.h"

#include <QString>
#include <QWidget>

#include <string>

namespace pomira::bench {

class BenchEditor {
public:
    explicit BenchEditor(bool wrap = true, const CodePage& codePage = CodePage::current());
    BenchEditor(const BenchEditor&) = delete;
    BenchEditor& operator=(const BenchEditor&) = delete;

    // The viewport painted at once, without the event loop.
    void paint() { edit->viewport()->repaint(); }
    // A key press sent straight to the editor, then the paint.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});

private:
    class SilentMessages : public MessageService {
    public:
        MessageAnswer show(const MessageBoxRequest&, QWidget*) override { return MessageAnswer::Ok; }
    };
    SilentMessages messages_;

public:
    Application app{messages_};
    QWidget window;
    VerticalTextEdit* edit;
    FindDialog* findDialog = new FindDialog(edit->document().codePage(), &window);
    ReplaceDialog* replaceDialog = new ReplaceDialog(edit->document().codePage(), &window);
};

} // namespace pomira::bench
