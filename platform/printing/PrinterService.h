// The system's printers and print dialogs, behind which the current printer is kept.
#pragma once

#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace pomira {

class PrinterService {
public:
    // The service over this system's printers (CupsPrinter on Linux, WinPrinter on Windows),
    // chosen by the build.
    static std::unique_ptr<PrinterService> create();

    virtual ~PrinterService() = default;

    // The name of the system's default printer; empty when there is none.
    virtual QString defaultPrinterName() = 0;
    // A printer object for the named printer with that printer's own settings.
    virtual std::unique_ptr<QPrinter> createPrinter(const QString& name) = 0;
    // The print dialog on `printer`, modal, the range fixed to all pages and no print-to-file.
    // True on OK with the choices written into `printer`.
    virtual bool execPrintDialog(QPrinter& printer, QWidget* owner) = 0;
    // The printer set-up dialog (printer, paper, source, orientation); true on OK, with the
    // choices written into `printer`.
    virtual bool execPageSetupDialog(QPrinter& printer, QWidget* owner) = 0;
    // After a job has ended on `printer`: false when the printer or its spooler did not take it.
    virtual bool jobAccepted(const QPrinter& printer) = 0;
};

} // namespace pomira
