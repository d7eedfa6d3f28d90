// PrinterService over QPrinterInfo (CUPS), QPrintDialog and QPageSetupDialog.
#pragma once

#include "platform/printing/PrinterService.h"

namespace pomira {

// Keeps no state of its own: the dialogs write into the printer passed in, and jobAccepted may
// read libcups' last status, so call it right after the job on the same thread.
class CupsPrinter : public PrinterService {
public:
    QString defaultPrinterName() override;
    std::unique_ptr<QPrinter> createPrinter(const QString& name) override;
    bool execPrintDialog(QPrinter& printer, QWidget* owner) override;
    bool execPageSetupDialog(QPrinter& printer, QWidget* owner) override;
    bool jobAccepted(const QPrinter& printer) override;
};

} // namespace pomira
