// The system's printers through Qt's CUPS support, and Qt's print and page set-up dialogs.
#include "platform/QtPrinterService.h"

#include "platform/PrinterSetupWindow.h"
#include "platform/TPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

#include <dlfcn.h>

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

namespace {

// Qt's page settings (the print dialog's properties, the page set-up dialog) open on the printer's
// default paper whatever paper the printer object holds, and the print dialog writes that paper
// back on OK even when its properties were never opened.
bool selectPaper(QWidget& settings, const QPageSize& paper)
{
    auto* box = settings.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    if (box == nullptr)
        return false;
    for (int i = 0; i < box->count(); ++i) {
        const QVariant data = box->itemData(i);
        if (data.canConvert<QPageSize>() && data.value<QPageSize>().isEquivalentTo(paper)) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

QPageSize selectedPaper(QWidget& settings)
{
    auto* box = settings.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    return box ? box->currentData().value<QPageSize>() : QPageSize();
}

// For one print dialog: its properties open on the paper chosen so far, and the paper last
// confirmed there (or else the printer's own) is the paper of the job.
class PaperKeeper : public QObject {
public:
    PaperKeeper(QDialog& dialog, const QPageSize& paper) : dialog_(dialog), paper_(paper)
    {
        qApp->installEventFilter(this);
    }
    ~PaperKeeper() override { qApp->removeEventFilter(this); }

    void apply(QPrinter& printer) const
    {
        if (paper_.isValid() && !printer.pageLayout().pageSize().isEquivalentTo(paper_))
            printer.setPageSize(paper_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("QPrintPropertiesDialog") && isOurs(watched)) {
            auto* properties = static_cast<QDialog*>(watched);
            selectPaper(*properties, paper_);
            if (!properties->property(connectedProperty).toBool()) {
                properties->setProperty(connectedProperty, true);
                connect(properties, &QDialog::finished, this, [this, properties](int result) {
                    if (result == QDialog::Accepted && selectedPaper(*properties).isValid())
                        paper_ = selectedPaper(*properties);
                });
            }
        }
        return false;
    }

private:
    static constexpr char connectedProperty[] = "pomiraPaperKept";

    bool isOurs(const QObject* object) const
    {
        for (; object != nullptr; object = object->parent())
            if (object == &dialog_)
                return true;
        return false;
    }

    QDialog& dialog_;
    QPageSize paper_;
};

} // namespace

bool QtPrinterService::execPrintDialog(QPrinter& printer, QWidget* owner)
{
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, owner);
    PaperKeeper paper(dialog, printer.pageLayout().pageSize());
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
    if (accepted)
        paper.apply(printer);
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
        const QPageSize paper = trial->pageLayout().pageSize();
        QTimer::singleShot(0, &qtDialog, [&qtDialog, paper] { selectPaper(qtDialog, paper); });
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

bool QtPrinterService::jobAccepted(const QPrinter& printer)
{
    if (printer.printerState() == QPrinter::Error)
        return false;
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return true;
    // Qt's CUPS engine hands the finished job to the scheduler with cupsPrintFile and drops its
    // answer, so QPainter::end() succeeds even when no job was created. That answer stays behind as
    // the last status of libcups on this thread, in the copy of the library Qt's plugin loaded.
    void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (cups == nullptr)
        return true;
    bool accepted = true;
    if (auto* lastError = reinterpret_cast<int (*)()>(dlsym(cups, "cupsLastError")))
        accepted = lastError() < 0x0400; // below IPP_STATUS_ERROR_BAD_REQUEST: successful
    dlclose(cups);
    return accepted;
}

} // namespace pomira
