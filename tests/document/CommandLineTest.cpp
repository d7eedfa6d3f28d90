// Opening the file named by the first command-line argument at start-up.
#include "tests/document/DocumentFixture.h"
#include "tests/support/ShownNames.h"

#include <filesystem>
#include <sys/stat.h>

namespace pomira::test {
namespace {

class CommandLine : public DocumentFixture {
protected:
    // The old folder is stored before the body changes it. The base class has already made `dir`,
    // so relative names in these tests resolve inside it.
    CommandLine() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(dir.path()); }
    // The working folder belongs to the whole process, so it must be put back for later tests.
    // This body runs before the base's members are destroyed, so the process has left `dir` by
    // then.
    ~CommandLine() override { std::filesystem::current_path(previous_); }

    // The document steps of start-up, as the form runs them.
    bool startWith(const std::string& argument)
    {
        // False means that an exception reached the error report. The untitled state is set first,
        // so a failed open has a valid document to fall back to.
        return run([&] {
            doc.markUntitled();
            doc.openCommandLineFile(argument);
        });
    }

private:
    std::filesystem::path previous_;
};

TEST_F(CommandLine, ARelativeNameStaysRelativeInCaptionAndPrompt)
{
    std::filesystem::create_directory(dir.file("sub"));
    dir.write("sub/rel.txt", "line\n");
    ASSERT_TRUE(startWith("sub/rel.txt"));
    EXPECT_EQ(doc.fileName(), "sub/rel.txt");
    EXPECT_EQ(edit.document().text(), "line\r\n");
    EXPECT_EQ(form.windowTitle(), test::shown(u"sub/rel.txt - ﾎﾟﾐﾗ"_qs));
    // The application title carries only the last part of the name, while the window caption keeps
    // the relative path as it was given.
    EXPECT_EQ(app.title(), u"rel.txt - ﾎﾟﾐﾗ");
    EXPECT_FALSE(edit.isModified());

    type("x");
    messages.answers = {MessageAnswer::Yes};
    // run only tells whether an exception was reported, so the answer of closeQuery is checked
    // inside the command.
    ASSERT_TRUE(run([&] { EXPECT_TRUE(doc.closeQuery()); }));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, test::shown(u"ﾌｧｲﾙ sub/rel.txt の内容が変更されています。\r\r変更を保存しますか？"_qs));
    // The LF became CR LF on loading, and "x" was typed after it. The save went through the
    // relative name, which works only while the working folder is unchanged.
    EXPECT_EQ(TempDir::read(dir.file("sub/rel.txt")), "line\r\nx");
}

TEST_F(CommandLine, TheOpenDialogStartsAtTheDocumentWhereverItCameFrom)
{
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_directory(dir.file("other"));
    dir.write("sub/rel.txt", "a");
    const std::string dropped = dir.write("other/b.txt", "b");
    const std::string chosen = dir.write("c.txt", "c");
    // Opens the dialog with no answer queued and returns the name it proposed. The marker text
    // keeps a dialog that never came up apart from one that proposed an empty name.
    auto openProposal = [&] {
        dialogs.shown.clear();
        EXPECT_TRUE(run([&] { doc.open(); })); // cancelled
        return dialogs.shown.empty() ? std::string("(no dialog)") : dialogs.shown.back().fileName;
    };

    // Untitled at start: the working folder, as before.
    ASSERT_TRUE(startWith(""));
    EXPECT_EQ(openProposal(), "");
    EXPECT_EQ(dialogs.shown.back().folder, "");

    // A relative command-line name is proposed as the whole path it names.
    ASSERT_TRUE(startWith("sub/rel.txt"));
    // Only the proposal is made absolute; the document keeps the relative name.
    EXPECT_EQ(openProposal(), dir.file("sub/rel.txt"));
    EXPECT_EQ(doc.fileName(), "sub/rel.txt");

    ASSERT_TRUE(run([&] { doc.openDroppedFiles({dropped}); }));
    EXPECT_EQ(openProposal(), dropped);

    // A choice made in the dialog, then the document saved elsewhere.
    dialogs.answers = {chosen};
    ASSERT_TRUE(run([&] { doc.open(); }));
    const std::string savedAs = dir.file("sub/d.txt");
    dialogs.answers = {savedAs};
    ASSERT_TRUE(run([&] { doc.saveAs(); }));
    EXPECT_EQ(openProposal(), savedAs);

    // Untitled again: the dialog's own previous choice and its folder.
    ASSERT_TRUE(run([&] { doc.newDocument(); }));
    // The proposal is the file last chosen in the open dialog, not the one saved since: the save
    // dialog is a separate object, and the cancelled openings in between leave the choice as it
    // was.
    EXPECT_EQ(openProposal(), chosen);
    EXPECT_EQ(dialogs.shown.back().folder, dir.path());
}

TEST_F(CommandLine, AnEmptyArgumentOpensNothing)
{
    ASSERT_TRUE(startWith(""));
    EXPECT_TRUE(doc.isUntitled());
    EXPECT_EQ(form.windowTitle(), u"無題 - ﾎﾟﾐﾗ");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CommandLine, AFileThatCannotBeOpenedIsReportedAndTheDocumentStaysUntitled)
{
    // Both long names are over Linux's limits of 255 bytes for one component and 4096 for a path.
    // The 40 slashes in the second count as one separator when a path is resolved, but they still
    // add to its length. The "." in the list is the working folder, a directory.
    const std::string longName(5000, 'n');
    const std::string longPath = dir.path() + std::string(40, '/') + std::string(33000, 'p');
    for (const std::string& argument : {std::string("missing.txt"), std::string("."), longName, longPath}) {
        SCOPED_TRACE(argument.substr(0, 40));
        messages.shown.clear();
        EXPECT_FALSE(startWith(argument));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("ﾌｧｲﾙ ") + test::shown(argument) + u" は開けません."_qs);
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
        EXPECT_EQ(messages.shown[0].caption, u"無題 - ﾎﾟﾐﾗ");
        EXPECT_TRUE(doc.isUntitled());
        EXPECT_EQ(form.windowTitle(), u"無題 - ﾎﾟﾐﾗ");
        EXPECT_EQ(edit.document().length(), 0);
    }
}

TEST_F(CommandLine, AFileNamedLikeTheUntitledMarkerLoadsButStaysUntitled)
{
    dir.write("無題", "中身");
    ASSERT_TRUE(startWith("無題"));
    EXPECT_EQ(edit.document().text(), "中身");
    // Whether a document is untitled goes by its name alone, so this one counts as untitled
    // although it came from disk. That is why the save below asks for a name instead of writing
    // over the file.
    EXPECT_TRUE(doc.isUntitled());

    ASSERT_TRUE(run([&] { doc.save(); })); // asks for a name; cancelled
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].fileName, "無題.txt");
    EXPECT_EQ(TempDir::read(dir.file("無題")), "中身");
}

} // namespace
} // namespace pomira::test
