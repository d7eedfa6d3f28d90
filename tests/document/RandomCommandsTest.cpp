// Seeded random runs of typing, New, Open, Save, Save As, drops and close requests with random
// answers and failing files, checked step by step against a plain model of the document and the disk.
#include "tests/document/DocumentFixture.h"
#include "tests/support/ShownNames.h"

#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>

namespace pomira::test {
namespace {

// Plays random commands against the real document and against a plain model, and compares the two
// after every step. The queued answers are copied before a command runs, so the model and the
// document draw the same prompt answer and dialog choices from queues of their own. The model
// works out the expected outcome first; then the command runs and its text, name, modified flag,
// title, error box and files are compared. Model, document and files carry over from step to step
// and from seed to seed, so each step builds on what the earlier ones left.
class RandomCommands : public DocumentFixture {
protected:
    // What the document and the disk should hold.
    struct Model {
        std::string name = "無題";
        std::string text;
        bool modified = false;
        std::map<std::string, std::string> disk;
        std::set<std::string> readOnly;
        bool error = false; // the command ended in the error report
    };

    std::mt19937 random{0};
    Model model;
    std::deque<MessageAnswer> answersLeft;
    std::deque<std::optional<std::string>> choicesLeft;
    std::vector<std::string> names;

    bool untitled() const { return model.name == "無題"; }

    // The model's side of the three document methods; false/"stop" ends the command.
    bool save(const std::string& path)
    {
        // A save fails for a read-only file or a missing folder, before the model's disk is
        // touched, so the old bytes must survive. A path that is merely not on the disk yet is no
        // failure: saving to new.txt creates it.
        const bool folderExists = std::filesystem::is_directory(std::filesystem::path(path).parent_path());
        if (model.readOnly.count(path) || !folderExists) {
            model.error = true;
            return false;
        }
        model.disk[path] = model.text;
        return true;
    }
    bool load(const std::string& path)
    {
        // A failed load returns before the text changes, so the old document stays as it was.
        if (!model.disk.count(path)) {
            model.error = true;
            return false;
        }
        model.text = model.disk[path];
        return true;
    }
    std::optional<std::string> choose()
    {
        std::optional<std::string> c = choicesLeft.front();
        choicesLeft.pop_front();
        return c;
    }
    // True: saved; false: cancelled (or failed, with model.error set).
    bool saveDocument()
    {
        if (!untitled()) {
            if (!save(model.name))
                return false;
            model.modified = false;
            return true;
        }
        const auto chosen = choose();
        // Cancel leaves model.error false and a failed save sets it. Either way the document stays
        // untitled and modified, because the name is taken over only after the bytes are written.
        if (!chosen || !save(*chosen))
            return false;
        model.modified = false;
        model.name = *chosen;
        return true;
    }
    bool mayGoOn()
    {
        // An unmodified document passes without a prompt and must not use up an answer.
        if (!model.modified)
            return true;
        const MessageAnswer a = answersLeft.front();
        answersLeft.pop_front();
        if (a == MessageAnswer::Yes)
            return saveDocument();
        // No goes on with the flag still set. If the following load fails, the old text therefore
        // remains and still counts as modified.
        return a == MessageAnswer::No;
    }
    void opened(const std::string& path)
    {
        if (load(path)) {
            model.name = path;
            model.modified = false;
        }
    }

    std::string anyName() { return names[random() % names.size()]; }
    std::optional<std::string> anyChoice()
    {
        if (random() % 4 == 0)
            return std::nullopt;
        return anyName();
    }
};

TEST_F(RandomCommands, AgreeWithAPlainModel)
{
    // The first three files exist from the start, d.txt lies in a folder that is never made, and
    // new.txt appears only once a save has chosen it.
    names = {dir.file("a.txt"), dir.file("b.txt"), dir.file("c.txt"), dir.file("none/d.txt"), dir.file("new.txt")};
    for (int i = 0; i < 3; ++i) {
        model.disk[names[i]] = std::string(1, char('A' + i));
        dir.write(std::filesystem::path(names[i]).filename().string(), model.disk[names[i]]);
    }
    int prompts = 0;
    int failures = 0;

    for (unsigned seed = 1; seed <= 20; ++seed) {
        random.seed(seed);
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
            const MessageAnswer answers[] = {MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel};
            messages.answers = {answers[random() % 3]};
            // Two choices are the most one command can use: Open on a changed untitled document
            // answered Yes takes the first for the save dialog and the second for the open dialog.
            dialogs.answers = {anyChoice(), anyChoice()};
            // The copies must be taken before the command runs, since the fakes' queues and the
            // model's are drawn down separately.
            answersLeft = messages.answers;
            choicesLeft = dialogs.answers;
            messages.shown.clear();
            model.error = false;

            std::function<void()> command;
            switch (random() % 9) {
            case 0:
            case 1: {
                const std::string typed = random() % 5 == 0 ? std::string("\r\n") : std::string(1, char('a' + random() % 26));
                // Typing goes to the end of the document, so the model only has to append.
                edit.setSelectionStart(edit.document().length());
                edit.replaceSelection(typed);
                model.text += typed;
                model.modified = true;
                break;
            }
            case 2:
                command = [&] { doc.newDocument(); };
                if (mayGoOn()) {
                    model.text.clear();
                    model.name = "無題";
                    model.modified = false;
                }
                break;
            case 3:
                command = [&] { doc.open(); };
                // The choice is drawn after the prompt is settled, because a save dialog inside
                // mayGoOn may have taken the first one.
                if (mayGoOn() && !model.error) {
                    if (const auto chosen = choose())
                        opened(*chosen);
                }
                break;
            case 4: {
                const std::string dropped = anyName();
                // The dropped name is captured by value: the command runs after the switch, when
                // this block's variable is gone.
                command = [&, dropped] { doc.openDroppedFiles({dropped}); };
                if (mayGoOn() && !model.error)
                    opened(dropped);
                break;
            }
            case 5:
                command = [&] { doc.save(); };
                saveDocument();
                break;
            case 6:
                command = [&] { doc.saveAs(); };
                if (const auto chosen = choose(); chosen && save(*chosen)) {
                    model.name = *chosen;
                    model.modified = false;
                }
                break;
            case 7: {
                bool expected = mayGoOn();
                // Captured by value for the same reason as the dropped name.
                command = [&, expected] { EXPECT_EQ(doc.closeQuery(), expected); };
                break;
            }
            case 8: {
                // A file turns read-only, or writable again.
                const std::string& path = names[random() % 3];
                if (model.readOnly.erase(path)) {
                    ::chmod(path.c_str(), 0644);
                } else {
                    model.readOnly.insert(path);
                    ::chmod(path.c_str(), 0444);
                }
                break;
            }
            }
            // Typing and the permission change leave the command empty, so they are not run
            // through the error handling.
            if (command) {
                EXPECT_EQ(run(command), !model.error);
            }

            ASSERT_EQ(doc.fileName(), model.name);
            ASSERT_EQ(edit.document().text(), model.text);
            ASSERT_EQ(edit.isModified(), model.modified);
            ASSERT_EQ(form.windowTitle(), test::shown(model.name) + u" - ﾎﾟﾐﾗ"_qs);
            ASSERT_EQ(errorBoxes().size(), model.error ? 1u : 0u);
            // Comparing every known file at each step also catches a write to the wrong path and a
            // failed save that damaged the old contents.
            for (const auto& [path, bytes] : model.disk) {
                ASSERT_EQ(TempDir::read(path), bytes) << path;
            }
            // The shown boxes are prompts and error reports together, so the reports are
            // subtracted.
            prompts += static_cast<int>(messages.shown.size() - errorBoxes().size());
            failures += model.error;
            ASSERT_FALSE(std::filesystem::exists(dir.file("none")));
        }
    }
    // The runs went through the prompt and the failures, not just around them.
    EXPECT_GT(prompts, 50);
    EXPECT_GT(failures, 20);
}

} // namespace
} // namespace pomira::test
