// The system's printers through QPrinterInfo on Windows, and the native print and page set-up dialogs.
#include "platform/printing/WinPrinter.h"

#include "platform/desktop/WindowFunctions.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace pomira {

std::unique_ptr<PrinterService> PrinterService::create() { return std::make_unique<WinPrinter>(); }

QString WinPrinter::defaultPrinterName()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? QString() : info.printerName();
}

std::unique_ptr<QPrinter> WinPrinter::createPrinter(const QString& name)
{
    return std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
}

bool WinPrinter::execPrintDialog(QPrinter& printer, QWidget* owner)
{
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    const bool accepted = execReturningFocus(dialog) == QDialog::Accepted;
    printer.setPrintRange(QPrinter::AllPages);
    return accepted;
}

bool WinPrinter::execPageSetupDialog(QPrinter& printer, QWidget* owner)
{
    QPageSetupDialog dialog(&printer, owner);
    return execReturningFocus(dialog) == QDialog::Accepted;
}

bool WinPrinter::jobAccepted(const QPrinter& printer)
{
    // The spooler's refusal reaches Qt's engine (StartDoc or EndDoc fails) as the error state.
    return printer.printerState() != QPrinter::Error;
}

} // namespace pomira
