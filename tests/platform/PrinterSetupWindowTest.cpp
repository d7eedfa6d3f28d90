// The printer set-up dialog: it opens on the current choice and reports what the user picked.
#include "platform/printing/PrinterSetupWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace pomira {
namespace {

// Opens the printer set-up window on a given choice and reads the choice back after its boxes and
// buttons are changed. This function stands for the printers: the window calls it with a printer's
// name to fill the paper list, and names other than Office get the two papers of the last line.
// Switching printers refills the list, and the paper already chosen has to survive that. The
// window is not shown, since setting its widgets from code is enough.
QList<QPageSize> papersOf(const QString& printer)
{
    if (printer == QStringLiteral("Office"))
        return {QPageSize(QPageSize::A4), QPageSize(QPageSize::A3), QPageSize(QPageSize::B5)};
    return {QPageSize(QPageSize::Letter), QPageSize(QPageSize::A4)};
}

// The order matters to the tests: index 0 in the printer box is Home.
const QStringList printers{QStringLiteral("Home"), QStringLiteral("Office")};

TEST(PrinterSetupWindow, OpensOnTheCurrentPrinterPaperAndOrientation)
{
    PrinterSetupWindow window(printers, papersOf, {QStringLiteral("Office"), QPageSize(QPageSize::B5), QPageLayout::Landscape});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ﾌﾟﾘﾝﾀの設定"));
    EXPECT_EQ(window.printerBox()->currentText(), QStringLiteral("Office"));
    // B5 is among Office's three papers, so no extra entry is added.
    EXPECT_EQ(window.paperBox()->count(), 3);
    EXPECT_TRUE(window.landscapeButton()->isChecked());
    const PrinterChoice c = window.choice();
    EXPECT_EQ(c.printer, QStringLiteral("Office"));
    EXPECT_EQ(c.pageSize.id(), QPageSize::B5);
    EXPECT_EQ(c.orientation, QPageLayout::Landscape);
}

TEST(PrinterSetupWindow, AnotherPrinterOffersItsOwnPapersAndKeepsTheChosenOneWhenItTakesIt)
{
    PrinterSetupWindow window(printers, papersOf, {QStringLiteral("Office"), QPageSize(QPageSize::A4), QPageLayout::Portrait});
    window.printerBox()->setCurrentIndex(0);
    EXPECT_EQ(window.paperBox()->count(), 2);
    EXPECT_EQ(window.choice().printer, QStringLiteral("Home"));
    // A4 is first in Office's list but second in Home's, so the paper is kept by its identity and
    // not by its index.
    EXPECT_EQ(window.choice().pageSize.id(), QPageSize::A4);

    window.paperBox()->setCurrentIndex(0);
    window.landscapeButton()->setChecked(true);
    EXPECT_EQ(window.choice().pageSize.id(), QPageSize::Letter);
    EXPECT_EQ(window.choice().orientation, QPageLayout::Landscape);
}

TEST(PrinterSetupWindow, APaperThePrinterDoesNotListStaysTheChoice)
{
    PrinterSetupWindow window(printers, papersOf, {QStringLiteral("Home"), QPageSize(QPageSize::A5), QPageLayout::Portrait});
    // Home lists two papers. A5 is not one of them and is added, which makes three.
    EXPECT_EQ(window.paperBox()->count(), 3);
    EXPECT_EQ(window.choice().pageSize.id(), QPageSize::A5);
}

TEST(PrinterSetupWindow, ThePropertiesButtonTakesThePrintersOwnChoice)
{
    PrinterSetupWindow window(printers, papersOf, {QStringLiteral("Home"), QPageSize(QPageSize::A4), QPageLayout::Portrait});
    PrinterChoice seen;
    // The callback receives the window's current choice and edits it in place. Returning true
    // makes the window adopt the edits, so `seen` is copied before they are made.
    window.properties = [&](PrinterChoice& c) {
        seen = c;
        c.pageSize = QPageSize(QPageSize::Letter);
        c.orientation = QPageLayout::Landscape;
        return true;
    };
    window.propertiesButton()->click();
    EXPECT_EQ(seen.printer, QStringLiteral("Home"));
    EXPECT_EQ(seen.pageSize.id(), QPageSize::A4);
    EXPECT_EQ(window.choice().pageSize.id(), QPageSize::Letter);
    EXPECT_EQ(window.choice().orientation, QPageLayout::Landscape);

    // Cancelled there, nothing changes here.
    window.properties = [](PrinterChoice& c) {
        // The edit is made before returning false, so a window that took it regardless would turn
        // to portrait and fail the check below.
        c.orientation = QPageLayout::Portrait;
        return false;
    };
    window.propertiesButton()->click();
    EXPECT_EQ(window.choice().orientation, QPageLayout::Landscape);
}

} // namespace
} // namespace pomira
