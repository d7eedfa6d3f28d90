// The system's printers through Qt's CUPS support, and Qt's print and page set-up dialogs.
#include "platform/QtPrinterService.h"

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

bool QtPrinterService::execPageSetupDialog(QPrinter& printer, QWidget* owner)
{
    QPageSetupDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace pomira
