// The start-up and close order, their failures, Exit and the end of the session.
#include "MainFormFixture.h"

#include <QAction>
#include <QScreen>

namespace pomira::test {
namespace {

const std::vector<std::string> createSteps = {"accept drops", "vertical layout", "untitled", "command line",
                                              "open settings", "greeting", "apply settings"};
const std::vector<std::string> closeSteps = {"close guard", "close action", "write settings"};

using StartCloseTest = MainFormFixture;

TEST_F(StartCloseTest, StartUpRunsEveryStepInOrderWithoutABox)
{
    TMainForm& f = create();
    EXPECT_EQ(steps, createSteps);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(MainForm, &f);
    EXPECT_TRUE(f.acceptDrops());
    EXPECT_FALSE(f.Edit->Modified());
    EXPECT_FALSE(f.isVisible());
    form.reset();
    EXPECT_EQ(MainForm, nullptr);
}

class FailingStartUpStep : public StartCloseTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(FailingStartUpStep, ShowsTheErrorBeforeTheWindowAndSkipsTheRest)
{
    const size_t failing = GetParam();
    failingStep = createSteps[failing];
    bool formVisibleDuringBox = true;
    bool formSetDuringBox = false;
    messages.onShow = [&](const MessageBoxRequest&) {
        formSetDuringBox = MainForm != nullptr;
        formVisibleDuringBox = MainForm != nullptr && MainForm->isVisible();
    };
    TMainForm& f = create();

    EXPECT_EQ(steps, std::vector<std::string>(createSteps.begin(), createSteps.begin() + qsizetype(failing) + 1));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("失敗しました."));
    // Once the document is marked untitled, the application title names it.
    EXPECT_EQ(messages.shown[0].caption, failing <= 2 ? QStringLiteral("ﾎﾟﾐﾗ") : QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(formSetDuringBox);
    EXPECT_FALSE(formVisibleDuringBox);

    // The window still opens and works.
    f.show();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    EXPECT_FALSE(application.Terminated());
}

INSTANTIATE_TEST_SUITE_P(EachStep, FailingStartUpStep, ::testing::Range<size_t>(0, 7));

TEST_F(StartCloseTest, ErrorTextEndingInAPeriodGetsNoSecondOne)
{
    failingStep = "command line";
    failure = QStringLiteral("cannot open.");
    create();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("cannot open."));
}

TEST_F(StartCloseTest, CloseRunsTheCloseStepsAndEndsTheProgram)
{
    TMainForm& f = create();
    f.show();
    steps.clear();
    EXPECT_TRUE(f.close());
    EXPECT_EQ(steps, closeSteps);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(application.Terminated());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartCloseTest, ExitClosesTheWindowAsTheCloseBoxDoes)
{
    TMainForm& f = create();
    f.show();
    steps.clear();
    f.Exit1->trigger();
    EXPECT_EQ(steps, closeSteps);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(application.Terminated());
}

TEST_F(StartCloseTest, FailedCloseKeepsTheWindowAndTheNextCloseStartsAgain)
{
    TMainForm& f = create();
    f.show();
    steps.clear();
    failingStep = "write settings";
    failure = QStringLiteral("書き込めません");

    EXPECT_FALSE(f.close());
    EXPECT_EQ(steps, closeSteps);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(application.Terminated());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("書き込めません."));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);

    // Exit fails the same way.
    f.Exit1->trigger();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(messages.shown.size(), 2u);

    steps.clear();
    failingStep.clear();
    EXPECT_TRUE(f.close());
    EXPECT_EQ(steps, closeSteps);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(application.Terminated());
}

// Exit asks before unsaved text is lost, exactly as the close box does.
TEST_F(StartCloseTest, ExitWithChangedTextAsksAndCancelKeepsTheProgram)
{
    TMainForm& f = create();
    f.show();
    f.Edit->SetSelText("メモ");
    steps.clear();
    messages.answers = {MessageAnswer::Cancel};
    f.Exit1->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("ﾌｧｲﾙ 無題 の内容が変更されています。\r\r変更を保存しますか？"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(application.Terminated());
    EXPECT_TRUE(f.Edit->Modified());
    EXPECT_EQ(steps, std::vector<std::string>{"close guard"});
    EXPECT_EQ(registry.find(u"Software\\Tarvix\\Pomira\\Settings", QStringLiteral("Return")), nullptr);

    messages.answers = {MessageAnswer::No};
    f.Exit1->trigger();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(application.Terminated());
    EXPECT_NE(registry.find(u"Software\\Tarvix\\Pomira\\Settings", QStringLiteral("Return")), nullptr);
}

// At the end of the session changed text is offered for saving when the session manager lets the
// program ask; Cancel keeps the session from ending.
TEST_F(StartCloseTest, SessionEndWithChangedTextAsksWhenItMay)
{
    TMainForm& f = create();
    f.Edit->SetSelText("メモ");
    messages.answers = {MessageAnswer::Cancel, MessageAnswer::No};
    EXPECT_FALSE(f.QueryEndSession(true));
    EXPECT_TRUE(f.QueryEndSession(true));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_TRUE(f.Edit->Modified());
    EXPECT_EQ(registry.find(u"Software\\Tarvix\\Pomira\\Settings", QStringLiteral("Return")), nullptr);
}

TEST_F(StartCloseTest, SessionEndsWithoutAQuestionWhenNothingIsAtStake)
{
    TMainForm& f = create();
    EXPECT_TRUE(f.QueryEndSession(true));
    f.Edit->SetSelText("abc");
    ASSERT_TRUE(f.Edit->Modified());
    // Without interaction nothing may be asked and nothing is written.
    steps.clear();
    EXPECT_TRUE(f.QueryEndSession(false));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(steps.empty());
}

TEST_F(StartCloseTest, WindowManagerPlacesTheWindowAtASizeThatFitsTheScreen)
{
    TMainForm& f = create();
    EXPECT_FALSE(f.testAttribute(Qt::WA_Moved));
    const QRect screen = f.screen()->availableGeometry();
    EXPECT_GT(f.width(), screen.width() / 3);
    EXPECT_GT(f.height(), screen.height() / 3);
    EXPECT_LT(f.width(), screen.width());
    EXPECT_LT(f.height(), screen.height());
    EXPECT_EQ(f.windowState(), Qt::WindowNoState);
}

TEST_F(StartCloseTest, AReplacedWindowLeavesTheNewOnesIconTextHookInPlace)
{
    create();
    auto older = std::move(form);
    TMainForm& newer = create();
    older.reset();
    EXPECT_EQ(MainForm, &newer);
    application.SetTitle(QStringLiteral("b.txt - ﾎﾟﾐﾗ"));
    EXPECT_EQ(newer.windowIconText(), QStringLiteral("b.txt - ﾎﾟﾐﾗ"));
}

TEST_F(StartCloseTest, TitleChangesShowAsTheIconText)
{
    TMainForm& f = create();
    EXPECT_EQ(f.windowIconText(), QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    application.SetTitle(QStringLiteral("メモ.txt - ﾎﾟﾐﾗ"));
    EXPECT_EQ(f.windowIconText(), QStringLiteral("メモ.txt - ﾎﾟﾐﾗ"));
}

} // namespace
} // namespace pomira::test
