// The real print dialog as the print command shows it: all pages, no choice of range, no file.
#include "platform/printing/CupsPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPrinter>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace pomira {
namespace {

// Calls `look` with the first modal dialog that opens, then cancels it.
void whenModalOpens(const std::function<void(QDialog&)>& look)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, look] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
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
    printer.setPrintRange(QPrinter::PageRange);
    std::map<std::string, bool> enabled;
    QStringList destinations;
    bool allChecked = false;
    whenModalOpens([&](QDialog& dialog) {
        QApplication::processEvents();
        for (const char* name : {"printRange", "pagesRadioButton", "printCurrentPage", "printSelection", "printAll"})
            if (auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name)))
                enabled[name] = button->isEnabled();
        if (auto* all = dialog.findChild<QAbstractButton*>(QStringLiteral("printAll")))
            allChecked = all->isChecked();
        if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers")))
            for (int i = 0; i < printers->count(); ++i)
                destinations << printers->itemText(i);
    });
    CupsPrinter service;
    EXPECT_FALSE(service.execPrintDialog(printer, nullptr));
    EXPECT_FALSE(enabled["printRange"]);
    EXPECT_FALSE(enabled["pagesRadioButton"]);
    EXPECT_FALSE(enabled["printCurrentPage"]);
    EXPECT_FALSE(enabled["printSelection"]);
    EXPECT_TRUE(allChecked);
    for (const QString& destination : destinations)
        EXPECT_FALSE(destination.contains(QStringLiteral("PDF"), Qt::CaseInsensitive) &&
                     destination.contains(QStringLiteral("File"), Qt::CaseInsensitive))
            << destination.toStdString();
    EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
}

} // namespace
} // namespace pomira
