// Print, printer set-up, help and About.
#include "output/OutputCommands.h"

#include "editor/TRichEdit.h"
#include "output/HelpFile.h"
#include "platform/AboutBox.h"
#include "platform/FileSystemName.h"
#include "platform/HelpViewer.h"
#include "platform/TApplication.h"
#include "platform/TPrintDialog.h"
#include "platform/TPrinter.h"
#include "platform/TPrinterSetupDialog.h"

#include <QApplication>
#include <QWidget>

namespace pomira {

namespace {

// Marks the current printer busy for the length of one job, also when the job fails.
class PrintingScope {
public:
    explicit PrintingScope(TPrinter& printer) : printer_(printer) { printer_.BeginDoc(); }
    ~PrintingScope() { printer_.EndDoc(); }
    PrintingScope(const PrintingScope&) = delete;
    PrintingScope& operator=(const PrintingScope&) = delete;

private:
    TPrinter& printer_;
};

} // namespace

void OutputCommands::Print1Click()
{
    if (!p_.printDialog.Execute())
        return;
    const QString title = FileSystemDisplayName(p_.fileName());
    PrintingScope job(p_.printer);
    p_.edit.Print(title, p_.printer.Printer());
    p_.printer.CheckJob();
}

void OutputCommands::PrintSetup1Click()
{
    p_.printerSetupDialog.Execute();
}

void OutputCommands::SearchforHelpOn1Click()
{
    const QString path = HelpFile::Locate();
    TApplication& application = p_.application;
    const auto report = [&application, path] {
        application.MessageBox(HelpNotShown + QStringLiteral("\n") + path, application.Title(), MessageButtons::Ok,
                               MessageIcon::Error, MessageAnswer::Ok);
    };
    if (!p_.helpViewer.open(QUrl::fromLocalFile(path), report))
        report();
}

void OutputCommands::About1Click()
{
    try {
        QWidget* window = p_.application.MainWindow();
        AboutRequest request{ProgramName, VersionText, window ? window->windowIcon() : QApplication::windowIcon()};
        p_.aboutBox.show(request, window);
    } catch (...) {
        p_.application.ShowMessage(QStringLiteral("何故？"));
    }
}

bool OutputCommands::Printing() const
{
    return p_.printer.Printing();
}

} // namespace pomira
