// Print, printer set-up, help and About.
#include "output/OutputCommands.h"

#include "editor/layout/PrintFailure.h"
#include "editor/view/VerticalTextEdit.h"
#include "output/HelpFile.h"
#include "output/PrintProgressWindow.h"
#include "platform/dialogs/AboutService.h"
#include "platform/desktop/FileSystemName.h"
#include "platform/desktop/HelpService.h"
#include "platform/desktop/Application.h"
#include "platform/printing/PrintDialog.h"
#include "platform/printing/CurrentPrinter.h"
#include "platform/printing/PrinterSetupDialog.h"
#include "platform/Exception.h"

#include <QApplication>
#include <QWidget>

namespace pomira {

namespace {

// Marks the current printer busy for the length of one job, also when the job fails.
class PrintingScope {
public:
    // Busy state lasts exactly as long as this object: beginJob here is paired with endJob in the
    // destructor, on return and on a throw alike. Copying is deleted because a second copy would
    // end the same job twice.
    explicit PrintingScope(CurrentPrinter& printer) : printer_(printer) { printer_.beginJob(); }
    ~PrintingScope() { printer_.endJob(); }
    PrintingScope(const PrintingScope&) = delete;
    PrintingScope& operator=(const PrintingScope&) = delete;

private:
    CurrentPrinter& printer_;
};

} // namespace

void OutputCommands::print()
{
    // A cancelled dialog leaves before the job begins, so the printer is never marked busy for it.
    if (!p_.printDialog.execute())
        return;
    const QString title = fileSystemDisplayName(p_.fileName(), p_.edit.document().codePage());
    // Declared before the progress window, so it is destroyed after it: the window goes first,
    // then the printer stops being busy.
    PrintingScope job(p_.printer);
    PrintProgressWindow progress;
    try {
        p_.edit.print(title, p_.printer.qprinter(), &progress);
    } catch (const PrintFailure& failure) {
        // Only PrintFailure is translated into a message for the user; other exceptions pass
        // through unchanged.
        throw Exception(failure.reason() == PrintFailure::Reason::CannotStart ? CannotStartPrinting : CannotGoOnPrinting);
    }
    // Runs while the job still counts as busy, since endJob waits for the end of the scope.
    p_.printer.checkJob();
}

void OutputCommands::setUpPrinter()
{
    p_.printerSetupDialog.execute();
}

void OutputCommands::showHelp()
{
    const QString path = HelpFile::locate();
    Application& application = p_.application;
    // Holds its own copy of the path, so it stays usable after this method returns; the
    // application is held by reference and must outlive it.
    const auto report = [&application, path] {
        application.messageBox(HelpNotShown + QStringLiteral("\n") + path, application.title(), MessageButtons::Ok,
                               MessageIcon::Error, MessageAnswer::Ok);
    };
    if (!p_.helpViewer.open(QUrl::fromLocalFile(path), report))
        report();
}

void OutputCommands::showAbout()
{
    try {
        QWidget* window = p_.application.mainWindow();
        // Without a main window the icon comes from the application.
        AboutRequest request{ProgramName, VersionText, window ? window->windowIcon() : QApplication::windowIcon()};
        p_.aboutBox.show(request, window);
    } catch (...) {
        p_.application.showMessage(QStringLiteral("何故？"));
    }
}

bool OutputCommands::isPrinting() const
{
    return p_.printer.isPrinting();
}

} // namespace pomira
