// A document with its editor, window and application object, driven through the fake boxes and dialogs.
#pragma once

#include "document/DocumentCommands.h"
#include "editor/view/VerticalTextEdit.h"
#include "platform/desktop/Application.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/fakes/FakeFileDialogService.h"
#include "platform/fakes/FakeMessageService.h"
#include "tests/support/TempDir.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace pomira::test {

class DocumentFixture : public ::testing::Test {
protected:
    DocumentFixture()
        : edit(&form), app(messages), openDialog(FileDialogKind::Open, dialogs, &form),
          saveDialog(FileDialogKind::Save, dialogs, &form), doc(form, edit, app, openDialog, saveDialog, edit.document().codePage())
    {
        DocumentCommands::setUpOpenDialog(openDialog);
        DocumentCommands::setUpSaveDialog(saveDialog);
        app.setTitle(QStringLiteral("ﾎﾟﾐﾗ"));
        app.setMainWindow(&form);
        doc.markUntitled();
    }

    // Runs a command as the form's handlers do: an exception goes to the error report.
    bool run(const std::function<void()>& command) { return app.guard(command); }

    // Types `text` at the end, as the user would.
    void type(std::string_view text)
    {
        edit.setSelectionStart(edit.document().length());
        edit.replaceSelection(text);
    }

    // Back to an empty untitled document with no boxes or dialogs recorded.
    void fresh()
    {
        edit.setModified(false);
        doc.resetDocument();
        messages.shown.clear();
        messages.answers.clear();
        dialogs.shown.clear();
        dialogs.answers.clear();
    }

    // A named document holding `text` on disk, then changed in the editor.
    std::string openChanged(const std::string& name, std::string_view text)
    {
        const std::string path = dir.write(name, text);
        dialogs.answers.push_back(path);
        doc.open();
        type("+");
        dialogs.shown.clear();
        return path;
    }

    std::vector<MessageBoxRequest> errorBoxes() const
    {
        std::vector<MessageBoxRequest> found;
        for (const MessageBoxRequest& box : messages.shown)
            if (box.icon == MessageIcon::Error)
                found.push_back(box);
        return found;
    }

    TempDir dir;
    QWidget form;
    VerticalTextEdit edit;
    FakeMessageService messages;
    Application app;
    FakeFileDialogService dialogs;
    FileDialog openDialog;
    FileDialog saveDialog;
    DocumentCommands doc;
};

} // namespace pomira::test
