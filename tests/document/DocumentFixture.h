// A document with its editor, window and application object, driven through the fake boxes and dialogs.
#pragma once

#include "document/DocumentCommands.h"
#include "editor/TRichEdit.h"
#include "platform/TApplication.h"
#include "platform/TFileDialog.h"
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
          saveDialog(FileDialogKind::Save, dialogs, &form), doc(form, edit, app, openDialog, saveDialog)
    {
        DocumentCommands::SetUpOpenDialog(openDialog);
        DocumentCommands::SetUpSaveDialog(saveDialog);
        app.SetTitle(QStringLiteral("ﾎﾟﾐﾗ"));
        app.SetMainWindow(&form);
        doc.MarkUntitled();
    }

    // Runs a command as the form's handlers do: an exception goes to the error report.
    bool run(const std::function<void()>& command) { return app.Guard(command); }

    // Types `text` at the end, as the user would.
    void type(std::string_view text)
    {
        edit.SetSelStart(edit.Document().length());
        edit.SetSelText(text);
    }

    // Back to an empty untitled document with no boxes or dialogs recorded.
    void fresh()
    {
        edit.SetModified(false);
        doc.ResetDocument();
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
        doc.Open1Click();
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
    TRichEdit edit;
    FakeMessageService messages;
    TApplication app;
    FakeFileDialogService dialogs;
    TFileDialog openDialog;
    TFileDialog saveDialog;
    DocumentCommands doc;
};

} // namespace pomira::test
