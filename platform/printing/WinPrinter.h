// PrinterService on Windows over Qt's Windows print support: the system's printers and its native dialogs.
#pragma once

#include "platform/printing/PrinterService.h"

namespace pomira {

class WinPrinter : public PrinterService {
public:
    QString defaultPrinterName() override;
    std::unique_ptr<QPrinter> createPrinter(const QString& name) override;
    // The system's print dialog (PrintDlgEx) without page range, selection, current page or
    // print-to-file.
    bool execPrintDialog(QPrinter& printer, QWidget* owner) override;
    // The system's page set-up dialog (PageSetupDlg: paper, source, orientation, margins, and
    // its Printer... button for the printer itself).
    bool execPageSetupDialog(QPrinter& printer, QWidget* owner) override;
    bool jobAccepted(const QPrinter& printer) override;
};

} // namespace pomira
