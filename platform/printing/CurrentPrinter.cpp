// The current printer, set up from the default printer and replaced by confirmed dialogs.
#include "platform/printing/CurrentPrinter.h"

#include "platform/Exception.h"
#include "platform/QtInternals.h"
#include "platform/printing/PrinterService.h"

#include <QPrinter>

namespace pomira {

// Holds one QPrinter, made from the default printer on first use and replaced as a whole when
// choose succeeds. A dialog works on a fresh copy, so cancelling it or failing a check leaves the
// held printer untouched. Replacing destroys the old object, so a reference from qprinter() must
// not be kept across choose.
CurrentPrinter::CurrentPrinter(PrinterService& service) : service_(service) {}

CurrentPrinter::~CurrentPrinter() = default;

QPrinter& CurrentPrinter::qprinter()
{
    // When this throws, printer_ stays null and the next call looks for a default printer again.
    if (!printer_) {
        const QString name = service_.defaultPrinterName();
        if (name.isEmpty())
            throw Exception(QStringLiteral("ﾃﾞﾌｫﾙﾄ ﾌﾟﾘﾝﾀが存在しません"));
        printer_ = service_.createPrinter(name);
    }
    return *printer_;
}

bool CurrentPrinter::choose(const std::function<bool(QPrinter&)>& dialog)
{
    QPrinter& current = qprinter();
    std::unique_ptr<QPrinter> chosen = service_.createPrinter(current.printerName());
    copySettings(current, *chosen);
    if (!dialog(*chosen))
        return false;
    // Tested after the dialog, just before the swap, because replacing printer_ would destroy the
    // printer the job is drawing on.
    if (printing_)
        throw Exception(QStringLiteral("印刷中"));
    if (!chosen || !chosen->isValid())
        throw Exception(QStringLiteral("選択されたﾌﾟﾘﾝﾀではｻﾎﾟｰﾄされていない機能です"));
    printer_ = std::move(chosen);
    return true;
}

void CurrentPrinter::checkJob()
{
    if (!service_.jobAccepted(qprinter()))
        throw Exception(JobNotAccepted);
}

void CurrentPrinter::copySettings(const QPrinter& from, QPrinter& to)
{
    to.setOutputFormat(from.outputFormat());
    if (from.outputFormat() == QPrinter::NativeFormat)
        to.setPrinterName(from.printerName());
    else
        to.setOutputFileName(from.outputFileName());
    // The page layout after the printer: choosing a printer resets the paper to its default.
    to.setPageLayout(from.pageLayout());
    to.setPaperSource(from.paperSource());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setDuplex(from.duplex());
    to.setColorMode(from.colorMode());
    to.setPageOrder(from.pageOrder());
    to.setFullPage(from.fullPage());
    // The range is not taken from the source: a copy covers all pages.
    to.setPrintRange(QPrinter::AllPages);
    setQueueOptions(to, queueOptions(from));
}

QStringList CurrentPrinter::queueOptions(const QPrinter& printer) { return QtInternals::queueOptions(printer); }

void CurrentPrinter::setQueueOptions(QPrinter& printer, const QStringList& options)
{
    QtInternals::setQueueOptions(printer, options);
}

} // namespace pomira
