// The system's printers through Qt's CUPS support, and Qt's print and page set-up dialogs.
#include "platform/printing/CupsPrinter.h"

#include "platform/QtInternals.h"
#include "platform/printing/PrinterSetupWindow.h"
#include "platform/printing/CurrentPrinter.h"
#include "platform/desktop/WindowFunctions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>

namespace pomira {

std::unique_ptr<PrinterService> PrinterService::create() { return std::make_unique<CupsPrinter>(); }

QString CupsPrinter::defaultPrinterName()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    return info.isNull() ? QString() : info.printerName();
}

std::unique_ptr<QPrinter> CupsPrinter::createPrinter(const QString& name)
{
    return std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
}

namespace {

// The value of the queue option `name` in `options` (names and values by turns).
QString queueOption(const QStringList& options, const QString& name)
{
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
        if (options[i] == name)
            return options[i + 1];
    return {};
}

// Qt's page settings (the print dialog's properties, the page set-up dialog) open on the printer's
// default paper whatever paper the printer object holds, and the print dialog writes that paper
// back on OK even when its properties were never opened. So for one print dialog: its properties
// open on the paper and pages per sheet chosen so far, and the paper last confirmed there (or else
// the printer's own) is the paper of the job.
class PageSettingsKeeper : public QObject {
public:
    PageSettingsKeeper(QDialog& dialog, const QPageSize& paper, const QStringList& options)
        : dialog_(dialog), paper_(paper), perSheet_(queueOption(options, QStringLiteral("number-up")))
    {
        qApp->installEventFilter(this);
    }
    ~PageSettingsKeeper() override { qApp->removeEventFilter(this); }

    // After OK: the paper as above. Qt's properties, unless opened and confirmed in this dialog,
    // write the queue's defaults for pages per sheet and the job options: those stay what the
    // printer had before, while the dialog's own page set and any option new to it are taken.
    void apply(QPrinter& printer, const QStringList& optionsBefore) const
    {
        if (paper_.isValid() && !printer.pageLayout().pageSize().isEquivalentTo(paper_))
            printer.setPageSize(paper_);
        if (propertiesConfirmed_)
            return;
        const QStringList now = CurrentPrinter::queueOptions(printer);
        const auto ownedByTheDialog = [](const QString& name) {
            return name == QLatin1String("page-set") || name == QLatin1String("page-ranges");
        };
        const auto has = [](const QStringList& options, const QString& name) {
            for (qsizetype i = 0; i + 1 < options.size(); i += 2)
                if (options[i] == name)
                    return true;
            return false;
        };
        QStringList options;
        for (qsizetype i = 0; i + 1 < optionsBefore.size(); i += 2)
            if (!ownedByTheDialog(optionsBefore[i]))
                options << optionsBefore[i] << optionsBefore[i + 1];
        for (qsizetype i = 0; i + 1 < now.size(); i += 2)
            if (ownedByTheDialog(now[i]) || !has(options, now[i]))
                options << now[i] << now[i + 1];
        CurrentPrinter::setQueueOptions(printer, options);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && QtInternals::isPrintPropertiesDialog(*watched) && isOurs(watched)) {
            auto* properties = static_cast<QDialog*>(watched);
            QtInternals::selectPaper(*properties, paper_);
            QtInternals::selectPagesPerSheet(*properties, perSheet_);
            if (!properties->property(connectedProperty).toBool()) {
                properties->setProperty(connectedProperty, true);
                connect(properties, &QDialog::finished, this, [this, properties](int result) {
                    if (result != QDialog::Accepted)
                        return;
                    propertiesConfirmed_ = true;
                    if (const QPageSize chosen = QtInternals::selectedPaper(*properties); chosen.isValid())
                        paper_ = chosen;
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
    QString perSheet_;
    bool propertiesConfirmed_ = false;
};

} // namespace

bool CupsPrinter::execPrintDialog(QPrinter& printer, QWidget* owner)
{
    printer.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&printer, owner);
    const QStringList optionsBefore = CurrentPrinter::queueOptions(printer);
    PageSettingsKeeper paper(dialog, printer.pageLayout().pageSize(), optionsBefore);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // Qt 6.4 keeps the page-range choices usable whatever the options say: switch them off once
    // the dialog has built its widgets.
    QTimer::singleShot(0, &dialog, [&dialog] {
        for (QAbstractButton* button : QtInternals::printDialogRangeChoices(dialog))
            if (button != nullptr)
                button->setEnabled(false);
        if (QAbstractButton* all = QtInternals::printDialogAllPages(dialog))
            all->setChecked(true);
    });
    const bool accepted = execReturningFocus(dialog) == QDialog::Accepted;
    if (accepted)
        paper.apply(printer, optionsBefore);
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

bool CupsPrinter::execPageSetupDialog(QPrinter& printer, QWidget* owner)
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
        CurrentPrinter::copySettings(detailed && detailed->printerName() == choice.printer ? *detailed : printer, *trial);
        apply(choice, *trial);
        QPageSetupDialog qtDialog(trial.get(), &dialog);
        const QPageSize paper = trial->pageLayout().pageSize();
        QTimer::singleShot(0, &qtDialog, [&qtDialog, paper] { QtInternals::selectPaper(qtDialog, paper); });
        if (execReturningFocus(qtDialog) != QDialog::Accepted)
            return false;
        choice = choiceOf(*trial);
        detailed = std::move(trial);
        return true;
    };
    if (execReturningFocus(dialog) != QDialog::Accepted)
        return false;
    const PrinterChoice choice = dialog.choice();
    if (detailed && detailed->printerName() == choice.printer)
        CurrentPrinter::copySettings(*detailed, printer);
    apply(choice, printer);
    return true;
}

bool CupsPrinter::jobAccepted(const QPrinter& printer)
{
    if (printer.printerState() == QPrinter::Error)
        return false;
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return true;
    // Qt's CUPS engine hands the finished job to the scheduler with cupsPrintFile and drops its
    // answer, so QPainter::end() succeeds even when no job was created. That answer stays behind as
    // the last status of libcups on this thread.
    const std::optional<int> status = QtInternals::lastCupsStatus();
    return !status || *status < 0x0400; // below IPP_STATUS_ERROR_BAD_REQUEST: successful
}

} // namespace pomira
