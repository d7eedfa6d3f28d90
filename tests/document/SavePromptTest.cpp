// The save prompt before New, Open, a drop and a close, answered every way.
#include "tests/document/DocumentFixture.h"
#include "tests/support/ShownNames.h"

#include <sys/stat.h>

namespace pomira::test {
namespace {

// Puts each command that would discard the text in front of a changed document and checks what
// every prompt answer does to document, file, titles and dialogs. A test prepares a document,
// queues the answers for the fake message box and dialogs, then runs the command; runCommand
// reduces the outcome to whether it went on, and expectStopped or expectWentOn checks the details.
// The queues must be filled before the command runs, and the dialog answers are used in the order
// in which the dialogs open.
enum class Command { New, Open, Drop, Close };

// Gives the trace a readable command name when a combination fails.
const char* name(Command c)
{
    switch (c) {
    case Command::New: return "New";
    case Command::Open: return "Open";
    case Command::Drop: return "Drop";
    case Command::Close: return "Close";
    }
    return "?";
}

class SavePrompt : public DocumentFixture {
protected:
    // Runs the command with `other` as the file to open; true when it went on past the prompt.
    bool runCommand(Command command, const std::string& other)
    {
        bool wentOn = false;
        run([&] {
            switch (command) {
            case Command::New: doc.newDocument(); break;
            case Command::Open:
                // This choice is meant for the open dialog. It reaches it only if the current
                // document already has a name, since saving an untitled one would open the save
                // dialog first and take the choice.
                dialogs.answers.push_back(other);
                doc.open();
                break;
            case Command::Drop: doc.openDroppedFiles({other}); break;
            case Command::Close: wentOn = doc.closeQuery(); break;
            }
        });
        // New, Open and Drop return nothing to test here, so the outcome is read from the modified
        // flag. This works because the callers start with a changed document and a readable other
        // file: going on ends with a clean document, stopping keeps the flag set.
        if (command != Command::Close)
            wentOn = !edit.isModified();
        return wentOn;
    }

    void expectStopped(Command command, const std::string& path)
    {
        EXPECT_EQ(doc.fileName(), path);
        // The text is what openChanged leaves for a file holding "old", so this check fits only
        // documents prepared that way.
        EXPECT_EQ(edit.document().text(), "old+");
        EXPECT_TRUE(edit.isModified());
        EXPECT_EQ(form.windowTitle(), test::shown(path) + u" - ﾎﾟﾐﾗ"_qs);
        // The application title carries the bare file name, while the window title is built from
        // the whole path.
        EXPECT_EQ(app.title(), u"a.txt - ﾎﾟﾐﾗ");
        if (command == Command::Open) {
            for (const FileDialogRequest& shown : dialogs.shown) {
                EXPECT_NE(shown.kind, FileDialogKind::Open) << "the open dialog showed after the prompt stopped";
            }
        }
    }

    void expectWentOn(Command command, const std::string& other)
    {
        switch (command) {
        case Command::New:
            EXPECT_TRUE(doc.isUntitled());
            EXPECT_EQ(edit.document().text(), "");
            EXPECT_EQ(form.windowTitle(), u"無題 - ﾎﾟﾐﾗ");
            EXPECT_EQ(app.title(), u"無題 - ﾎﾟﾐﾗ");
            break;
        case Command::Open:
        case Command::Drop:
            EXPECT_EQ(doc.fileName(), other);
            EXPECT_EQ(edit.document().text(), "other");
            EXPECT_EQ(app.title(), u"b.txt - ﾎﾟﾐﾗ");
            break;
        case Command::Close: break;
        }
        // Close is left out, since closeQuery only answers whether closing may go on and loads no
        // new document.
        if (command != Command::Close) {
            EXPECT_FALSE(edit.isModified());
        }
    }
};

TEST_F(SavePrompt, EveryAnswerForEveryCommand)
{
    struct Case {
        MessageAnswer answer;
        bool goesOn;
        bool saves;
    };
    const Case cases[] = {
        {MessageAnswer::Yes, true, true},
        {MessageAnswer::No, true, false},
        {MessageAnswer::Cancel, false, false},
        {MessageAnswer::Failed, false, false}, // a box that could not open is no consent
    };
    for (Command command : {Command::New, Command::Open, Command::Drop, Command::Close}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << name(command) << " answered " << static_cast<int>(c.answer));
            // Every combination needs a new start, because a command that went on has replaced the
            // document the next one would need.
            fresh();
            const std::string path = openChanged("a.txt", "old");
            const std::string other = dir.write("b.txt", "other");
            // Cleared after the preparation, so that the count of one below belongs to the command
            // alone.
            messages.shown.clear();
            messages.answers = {c.answer};

            const bool wentOn = runCommand(command, other);

            // An ASSERT, because the next line reads the first box and must not do so on an empty
            // list.
            ASSERT_EQ(messages.shown.size(), 1u);
            const MessageBoxRequest& box = messages.shown[0];
            EXPECT_EQ(box.text, QStringLiteral("ﾌｧｲﾙ ") + test::shown(path) +
                                    u" の内容が変更されています。\r\r変更を保存しますか？"_qs);
            EXPECT_EQ(box.caption, u"ﾎﾟﾐﾗ");
            EXPECT_EQ(box.buttons, MessageButtons::YesNoCancel);
            EXPECT_EQ(box.icon, MessageIcon::Warning);
            EXPECT_EQ(box.defaultButton, MessageAnswer::Yes);

            EXPECT_EQ(wentOn, c.goesOn);
            // Only Yes may touch the file: it then holds "old+", and after the other three answers
            // it still holds "old".
            EXPECT_EQ(TempDir::read(path), c.saves ? "old+" : "old");
            if (c.goesOn)
                expectWentOn(command, other);
            else
                expectStopped(command, path);
            // Updates must be on again on both ways out, or the window would stop repainting.
            EXPECT_TRUE(form.updatesEnabled());
        }
    }
}

TEST_F(SavePrompt, YesWithAFailingSaveStopsTheCommand)
{
    for (Command command : {Command::New, Command::Open, Command::Drop, Command::Close}) {
        SCOPED_TRACE(name(command));
        fresh();
        const std::string path = openChanged("a.txt", "old");
        ::chmod(path.c_str(), 0444);
        const std::string other = dir.write("b.txt", "other");
        messages.shown.clear();
        messages.answers = {MessageAnswer::Yes};

        // The user agreed to save, but the file is read-only. Going on now would lose the change,
        // so a failed save has to stop the command just as Cancel does.
        EXPECT_FALSE(runCommand(command, other));

        // The list of shown boxes also holds the prompt, so the error report is picked out before
        // counting.
        const auto errors = errorBoxes();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, QStringLiteral("ﾌｧｲﾙ ") + test::shown(path) + u" を作成できません."_qs);
        EXPECT_EQ(errors[0].caption, u"a.txt - ﾎﾟﾐﾗ");
        EXPECT_EQ(TempDir::read(path), "old");
        // The old document must still be there with its change, so that the user can save it
        // elsewhere.
        expectStopped(command, path);
        ::chmod(path.c_str(), 0644);
    }
}

TEST_F(SavePrompt, YesForAnUntitledDocumentThenCancellingTheSaveDialogStops)
{
    for (Command command : {Command::New, Command::Open, Command::Drop, Command::Close}) {
        SCOPED_TRACE(name(command));
        fresh();
        type("draft");
        const std::string other = dir.write("b.txt", "other");
        messages.shown.clear();
        dialogs.shown.clear();
        messages.answers = {MessageAnswer::Yes};

        bool wentOn = false;
        // runCommand cannot be used here: for Open it queues the other file as a dialog answer,
        // and the save dialog would take it as the name to save under. With no answer queued the
        // dialog is cancelled.
        run([&] {
            switch (command) {
            case Command::New: doc.newDocument(); wentOn = !edit.isModified(); break;
            case Command::Open: doc.open(); wentOn = !edit.isModified(); break;
            case Command::Drop: doc.openDroppedFiles({other}); wentOn = !edit.isModified(); break;
            case Command::Close: wentOn = doc.closeQuery(); break;
            }
        });

        EXPECT_FALSE(wentOn);
        ASSERT_EQ(dialogs.shown.size(), 1u) << "only the save dialog, never the open dialog";
        EXPECT_EQ(dialogs.shown[0].kind, FileDialogKind::Save);
        // The dialog proposes the untitled name with the extension added.
        EXPECT_EQ(dialogs.shown[0].fileName, "無題.txt");
        EXPECT_TRUE(doc.isUntitled());
        EXPECT_EQ(edit.document().text(), "draft");
        EXPECT_TRUE(edit.isModified());
        // Cancelling is a decision and not a failure, so nothing is reported.
        EXPECT_TRUE(errorBoxes().empty());
    }
}

TEST_F(SavePrompt, YesForAnUntitledDocumentSavesUnderTheChosenNameBeforeOpening)
{
    type("draft");
    const std::string chosen = dir.file("下書き.txt");
    const std::string other = dir.write("b.txt", "other");
    messages.answers = {MessageAnswer::Yes};
    // The order matters: the save dialog takes the first answer and the open dialog the second.
    dialogs.answers = {chosen, other};

    ASSERT_TRUE(run([&] { doc.open(); }));

    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.shown[1].kind, FileDialogKind::Open);
    // The draft has to be on disk under the chosen name before the other file takes its place.
    EXPECT_EQ(TempDir::read(chosen), "draft");
    EXPECT_EQ(doc.fileName(), other);
}

TEST_F(SavePrompt, CancellingTheOpenDialogAfterYesLeavesTheDocumentSaved)
{
    const std::string path = openChanged("a.txt", "old");
    messages.answers = {MessageAnswer::Yes};
    // The save has already happened when the open dialog is cancelled, so the document keeps its
    // name and text but is no longer modified. The cancel counts as a normal end of the command.
    ASSERT_TRUE(run([&] { doc.open(); })); // the open dialog answers cancel

    EXPECT_EQ(TempDir::read(path), "old+");
    EXPECT_EQ(doc.fileName(), path);
    EXPECT_FALSE(edit.isModified());
}

TEST_F(SavePrompt, NoPromptWhenUnchangedAndNoneForSaveAs)
{
    const std::string path = dir.write("a.txt", "old");
    dialogs.answers = {path};
    run([&] { doc.open(); });
    run([&] { doc.newDocument(); });
    run([&] { EXPECT_TRUE(doc.closeQuery()); });
    // From here on the document is changed, which shows that Save As skips the prompt because of
    // what it is and not because there was nothing to save.
    type("x");
    run([&] { doc.saveAs(); }); // cancelled in the dialog
    EXPECT_TRUE(messages.shown.empty());
    // A cancelled Save As must not clear the flag.
    EXPECT_TRUE(edit.isModified());
}

} // namespace
} // namespace pomira::test
