// The program on Wayland: a weston of the test's own on its headless back end, the real program's
// window and app id as the compositor sees them, and typing and the save prompt in a window there.
#include "app/MainWindow.h"
#include "platform/desktop/Application.h"
#include "platform/registry/SettingsFile.h"
#include "settings/SettingsStore.h"
#include "tests/support/FakeWindowServices.h"
#include "tests/support/TempDir.h"
#include "tests/wayland/AnsweredMessageBoxes.h"
#include "tests/wayland/ProtocolLog.h"
#include "tests/wayland/WestonCompositor.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace pomira::test {
namespace {

WestonCompositor* weston = nullptr;
QString program; // the built program, given on the command line
QString scratch;

constexpr int Patience = 60'000; // ms; a loaded two-core machine is slow to start and draw a window

std::vector<Toplevel> toplevels() { return ProtocolLog::toplevels(weston->log()); }

// Polls weston's log until a toplevel made after the first `skip` ones matches.
std::optional<Toplevel> waitForToplevel(size_t skip, const std::function<bool(const Toplevel&)>& match)
{
    std::optional<Toplevel> found;
    (void)QTest::qWaitFor(
        [&] {
            const std::vector<Toplevel> all = toplevels();
            for (size_t i = skip; i < all.size(); ++i)
                if (match(all[i]))
                    found = all[i];
            return found.has_value();
        },
        Patience);
    return found;
}

const std::string UntitledTitle = "無題 - ﾎﾟﾐﾗ";

TEST(WaylandProgram, MapsItsMainWindowWithTheDesktopFilesName)
{
    ASSERT_FALSE(program.isEmpty()) << "the program's path is the first argument";
    // Not a first run: the main window is the first to map and no greeting waits for an answer.
    SettingsFile::create(Settings::Key)->writeBool(Settings::Section, QStringLiteral("First?"), false);

    const size_t before = toplevels().size();
    QProcess pomira;
    pomira.setProcessChannelMode(QProcess::MergedChannels);
    pomira.start(program, {});
    ASSERT_TRUE(pomira.waitForStarted(Patience)) << pomira.errorString().toStdString();
    const std::optional<Toplevel> window =
        waitForToplevel(before, [](const Toplevel& t) { return t.title == UntitledTitle && t.mapped; });
    const bool running = pomira.state() == QProcess::Running;
    pomira.terminate();
    if (!pomira.waitForFinished(10'000)) {
        pomira.kill();
        pomira.waitForFinished();
    }
    const std::string said = pomira.readAll().toStdString();

    ASSERT_TRUE(window) << "no window titled " << UntitledTitle << " mapped within a minute; the program said:\n" << said;
    EXPECT_TRUE(running) << said;
    EXPECT_EQ(window->appId, "org.tarvix.Pomira");
    EXPECT_EQ(window->parent, 0);
    // It was the main window, the program's only one.
    size_t windows = 0;
    for (const Toplevel& t : toplevels())
        windows += t.client == window->client ? 1 : 0;
    EXPECT_EQ(windows, 1U);
}

// A window of this process on the fakes, with real message boxes that the test answers.
class WaylandWindow : public ::testing::TestWithParam<MessageAnswer> {
protected:
    WaylandWindow() { application.setTitle(QStringLiteral("ﾎﾟﾐﾗ")); }

    // A key given to Qt's window-system queue for the window, where the Wayland keyboard's keys
    // enter too (weston's headless back end has no seat that could send real ones).
    void type(QWindow* window, Qt::Key key, const QString& text)
    {
        QTest::sendKeyEvent(QTest::Click, window, key, text, Qt::NoModifier);
    }

    AnsweredMessageBoxes boxes;
    Application application{boxes};
    FakeWindowServices fakes;
    std::unique_ptr<MainWindow> form;
};

TEST_P(WaylandWindow, TakesTypingAndAsksToSaveOnClose)
{
    const MessageAnswer answer = GetParam();
    const QString savedPath = scratch + QStringLiteral("/saved-%1.txt").arg(static_cast<int>(answer));
    QFile::remove(savedPath);
    // A first run: the greeting boxes come first, on this platform too.
    fakes.registry.put(u"Software\\Tarvix\\Pomira\\Settings", QStringLiteral("First?"), RegValue::string(QStringLiteral("1")));
    // The windows of this case carry an app id of their own, so the compositor's log tells them apart.
    const QString marker = QStringLiteral("org.tarvix.Pomira.Test%1").arg(static_cast<int>(answer));
    QGuiApplication::setDesktopFileName(marker);
    const size_t before = toplevels().size();

    form = std::make_unique<MainWindow>(fakes.services(application));
    application.setMainWindow(form.get());
    ASSERT_EQ(boxes.shown.size(), 3U);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("貴方は、このごろ日本人の心を忘れていませんか？"));
    for (const AnsweredMessageBoxes::Shown& box : boxes.shown)
        EXPECT_TRUE(box.exposed) << box.text.toStdString();

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), Patience));
    QWindow* window = form->windowHandle();
    form->editor()->setFocus();
    type(window, Qt::Key_A, QStringLiteral("a"));
    type(window, Qt::Key_B, QStringLiteral("b"));
    type(window, Qt::Key_X, QStringLiteral("x"));
    type(window, Qt::Key_Backspace, QString());
    type(window, Qt::Key_Return, QStringLiteral("\r"));
    type(window, Qt::Key_unknown, QStringLiteral("縦書き"));
    const std::string typed = form->editor()->document().codePage().fromUnicode(QStringLiteral("ab\r\n縦書き"));
    EXPECT_EQ(form->editor()->document().text(), typed);

    boxes.answers = {answer};
    fakes.fileDialogs.answers = {savedPath.toStdString()};
    boxes.shown.clear();
    const bool closed = form->close();
    ASSERT_EQ(boxes.shown.size(), 1U);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("ﾌｧｲﾙ 無題 の内容が変更されています。\n\n変更を保存しますか？"));
    EXPECT_TRUE(boxes.shown[0].exposed);
    EXPECT_EQ(closed, answer != MessageAnswer::Cancel);
    EXPECT_EQ(form->isVisible(), answer == MessageAnswer::Cancel);
    EXPECT_EQ(QFile::exists(savedPath), answer == MessageAnswer::Yes);
    if (answer == MessageAnswer::Yes) {
        EXPECT_EQ(pomira::test::TempDir::read(savedPath.toStdString()), typed);
    }

    // The compositor got the prompt as a dialog of the main window: the window of this case that
    // was live under the prompt's parent id when the prompt was made.
    std::vector<Toplevel> all;
    std::optional<size_t> prompt;
    (void)QTest::qWaitFor(
        [&] {
            all = toplevels();
            for (size_t i = before; i < all.size() && !prompt; ++i)
                if (all[i].appId == marker.toStdString() && all[i].parent != 0 && all[i].mapped)
                    prompt = i;
            return prompt.has_value();
        },
        Patience);
    ASSERT_TRUE(prompt) << "the save prompt never mapped as a dialog";
    const Toplevel* owner = nullptr;
    for (size_t i = before; i < *prompt; ++i)
        if (all[i].appId == all[*prompt].appId && all[i].id == all[*prompt].parent)
            owner = &all[i];
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(owner->mapped);
    EXPECT_EQ(owner->parent, 0);
    const std::string savedTitle = savedPath.toStdString() + " - ﾎﾟﾐﾗ";
    // After Yes the title names the file, unless weston has not logged that change yet.
    EXPECT_TRUE(owner->title == UntitledTitle || (answer == MessageAnswer::Yes && owner->title == savedTitle))
        << owner->title;
    form.reset();
}

INSTANTIATE_TEST_SUITE_P(Answers, WaylandWindow,
                         ::testing::Values(MessageAnswer::Yes, MessageAnswer::No, MessageAnswer::Cancel),
                         [](const ::testing::TestParamInfo<MessageAnswer>& info) {
                             switch (info.param) {
                             case MessageAnswer::Yes: return "Yes";
                             case MessageAnswer::No: return "No";
                             default: return "Cancel";
                             }
                         });

} // namespace
} // namespace pomira::test

// Exit status ctest reads as "skipped".
constexpr int Skipped = 77;

// For the leak check of the sanitizer build, besides tests/lsan.supp: Qt's Wayland platform does
// not destroy the proxies of the compositor's globals it binds at start (wl_registry,
// wl_compositor, wl_subcompositor, wl_shm, wl_output, zxdg_output_manager_v1,
// zwp_text_input_manager_v1), allocated in libwayland-client. Only this program talks Wayland.
extern "C" const char* __lsan_default_suppressions() { return "leak:libwayland-client.so\n"; }

int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1)
        pomira::test::program = QString::fromLocal8Bit(argv[1]);

    // Home, settings, caches and the Wayland runtime folder of this run only; nothing of the
    // desktop the suite runs on (its X server, session bus, input method, printers) is reachable.
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "no scratch folder: %s\n", qPrintable(root.errorString()));
        return 1;
    }
    pomira::test::scratch = root.path();
    const QByteArray path = root.path().toLocal8Bit();
    for (const char* sub : {"/run", "/home/.config", "/home/.cache", "/home/.local/share", "/home/.local/state"})
        QDir().mkpath(root.path() + QLatin1String(sub));
    ::chmod((path + "/run").constData(), 0700);
    setenv("XDG_RUNTIME_DIR", (path + "/run").constData(), 1);
    setenv("HOME", (path + "/home").constData(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/home/.config").constData(), 1);
    setenv("XDG_CACHE_HOME", (path + "/home/.cache").constData(), 1);
    setenv("XDG_DATA_HOME", (path + "/home/.local/share").constData(), 1);
    setenv("XDG_STATE_HOME", (path + "/home/.local/state").constData(), 1);
    setenv("CUPS_SERVER", (path + "/run/no-cups.sock").constData(), 1);
    for (const char* name : {"DISPLAY", "WAYLAND_SOCKET", "DBUS_SESSION_BUS_ADDRESS", "QT_IM_MODULE", "QT_QPA_PLATFORMTHEME"})
        unsetenv(name);

    pomira::test::WestonCompositor weston((path + "/run").toStdString());
    std::string why;
    switch (weston.start(why)) {
    case pomira::test::WestonCompositor::Start::Listening: break;
    case pomira::test::WestonCompositor::Start::CannotStart:
        std::printf("Skipped: weston cannot start here: %s\n", why.c_str());
        return Skipped;
    default: std::fprintf(stderr, "%s\n", why.c_str()); return 1;
    }
    pomira::test::weston = &weston;
    setenv("WAYLAND_DISPLAY", weston.socketName().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    // Widgets draw into shared memory; no EGL, whose Mesa driver keeps allocations past the exit
    // where the leak check cannot name it.
    setenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none", 1);

    int status = 1;
    {
        QApplication app(argc, argv);
        if (QGuiApplication::platformName() != QLatin1String("wayland")) {
            std::fprintf(stderr, "Qt runs on %s, not wayland (qt6-wayland missing?)\n", qPrintable(QGuiApplication::platformName()));
        } else {
            status = RUN_ALL_TESTS();
        }
    }
    weston.stop();
    return status;
}
