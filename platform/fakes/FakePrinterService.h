// PrinterService for tests: printers are PDF files, dialogs answer through callbacks.
#pragma once

#include "platform/printing/PrinterService.h"

#include <QPageSize>

#include <functional>

namespace pomira {

class FakePrinterService : public PrinterService {
public:
    QString defaultPrinterName() override { return defaultPrinter; }
    // A PDF printer writing to outputFile at `resolution` dots per inch.
    std::unique_ptr<QPrinter> createPrinter(const QString& name) override;
    bool execPrintDialog(QPrinter& printer, QWidget* owner) override;
    bool execPageSetupDialog(QPrinter& printer, QWidget* owner) override;
    bool jobAccepted(const QPrinter& printer) override;

    // Empty: no default printer.
    QString defaultPrinter = QStringLiteral("Fake");
    QString outputFile;
    int resolution = 300;
    QPageSize pageSize{QPageSize::A4};

    // Run while the dialog is "open" on the printer it was given; the answer is OK when they
    // return true. Unset: OK without changes.
    std::function<bool(QPrinter&)> onPrintDialog;
    std::function<bool(QPrinter&)> onPageSetupDialog;
    // False: the spooler refuses every job.
    bool acceptsJobs = true;
    int printDialogs = 0;
    int pageSetupDialogs = 0;
    int printersCreated = 0;
};

} // namespace pomira
