// Test entry: a headless QApplication around GoogleTest, with a home, settings folder and fonts of its
// own, and a guard that fails a test reaching the machine's dialogs or help viewer.
#include "tests/support/RealServiceGuard.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

int main(int argc, char* argv[])
{
    // Offscreen always: its clipboard belongs to this process, never to the desktop's owner.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's settings file, CUPS options and caches are never read or written. (On Windows
    // the settings are in the registry of the wine prefix that the test run makes for itself.)
    QTemporaryDir home;
    const QByteArray homePath = home.path().toLocal8Bit();
    qputenv("HOME", homePath);
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_STATE_HOME", homePath + "/.local/state");
    for (const char* sub : {"/.config", "/.local/share", "/.local/state"})
        QDir().mkpath(home.path() + QLatin1String(sub));
    // The tests' own fonts (tests/CMakeLists.txt), whatever fonts and font settings the machine has.
    qputenv("FONTCONFIG_FILE", POMIRA_TEST_FONTCONFIG);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<pomira::test::RealServiceGuard> guard;
    if (!pomira::test::RealServiceGuard::realDialogsAllowed())
        guard = std::make_unique<pomira::test::RealServiceGuard>();
    return RUN_ALL_TESTS();
}
