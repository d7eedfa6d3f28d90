// Saves over a file that another program changed after it was opened or last saved: asked first.
#include "tests/document/DocumentFixture.h"
#include "tests/support/ShownNames.h"

#include <chrono>
#include <filesystem>

namespace pomira::test {
namespace {

class ChangedOnDisk : public DocumentFixture {
protected:
    QString question(const std::string& path) const
    {
        return QStringLiteral("ﾌｧｲﾙ ") + test::shown(path) +
               QStringLiteral(" は他のﾌﾟﾛｸﾞﾗﾑによって変更されています。上書きしますか?");
    }

    // The boxes shown that ask about a changed file.
    std::vector<MessageBoxRequest> questions() const
    {
        std::vector<MessageBoxRequest> found;
        for (const MessageBoxRequest& box : messages.shown)
            if (box.buttons == MessageButtons::YesNo)
                found.push_back(box);
        return found;
    }
};

TEST_F(ChangedOnDisk, SaveAsksAndNoKeepsTheOtherProgramsText)
{
    const std::string path = openChanged("表.txt", "old");
    dir.write("表.txt", "theirs");

    messages.answers = {MessageAnswer::No};
    EXPECT_TRUE(run([&] { doc.save(); }));
    ASSERT_EQ(messages.shown.size(), 1u);
    const MessageBoxRequest& box = messages.shown[0];
    // The file is named as the caption names it.
    QString shown = form.windowTitle();
    shown.chop(QStringLiteral(" - ﾎﾟﾐﾗ").size());
    EXPECT_EQ(box.text, QStringLiteral("ﾌｧｲﾙ ") + shown + QStringLiteral(" は他のﾌﾟﾛｸﾞﾗﾑによって変更されています。上書きしますか?"));
    EXPECT_EQ(box.caption, u"ﾎﾟﾐﾗ");
    EXPECT_EQ(box.buttons, MessageButtons::YesNo);
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    EXPECT_EQ(TempDir::read(path), "theirs");
    EXPECT_TRUE(edit.isModified());
    EXPECT_EQ(doc.fileName(), path);

    // Asked again, since nothing was written; Yes writes over it.
    messages.shown.clear();
    messages.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(run([&] { doc.save(); }));
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_TRUE(errorBoxes().empty());
    EXPECT_EQ(TempDir::read(path), "old+");
    EXPECT_FALSE(edit.isModified());

    // The save recorded the file anew: the next save does not ask.
    messages.shown.clear();
    type("!");
    EXPECT_TRUE(run([&] { doc.save(); }));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(TempDir::read(path), "old+!");
}

TEST_F(ChangedOnDisk, EveryWayOfChangingTheFileIsNoticed)
{
    const struct {
        const char* what;
        std::function<void(const std::string&)> change;
    } changes[] = {
        {"rewritten in place", [](const std::string& p) { std::filesystem::resize_file(p, 1); }},
        {"replaced by rename", [this](const std::string& p) {
             const std::string other = dir.write("other.tmp", "old");
             std::filesystem::rename(other, p);
         }},
        {"only touched", [](const std::string& p) {
             std::filesystem::last_write_time(p, std::filesystem::last_write_time(p) - std::chrono::hours(24 * 365));
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        fresh();
        const std::string path = openChanged("a.txt", "old");
        c.change(path);
        const std::string theirs = TempDir::read(path);
        messages.answers = {MessageAnswer::No};
        EXPECT_TRUE(run([&] { doc.save(); }));
        EXPECT_EQ(questions().size(), 1u);
        EXPECT_EQ(TempDir::read(path), theirs);
        EXPECT_TRUE(edit.isModified());
    }
}

TEST_F(ChangedOnDisk, TheSavePromptsYesAsksTooAndNoStopsTheCommand)
{
    const std::string path = openChanged("a.txt", "old");
    dir.write("a.txt", "theirs");
    const std::string other = dir.write("b.txt", "other");
    // Close: Yes to saving the changes, No to writing over the other program's text.
    messages.answers = {MessageAnswer::Yes, MessageAnswer::No};
    bool mayClose = true;
    EXPECT_TRUE(run([&] { mayClose = doc.closeQuery(); }));
    EXPECT_FALSE(mayClose);
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(questions().size(), 1u);
    EXPECT_EQ(TempDir::read(path), "theirs");
    EXPECT_TRUE(edit.isModified());
    // Open: the same answers keep the document and show no open dialog.
    messages.shown.clear();
    messages.answers = {MessageAnswer::Yes, MessageAnswer::No};
    dialogs.answers = {other};
    EXPECT_TRUE(run([&] { doc.open(); }));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(doc.fileName(), path);
    EXPECT_EQ(edit.document().text(), "old+");
    // Yes and Yes save and go on.
    messages.shown.clear();
    messages.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
    EXPECT_TRUE(run([&] { doc.open(); }));
    EXPECT_EQ(TempDir::read(path), "old+");
    EXPECT_EQ(doc.fileName(), other);
    EXPECT_EQ(edit.document().text(), "other");
}

TEST_F(ChangedOnDisk, SaveAsAsksOnlyForTheDocumentsOwnFile)
{
    const std::string path = openChanged("a.txt", "old");
    dir.write("a.txt", "theirs");
    // Another name: no question, and the changed file stays theirs.
    const std::string elsewhere = dir.file("b.txt");
    dialogs.answers = {elsewhere};
    EXPECT_TRUE(run([&] { doc.saveAs(); }));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(TempDir::read(elsewhere), "old+");
    EXPECT_EQ(TempDir::read(path), "theirs");
    EXPECT_EQ(doc.fileName(), elsewhere);

    // The document's own file, also under another spelling of its name.
    dir.write("b.txt", "theirs again");
    type("!");
    const std::string sameFile = dir.path() + "/./b.txt";
    for (const std::string& chosen : {elsewhere, sameFile}) {
        SCOPED_TRACE(chosen);
        messages.shown.clear();
        messages.answers = {MessageAnswer::No};
        dialogs.answers = {chosen};
        EXPECT_TRUE(run([&] { doc.saveAs(); }));
        ASSERT_EQ(questions().size(), 1u);
        EXPECT_EQ(questions()[0].text, question(elsewhere));
        EXPECT_EQ(TempDir::read(elsewhere), "theirs again");
        EXPECT_TRUE(edit.isModified());
        EXPECT_EQ(doc.fileName(), elsewhere);
    }
}

TEST_F(ChangedOnDisk, AFileThatIsGoneOrUnchangedIsSavedWithoutAsking)
{
    const std::string path = openChanged("a.txt", "old");
    EXPECT_TRUE(run([&] { doc.save(); }));
    type("!");
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_TRUE(run([&] { doc.save(); }));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(TempDir::read(path), "old+!");
    // A new document knows no file: saving it under the old name does not ask either.
    fresh();
    dir.write("a.txt", "theirs");
    type("new");
    dialogs.answers = {path};
    EXPECT_TRUE(run([&] { doc.save(); }));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(TempDir::read(path), "new");
}

} // namespace
} // namespace pomira::test
