// The document commands as the main window runs them: start-up, menu items, keys, drops and closing.
#include "platform/dialogs/FileDialog.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/MainWindowLookup.h"
#include "tests/support/ShownNames.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pomira::test {
namespace {

class MainFormFlow : public MainWindowTest {
protected:
    // Sends the two events a real drag ends with. The ASSERT in here leaves this helper only, so
    // the calling test goes on after a refused drag.
    void drop(const std::vector<std::string>& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls.append(QUrl::fromLocalFile(QString::fromStdString(p)));
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        // The flag is cleared first so that the check after sendEvent proves that the window
        // accepted the drag, and doesn't just read a default.
        enter.setAccepted(false);
        QCoreApplication::sendEvent(form.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        // The mime data lives on this stack frame. A window that opens the file later must have
        // copied the paths out before this function returns.
        QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(form.get(), &event);
        EXPECT_TRUE(event.isAccepted());
    }

    TempDir dir;
    FakeFileDialogService& dialogs = fakes.fileDialogs;
};

TEST_F(MainFormFlow, StartsUntitledOrWithTheCommandLineFile)
{
    MainWindow& f = create();
    EXPECT_EQ(f.windowTitle(), u"無題 - ﾎﾟﾐﾗ");
    EXPECT_EQ(application.title(), u"無題 - ﾎﾟﾐﾗ");
    EXPECT_EQ(f.windowIconText(), u"無題 - ﾎﾟﾐﾗ");
    EXPECT_EQ(f.fileName(), "無題");

    const std::string path = dir.write("縦書き.txt", "本文\n");
    MainWindow& g = create({path, "ignored"});
    EXPECT_EQ(g.fileName(), path);
    EXPECT_EQ(g.editor()->document().text(), "本文\r\n");
    EXPECT_EQ(g.windowTitle(), test::shown(path) + u" - ﾎﾟﾐﾗ"_qs);
    EXPECT_EQ(g.windowIconText(), u"縦書き.txt - ﾎﾟﾐﾗ");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainFormFlow, AMissingCommandLineFileIsReportedBeforeTheWindowAndStopsStartUp)
{
    const std::string missing = dir.file("ない.txt");
    bool visibleDuringBox = true;
    messages.onShow = [&](const MessageBoxRequest&) {
        const MainWindow* window = findMainWindow();
        visibleDuringBox = window != nullptr && window->isVisible();
    };
    MainWindow& f = create({missing});

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("ﾌｧｲﾙ ") + test::shown(missing) + u" は開けません."_qs);
    EXPECT_EQ(messages.shown[0].caption, u"無題 - ﾎﾟﾐﾗ");
    EXPECT_FALSE(visibleDuringBox);
    EXPECT_EQ(steps.back(), "command line");
    EXPECT_EQ(f.windowTitle(), u"無題 - ﾎﾟﾐﾗ");
    EXPECT_EQ(f.editor()->document().length(), 0);
}

TEST_F(MainFormFlow, MenuItemsAndKeysReachTheCommands)
{
    MainWindow& f = create();
    f.show();
    f.activateWindow();
    // Key clicks reach the menu shortcuts only in an active window, so without this wait the
    // Ctrl+S below could go nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.editor()->setFocus();

    // Ctrl+S on an untitled document asks for a name; cancelled.
    QTest::keyClick(f.editor(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.shown[0].fileName, "無題.txt");

    // Open from the menu item; the dialog component keeps the chosen name for its next use.
    const std::string path = dir.write("a.txt", "a");
    dialogs.answers = {path};
    f.findChild<QAction*>("openAction")->trigger();
    EXPECT_EQ(f.fileName(), path);
    EXPECT_EQ(f.openDialog()->fileName, path);
    // No answer is left in the queue, so this dialog is cancelled and the document stays. What
    // counts is the request: it must start from the name and folder of the previous choice.
    f.findChild<QAction*>("openAction")->trigger();
    EXPECT_EQ(dialogs.shown.back().fileName, path);
    EXPECT_EQ(dialogs.shown.back().folder, dir.path());

    // Ctrl+N empties it again.
    QTest::keyClick(f.editor(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(f.fileName(), "無題");
    EXPECT_EQ(f.windowTitle(), u"無題 - ﾎﾟﾐﾗ");
    EXPECT_TRUE(messages.shown.empty());
}

// One way to answer the prompt and what must come of it. The text of what becomes the end of the
// test's name, so it must be unique and made of letters, digits or underscores. With readOnly the
// save after Yes fails, which has to keep the window open just as Cancel does.
struct CloseCase {
    const char* what;
    MessageAnswer answer;
    bool readOnly;
    bool closes;
    std::string onDisk;
};

class ClosingAChangedDocument : public MainFormFlow, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingAChangedDocument, AsAnswered)
{
    const CloseCase& c = GetParam();
    const std::string path = dir.write("a.txt", "old");
    MainWindow& f = create({path});
    f.show();
    f.editor()->setSelectionStart(3);
    f.editor()->replaceSelection("!");
    if (c.readOnly)
        ::chmod(path.c_str(), 0444);
    steps.clear();
    messages.answers = {c.answer};

    EXPECT_EQ(f.close(), c.closes);
    EXPECT_EQ(f.isVisible(), !c.closes);
    EXPECT_EQ(application.isTerminated(), c.closes);
    EXPECT_EQ(TempDir::read(path), c.onDisk);
    ASSERT_EQ(messages.shown.size(), c.readOnly ? 2u : 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    if (c.readOnly) {
        EXPECT_EQ(messages.shown[1].text, QStringLiteral("ﾌｧｲﾙ ") + test::shown(path) + u" を作成できません."_qs);
    }
    if (c.closes) {
        EXPECT_EQ(steps, (std::vector<std::string>{"close guard", "close action", "write settings"}));
    } else {
        EXPECT_TRUE(f.editor()->isModified());
        EXPECT_EQ(steps, std::vector<std::string>{"close guard"}) << "no settings are written when the close is refused";
    }
}

INSTANTIATE_TEST_SUITE_P(MainFormFlow, ClosingAChangedDocument,
                         ::testing::Values(CloseCase{"Yes", MessageAnswer::Yes, false, true, "old!"},
                                           CloseCase{"No", MessageAnswer::No, false, true, "old"},
                                           CloseCase{"Cancel", MessageAnswer::Cancel, false, false, "old"},
                                           CloseCase{"YesFailingSave", MessageAnswer::Yes, true, false, "old"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(MainFormFlow, ADropOpensItsFirstFileOnceTheDragIsOver)
{
    MainWindow& f = create();
    f.show();
    // Makes the untitled document modified, so that the drop has something to ask about. The No
    // below then discards it.
    f.editor()->replaceSelection("draft");
    const std::string first = dir.write("1.txt", "first");
    const std::string second = dir.write("2.txt", "second");
    messages.answers = {MessageAnswer::No};

    drop({first, second});
    EXPECT_TRUE(messages.shown.empty()) << "the prompt waits until the drop event has returned";
    // Runs the opening that the drop handler put off. Until then neither the prompt nor the new
    // file can be seen.
    QCoreApplication::processEvents();

    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, u"ﾌｧｲﾙ 無題 の内容が変更されています。\r\r変更を保存しますか？");
    EXPECT_EQ(f.fileName(), first);
    EXPECT_EQ(f.editor()->document().text(), "first");
    EXPECT_FALSE(f.editor()->isModified());

    // Cancel keeps the document.
    f.editor()->replaceSelection("x");
    messages.answers = {MessageAnswer::Cancel};
    drop({second});
    QCoreApplication::processEvents();
    EXPECT_EQ(f.fileName(), first);
    EXPECT_TRUE(f.editor()->isModified());
}

} // namespace
} // namespace pomira::test
