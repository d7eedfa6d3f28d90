// The start-up and close order, their failures, Exit and the end of the session.
#include "tests/support/MainWindowFixture.h"
#include "tests/support/MainWindowLookup.h"
#include "platform/desktop/SessionManager.h"
#include "settings/SettingsStore.h"
#include "tests/support/TempDir.h"
#include "tests/support/VerticalFlow.h"

#include <QAction>
#include <QStringList>
#include <QScreen>

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace pomira::test {
namespace {

const std::vector<std::string> createSteps = {"accept drops", "untitled", "command line",
                                              "open settings", "greeting", "apply settings"};
const std::vector<std::string> closeSteps = {"close guard", "close action", "write settings"};

using StartCloseTest = MainWindowTest;

const QString SettingsPath = QStringLiteral("Software\\Tarvix\\Pomira\\Settings");
const std::string commandLineText = "from the command line";

// What each start-up step leaves behind, so that a test sees the work and not only the label.
// The stored settings turn wrapping off and the greeting's look at the store is recorded. The
// editor lays its text out vertically from the start, so "vertical layout" leaves nothing to see
// here: the text's geometry is checked once the window has started.
class StartUpEffects {
public:
    StartUpEffects(const Application& application, FakeRegistryService& registry)
        : application_(application), registry_(registry)
    {
        registry.put(SettingsPath, QStringLiteral("Return"), RegValue::string(QStringLiteral("0")));
        registry.afterQuery = [this](FakeRegistryService&, QStringView, QStringView name) { queried_.push_back(name.toString()); };
    }
    ~StartUpEffects() { registry_.afterQuery = nullptr; }
    StartUpEffects(const StartUpEffects&) = delete;
    StartUpEffects& operator=(const StartUpEffects&) = delete;

    // One flag per step of shownSteps: has its work been done in `f`?
    std::vector<bool> done(MainWindow& f) const
    {
        return {f.acceptDrops(),
                application_.title() != QStringLiteral("ﾎﾟﾐﾗ"), // names the document
                f.editor()->document().text() == commandLineText,
                f.settings().isOpen(),
                queried_.contains(QStringLiteral("First?")),
                !f.editor()->wordWrap()};
    }

private:
    const Application& application_;
    FakeRegistryService& registry_;
    QStringList queried_;
};

// The steps whose work StartUpEffects sees.
const std::vector<std::string> shownSteps = {"accept drops", "untitled", "command line", "open settings", "greeting",
                                             "apply settings"};

// The flags of shownSteps once the first `count` steps of createSteps have run.
std::vector<bool> firstDone(size_t count)
{
    std::vector<bool> flags;
    for (const std::string& step : shownSteps)
        flags.push_back(std::find(createSteps.begin(), createSteps.begin() + qsizetype(count), step)
                        != createSteps.begin() + qsizetype(count));
    return flags;
}

TEST_F(StartCloseTest, StartUpRunsEveryStepInOrderWithoutABox)
{
    TempDir dir;
    const std::string path = dir.write("a.txt", commandLineText);
    StartUpEffects effects(application, registry);
    // When each step begins, the ones before it have done their work and it and the later ones not yet.
    std::vector<std::vector<bool>> doneAtEachStep;
    MainWindowServices s = services({path});
    s.onStep = [&](std::string_view step) {
        steps.emplace_back(step);
        // The window being built is the program's main form from its first step on.
        if (MainWindow* window = findMainWindow())
            doneAtEachStep.push_back(effects.done(*window));
    };
    form = std::make_unique<MainWindow>(std::move(s));
    application.setMainWindow(form.get());
    MainWindow& f = *form;
    EXPECT_EQ(steps, createSteps);
    ASSERT_EQ(doneAtEachStep.size(), createSteps.size());
    for (size_t i = 0; i < createSteps.size(); ++i)
        EXPECT_EQ(doneAtEachStep[i], firstDone(i)) << createSteps[i];
    EXPECT_EQ(effects.done(f), firstDone(createSteps.size()));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(findMainWindow(), &f);
    EXPECT_FALSE(f.editor()->isModified());
    EXPECT_FALSE(f.isVisible());
    f.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(flowsDownTheColumn(*f.editor(), 0, 1)) << commandLineText;
    form.reset();
    EXPECT_EQ(findMainWindow(), nullptr);
}

class FailingStartUpStep : public StartCloseTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(FailingStartUpStep, ShowsTheErrorBeforeTheWindowAndSkipsTheRest)
{
    const size_t failing = GetParam();
    failingStep = createSteps[failing];
    StartUpEffects effects(application, registry);
    bool formVisibleDuringBox = true;
    bool formSetDuringBox = false;
    std::vector<bool> doneDuringBox;
    messages.onShow = [&](const MessageBoxRequest&) {
        MainWindow* window = findMainWindow();
        formSetDuringBox = window != nullptr;
        formVisibleDuringBox = window != nullptr && window->isVisible();
        if (window != nullptr)
            doneDuringBox = effects.done(*window);
    };
    MainWindow& f = create();

    EXPECT_EQ(steps, std::vector<std::string>(createSteps.begin(), createSteps.begin() + qsizetype(failing) + 1));
    // When the error shows, the steps before the failing one have done their work, it and the
    // rest none (without a file on the command line that step has nothing to show).
    std::vector<bool> expected = firstDone(failing);
    expected[2] = false;
    EXPECT_EQ(doneDuringBox, expected);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("失敗しました."));
    // Once the document is marked untitled, the application title names it.
    EXPECT_EQ(messages.shown[0].caption, failing <= 1 ? QStringLiteral("ﾎﾟﾐﾗ") : QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(formSetDuringBox);
    EXPECT_FALSE(formVisibleDuringBox);

    // The window still opens and works.
    f.show();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    EXPECT_FALSE(application.isTerminated());
}

INSTANTIATE_TEST_SUITE_P(EachStep, FailingStartUpStep, ::testing::Range<size_t>(0, createSteps.size()));

// Whoever makes the window chooses every service; a window never falls back to the machine's own.
TEST_F(StartCloseTest, AWindowWithoutOneOfItsServicesIsRefused)
{
    const std::vector<void (*)(MainWindowServices&)> withoutOne = {
        [](MainWindowServices& s) { s.codePage = nullptr; },    [](MainWindowServices& s) { s.clipboard = nullptr; },
        [](MainWindowServices& s) { s.fontDialog = nullptr; },  [](MainWindowServices& s) { s.clock = nullptr; },
        [](MainWindowServices& s) { s.registry = nullptr; },    [](MainWindowServices& s) { s.fileDialogs = nullptr; },
        [](MainWindowServices& s) { s.printers = nullptr; },    [](MainWindowServices& s) { s.helpViewer = nullptr; },
        [](MainWindowServices& s) { s.aboutBox = nullptr; },
    };
    for (size_t i = 0; i < withoutOne.size(); ++i) {
        MainWindowServices s = services();
        withoutOne[i](s);
        EXPECT_THROW(MainWindow window(std::move(s)), std::invalid_argument) << i;
    }
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(messages.shown.empty());
}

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
    MainWindow& f = create();
    f.show();
    steps.clear();
    EXPECT_TRUE(f.close());
    EXPECT_EQ(steps, closeSteps);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(application.isTerminated());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartCloseTest, ExitClosesTheWindowAsTheCloseBoxDoes)
{
    MainWindow& f = create();
    f.show();
    steps.clear();
    f.findChild<QAction*>("exitAction")->trigger();
    EXPECT_EQ(steps, closeSteps);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(application.isTerminated());
}

// Settings that cannot be written are reported once after the save prompt; the close goes on and
// the program ends, by the close box and by Exit alike.
struct SettingsFailure {
    const char* name;
    void (*arrange)(FakeRegistryService&);
    const char* error;
    // Of the seven values, how many the close wrote before it failed.
    int written;
};

const SettingsFailure settingsFailures[] = {
    {"KeyRefused", [](FakeRegistryService& r) { r.refuseCreate = true; }, "ｷｰ Settings の作成に失敗しました.", 0},
    {"ValueRefused", [](FakeRegistryService& r) { r.refuseValue = QStringLiteral("FontName"); },
     "'FontName' の設定に失敗しました.", 2},
};

class UnwritableSettings : public StartCloseTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(UnwritableSettings, AreReportedOnceAndTheProgramEnds)
{
    const SettingsFailure& failure = settingsFailures[std::get<0>(GetParam())];
    const bool viaExit = std::get<1>(GetParam());
    MainWindow& f = create();
    f.show();
    f.editor()->replaceSelection("メモ");
    failure.arrange(registry);
    registry.writes = 0;
    steps.clear();
    messages.answers = {MessageAnswer::No};

    if (viaExit)
        f.findChild<QAction*>("exitAction")->trigger();
    else
        f.close();

    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(messages.shown[1].text, QString::fromUtf8(failure.error));
    EXPECT_EQ(messages.shown[1].icon, MessageIcon::Error);
    EXPECT_EQ(messages.shown[1].buttons, MessageButtons::Ok);
    EXPECT_EQ(steps, closeSteps);
    EXPECT_EQ(registry.writes, failure.written);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(application.isTerminated());
    EXPECT_FALSE(f.settings().isOpen());
}

INSTANTIATE_TEST_SUITE_P(CloseBoxAndExit, UnwritableSettings,
                         ::testing::Combine(::testing::Range(0, int(std::size(settingsFailures))), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(settingsFailures[std::get<0>(info.param)].name)
                                  + (std::get<1>(info.param) ? "ByExit" : "ByCloseBox");
                         });

// A failure before the close is agreed keeps the window; the next close starts again.
TEST_F(StartCloseTest, FailureBeforeTheCloseIsAgreedKeepsTheWindow)
{
    MainWindow& f = create();
    f.show();
    steps.clear();
    failingStep = "close guard";
    failure = QStringLiteral("確認できません");

    EXPECT_FALSE(f.close());
    EXPECT_EQ(steps, std::vector<std::string>{"close guard"});
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(application.isTerminated());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("確認できません."));
    EXPECT_TRUE(f.settings().isOpen());

    steps.clear();
    failingStep.clear();
    EXPECT_TRUE(f.close());
    EXPECT_EQ(steps, closeSteps);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(application.isTerminated());
    EXPECT_NE(registry.find(u"Software\\Tarvix\\Pomira\\Settings", QStringLiteral("Return")), nullptr);
}

// Exit asks before unsaved text is lost, exactly as the close box does.
TEST_F(StartCloseTest, ExitWithChangedTextAsksAndCancelKeepsTheProgram)
{
    MainWindow& f = create();
    f.show();
    f.editor()->replaceSelection("メモ");
    steps.clear();
    messages.answers = {MessageAnswer::Cancel};
    f.findChild<QAction*>("exitAction")->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("ﾌｧｲﾙ 無題 の内容が変更されています。\r\r変更を保存しますか？"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(application.isTerminated());
    EXPECT_TRUE(f.editor()->isModified());
    EXPECT_EQ(steps, std::vector<std::string>{"close guard"});
    EXPECT_EQ(registry.find(u"Software\\Tarvix\\Pomira\\Settings", QStringLiteral("Return")), nullptr);

    messages.answers = {MessageAnswer::No};
    f.findChild<QAction*>("exitAction")->trigger();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(application.isTerminated());
    EXPECT_NE(registry.find(u"Software\\Tarvix\\Pomira\\Settings", QStringLiteral("Return")), nullptr);
}

// At the end of the session changed text is offered for saving when the session manager lets the
// program ask; Cancel keeps the session from ending.
TEST_F(StartCloseTest, SessionEndWithChangedTextAsksWhenItMay)
{
    MainWindow& f = create();
    f.editor()->replaceSelection("メモ");
    messages.answers = {MessageAnswer::Cancel, MessageAnswer::No};
    EXPECT_FALSE(f.mayEndSession(true));
    EXPECT_TRUE(f.mayEndSession(true));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_TRUE(f.editor()->isModified());
    EXPECT_EQ(registry.find(u"Software\\Tarvix\\Pomira\\Settings", QStringLiteral("Return")), nullptr);
}

TEST_F(StartCloseTest, SessionEndsWithoutAQuestionWhenNothingIsAtStake)
{
    MainWindow& f = create();
    EXPECT_TRUE(f.mayEndSession(true));
    f.editor()->replaceSelection("abc");
    ASSERT_TRUE(f.editor()->isModified());
    // Without interaction nothing may be asked and nothing is written.
    steps.clear();
    EXPECT_TRUE(f.mayEndSession(false));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(steps.empty());
}

class FakeSessionManager : public SessionManager {
public:
    bool interaction = true;
    int interactionRequests = 0;
    int releases = 0;
    int cancels = 0;
    bool allowsInteraction() override
    {
        ++interactionRequests;
        return interaction;
    }
    void release() override { ++releases; }
    void cancel() override { ++cancels; }
};

const char16_t* const settingsKey = u"Software\\Tarvix\\Pomira\\Settings";

class SessionEndTest : public StartCloseTest {
protected:
    // A shown window with changed text, asked by the session manager whether the session may end;
    // the save prompt is answered `answer`.
    MainWindow& askWithChangedText(MessageAnswer answer)
    {
        MainWindow& f = create();
        f.show();
        f.editor()->replaceSelection("メモ");
        messages.answers = {answer};
        f.commitData(manager);
        return f;
    }

    FakeSessionManager manager;
};

// One prompt per session end: No ends the program, the close that follows (the session manager
// tells the program to quit, which closes its window) asks nothing more and writes the settings.
TEST_F(SessionEndTest, AsksOnceAndNoEndsTheProgramWithItsSettings)
{
    MainWindow& f = askWithChangedText(MessageAnswer::No);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(manager.cancels, 0);
    EXPECT_EQ(manager.releases, 1);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(registry.find(settingsKey, QStringLiteral("Return")), nullptr);

    // A second request during the same shutdown.
    f.commitData(manager);
    steps.clear();
    EXPECT_TRUE(f.close());
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(manager.cancels, 0);
    EXPECT_EQ(steps, closeSteps);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(application.isTerminated());
    EXPECT_NE(registry.find(settingsKey, QStringLiteral("Return")), nullptr);
}

TEST_F(SessionEndTest, CancelledKeepsTheProgramAndTheNextCloseAsksAgain)
{
    MainWindow& f = askWithChangedText(MessageAnswer::Cancel);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(manager.cancels, 1);
    EXPECT_EQ(manager.releases, 1);

    messages.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(f.close());
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(application.isTerminated());
    EXPECT_TRUE(f.editor()->isModified());
}

// Another program may cancel the shutdown after this one agreed: text typed afterwards is asked
// about again, by the close box and by the next session end.
TEST_F(SessionEndTest, AgreedEndNoLongerHoldsOnceTheTextChanges)
{
    MainWindow& f = askWithChangedText(MessageAnswer::No);
    ASSERT_EQ(messages.shown.size(), 1u);

    f.editor()->replaceSelection("追加");
    messages.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(f.close());
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(f.isVisible());

    messages.answers = {MessageAnswer::Cancel};
    f.commitData(manager);
    EXPECT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(manager.cancels, 1);
}

// Nothing is asked when nothing is at stake, nor when the session manager allows no questions;
// the close that follows asks nothing either.
TEST_F(SessionEndTest, WithoutAQuestionEndsWithoutOne)
{
    MainWindow& f = create();
    f.show();
    f.commitData(manager);
    // The manager is not kept waiting for a turn to ask that the program does not need.
    EXPECT_EQ(manager.interactionRequests, 0);

    f.editor()->replaceSelection("メモ");
    manager.interaction = false;
    f.commitData(manager);
    EXPECT_EQ(manager.interactionRequests, 1);
    EXPECT_EQ(manager.releases, 0);
    EXPECT_EQ(manager.cancels, 0);
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(application.isTerminated());
}

TEST_F(StartCloseTest, WindowManagerPlacesTheWindowAtASizeThatFitsTheScreen)
{
    MainWindow& f = create();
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
    MainWindow& newer = create();
    older.reset();
    EXPECT_EQ(findMainWindow(), &newer);
    application.setTitle(QStringLiteral("b.txt - ﾎﾟﾐﾗ"));
    EXPECT_EQ(newer.windowIconText(), QStringLiteral("b.txt - ﾎﾟﾐﾗ"));
}

TEST_F(StartCloseTest, TitleChangesShowAsTheIconText)
{
    MainWindow& f = create();
    EXPECT_EQ(f.windowIconText(), QStringLiteral("無題 - ﾎﾟﾐﾗ"));
    application.setTitle(QStringLiteral("メモ.txt - ﾎﾟﾐﾗ"));
    EXPECT_EQ(f.windowIconText(), QStringLiteral("メモ.txt - ﾎﾟﾐﾗ"));
}

} // namespace
} // namespace pomira::test
