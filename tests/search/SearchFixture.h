// A main window stand-in with the editor, both search dialogs and the search commands bound as the form binds them.
#pragma once

#include "editor/view/VerticalTextEdit.h"
#include "platform/text/CodePage.h"
#include "platform/desktop/Application.h"
#include "search/FindDialog.h"
#include "search/ReplaceDialog.h"
#include "platform/fakes/FakeMessageService.h"
#include "search/SearchCommands.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Readable failures for texts of the dialogs and boxes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace pomira::test {

class SearchWindow {
public:
    explicit SearchWindow(CodePage::Kind kind = CodePage::Kind::Utf8)
        : codePage(kind), app(messages), window(std::make_unique<QWidget>())
    {
        app.setTitle(QStringLiteral("無題 - ﾎﾟﾐﾗ"));
        app.setMainWindow(window.get());
        edit = new VerticalTextEdit(window.get(), codePage);
        edit->resize(400, 300);
        window->setFocusProxy(edit);
        findDialog = new FindDialog(codePage, window.get());
        replaceDialog = new ReplaceDialog(codePage, window.get());
        commands = std::make_unique<SearchCommands>(app, *window, *edit, *findDialog, *replaceDialog);
        findDialog->onFind = [this](FindDialog* sender) { commands->findFromDialog(*sender); };
        replaceDialog->onFind = [this](FindDialog* sender) { commands->findFromDialog(*sender); };
        replaceDialog->onReplace = [this](ReplaceDialog*) { commands->replaceFromDialog(); };
    }

    // The document's bytes with the selection [start, start + length).
    void setText(const std::string& bytes, TextPos start = 0, TextPos length = 0)
    {
        edit->document().setText(bytes);
        edit->setSelectionStart(start);
        edit->setSelectionLength(length);
    }
    std::string text() const { return edit->document().text(); }

    // Opens `dialog` and types into it as a user would.
    static void fill(FindDialog& dialog, const QString& findText, bool matchCase = false, bool wholeWord = false)
    {
        dialog.execute();
        dialog.findEdit()->setText(findText);
        dialog.matchCaseBox()->setChecked(matchCase);
        dialog.wholeWordBox()->setChecked(wholeWord);
    }
    void fillReplace(const QString& findText, const QString& replacement, bool matchCase = false)
    {
        fill(*replaceDialog, findText, matchCase);
        replaceDialog->replaceEdit()->setText(replacement);
    }

    std::vector<QString> shownTexts() const
    {
        std::vector<QString> texts;
        for (const MessageBoxRequest& box : messages.shown)
            texts.push_back(box.text);
        return texts;
    }

    // Declared first so that it outlives every document and dialog that refers to it.
    const CodePage codePage;
    FakeMessageService messages;
    Application app;
    std::unique_ptr<QWidget> window;
    VerticalTextEdit* edit = nullptr;
    FindDialog* findDialog = nullptr;
    ReplaceDialog* replaceDialog = nullptr;
    std::unique_ptr<SearchCommands> commands;
};

} // namespace pomira::test
