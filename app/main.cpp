// Program entry: the application object, the main window, the message loop.
#include "app/MainWindow.h"
#include "app/SystemServices.h"
#include "document/InterruptedSaveNotices.h"
#include "editor/accessibility/VerticalTextEditAccessible.h"
#include "platform/text/CodePage.h"
#include "platform/dialogs/QtMessageBoxes.h"
#include "platform/desktop/Application.h"
#include "platform/desktop/DesktopConventions.h"

#include <QApplication>

#include <memory>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    // Qt takes its own options (-geometry, -style ...) out of argv; the rest is ours.
    QApplication qt(argc, argv);
    // Before any window exists: Wayland compositors match the app id to the launcher and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarvix.Pomira"));
    pomira::VerticalTextEditAccessible::install();
    // The locale's code page, read before any window exists.
    const pomira::CodePage& codePage = pomira::CodePage::current();
    pomira::QtMessageBoxes messages;
    pomira::Application application(messages);
    application.initialize();
    application.setTitle(QStringLiteral("ﾎﾟﾐﾗ"));
    pomira::completeInterruptedSaves(application);

    // The machine's own clipboard, dialogs, printers, help viewer and settings file.
    pomira::SystemServices system(codePage);
    auto window = std::make_unique<pomira::MainWindow>(system.services(application, pomira::commandLineArguments(argc, argv)));
    application.setMainWindow(window.get());
    if (!application.isTerminated())
        window->show();
    application.run();
    window.reset();
    return 0;
}
