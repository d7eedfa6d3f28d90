// What the main window is given when it is created: the application object, the command line and
// the services behind its commands. Whoever makes the window chooses them: the program the
// machine's own (SystemServices), the tests fakes.
#pragma once

#include <QDateTime>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pomira {

class AboutService;
class ClipboardService;
class FileDialogService;
class FontDialogService;
class HelpService;
class PrinterService;
class Application;
class CodePage;
class RegistryService;

struct MainWindowServices {
    Application& application;
    // The program's arguments after its own name, as the shell passed them (bytes).
    std::vector<std::string> arguments;
    // Told the name of each start-up and close step just before it runs (see MainWindow::startUp
    // and MainWindow::closeEvent); an exception thrown here fails that step.
    std::function<void(std::string_view step)> onStep;
    // The code page of the text, the file names and the messages.
    const CodePage* codePage = nullptr;

    // The services of the modules' commands below; the window takes every one of them, none may
    // be missing.

    // editing module: the clipboard, the font dialog, the clock of the date and time, and the
    // locale whose formats the date and time take (a POSIX locale name such as "ja_JP.UTF-8").
    ClipboardService* clipboard = nullptr;
    FontDialogService* fontDialog = nullptr;
    std::function<QDateTime()> clock;
    std::string timeLocale;

    // settings module: the registry that holds the stored settings.
    RegistryService* registry = nullptr;
    // document module: the open and save dialogs.
    FileDialogService* fileDialogs = nullptr;

    // output module: the system's printers and print dialogs, the help viewer, the About box.
    PrinterService* printers = nullptr;
    HelpService* helpViewer = nullptr;
    AboutService* aboutBox = nullptr;
};

} // namespace pomira
