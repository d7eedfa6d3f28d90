// The system's printers through Qt's CUPS support, and Qt's print and page set-up dialogs.
#include "platform/QtPrinterService.h"

#include "platform/PrinterSetupWindow.h"
#include "platform/TPrinter.h"

#include <QAbstractButton>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

namespace pomira {

QString QtPrinterService::defaultPrinterName()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? QString() : info.printerName();
}

std::unique_ptr<QPrinter> QtPrinterService::createPrinter(const QString& name)
{
    return std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
}

bool QtPrinterService::execPrintDialog(QPrinter& printer, QWidget* owner)
{
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, owner);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // Qt 6.4 keeps the page-range choices usable whatever the options say: switch them off once
    // the dialog has built its widgets.
    QTimer::singleShot(0, &dialog, [&dialog] {
        for (const char* name : {"printRange", "pagesRadioButton", "printCurrentPage", "printSelection"})
            if (auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name)))
                button->setEnabled(false);
        if (auto* all = dialog.findChild<QAbstractButton*>(QStringLiteral("printAll")))
            all->setChecked(true);
    });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    printer.setPrintRange(QPrinter::AllPages);
    return accepted;
}

namespace {

PrinterChoice choiceOf(const QPrinter& printer)
{
    return {printer.printerName(), printer.pageLayout().pageSize(), printer.pageLayout().orientation()};
}

void apply(const PrinterChoice& choice, QPrinter& printer)
{
    if (!choice.printer.isEmpty() && choice.printer != printer.printerName())
        printer.setPrinterName(choice.printer);
    if (choice.pageSize.isValid())
        printer.setPageSize(choice.pageSize);
    printer.setPageOrientation(choice.orientation);
}

} // namespace

bool QtPrinterService::execPageSetupDialog(QPrinter& printer, QWidget* owner)
{
    PrinterSetupWindow dialog(
        QPrinterInfo::availablePrinterNames(),
        [](const QString& name) { return QPrinterInfo::printerInfo(name).supportedPageSizes(); }, choiceOf(printer),
        owner);
    // The printer's own page settings (paper source, margins, pages per sheet) on a copy that is
    // kept only if the dialog is confirmed with the same printer.
    std::unique_ptr<QPrinter> detailed;
    dialog.properties = [&](PrinterChoice& choice) {
        auto trial = createPrinter(choice.printer);
        TPrinter::CopySettings(detailed && detailed->printerName() == choice.printer ? *detailed : printer, *trial);
        apply(choice, *trial);
        QPageSetupDialog qtDialog(trial.get(), &dialog);
        if (qtDialog.exec() != QDialog::Accepted)
            return false;
        choice = choiceOf(*trial);
        detailed = std::move(trial);
        return true;
    };
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const PrinterChoice choice = dialog.choice();
    if (detailed && detailed->printerName() == choice.printer)
        TPrinter::CopySettings(*detailed, printer);
    apply(choice, printer);
    return true;
}

} // namespace pomira
