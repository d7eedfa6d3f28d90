// The real print dialog as the print command shows it: all pages, no choice of range, no file.
#include "platform/printing/CupsPrinter.h"

#include "platform/QtInternals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace pomira {
namespace {

// Calls `look` with the first modal dialog that opens, then cancels it.
void whenModalOpens(const std::function<void(QDialog&)>& look)
{
    // The print dialog blocks its caller in an event loop of its own, so a timer set up beforehand
    // is what reaches it: every 10 ms it looks for an active modal widget.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, look] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // The timer stops before `look` runs, because `look` may process events and a second
            // timeout would find the same dialog still open. It is deleted later since this code
            // runs inside its own signal.
            poll->stop();
            poll->deleteLater();
            look(*dialog);
            dialog->reject();
        }
    });
    poll->start();
}

TEST(CupsPrinter, ThePrintDialogOffersNoPageRangeSelectionOrFile)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Starts away from the default range, so that the AllPages checked at the end must come from
    // execPrintDialog.
    printer.setPrintRange(QPrinter::PageRange);
    std::vector<bool> rangesEnabled;
    bool allChecked = false;
    QStringList destinations;
    whenModalOpens([&](QDialog& dialog) {
        QApplication::processEvents();
        auto& print = static_cast<QPrintDialog&>(dialog);
        for (QAbstractButton* button : QtInternals::printDialogRangeChoices(print)) {
            // A failed assertion leaves only this lambda, so the dialog is still rejected
            // afterwards.
            ASSERT_NE(button, nullptr);
            rangesEnabled.push_back(button->isEnabled());
        }
        QAbstractButton* all = QtInternals::printDialogAllPages(print);
        ASSERT_NE(all, nullptr);
        allChecked = all->isChecked();
        QComboBox* printers = QtInternals::printDialogPrinterList(print);
        ASSERT_NE(printers, nullptr);
        for (int i = 0; i < printers->count(); ++i)
            destinations << printers->itemText(i);
    });
    CupsPrinter service;
    EXPECT_FALSE(service.execPrintDialog(printer, nullptr));
    // Four buttons are expected, each of them disabled. A list left empty because the dialog was
    // not looked at fails here too.
    EXPECT_EQ(rangesEnabled, std::vector<bool>(4, false));
    EXPECT_TRUE(allChecked);
    for (const QString& destination : destinations)
        EXPECT_FALSE(destination.contains(QStringLiteral("PDF"), Qt::CaseInsensitive) &&
                     destination.contains(QStringLiteral("File"), Qt::CaseInsensitive))
            << destination.toStdString();
    EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
}

} // namespace
} // namespace pomira
