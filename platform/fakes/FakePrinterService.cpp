// Fake printers and dialogs.
#include "platform/fakes/FakePrinterService.h"

#include <QPrinter>

namespace pomira {

// Hands out printers that write PDF to outputFile, and counts printers and dialogs so that tests
// can check the calls.
std::unique_ptr<QPrinter> FakePrinterService::createPrinter(const QString&)
{
    ++printersCreated;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(outputFile);
    printer->setResolution(resolution);
    printer->setPageSize(pageSize);
    return printer;
}

bool FakePrinterService::execPrintDialog(QPrinter& printer, QWidget*)
{
    ++printDialogs;
    // With no callback set the dialog counts as accepted and the printer stays unchanged.
    return onPrintDialog ? onPrintDialog(printer) : true;
}

bool FakePrinterService::execPageSetupDialog(QPrinter& printer, QWidget*)
{
    ++pageSetupDialogs;
    return onPageSetupDialog ? onPageSetupDialog(printer) : true;
}

bool FakePrinterService::jobAccepted(const QPrinter& printer)
{
    // Acceptance needs both the test's switch and a printer that is not in the error state.
    return acceptsJobs && printer.printerState() != QPrinter::Error;
}

} // namespace pomira
