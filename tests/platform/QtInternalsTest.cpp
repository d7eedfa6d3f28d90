// Every internal of Qt that the program relies on is there in the Qt it is built with.
#include "platform/QtInternals.h"

#include "tests/support/ModalDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTreeView>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace pomira {
namespace {

// The paper and pages-per-sheet lists that the program sets in Qt's page settings.
void expectPageSettings(QWidget& settings, bool perSheet)
{
    // Two different papers are set in turn, because a single one might already have been selected
    // and would prove nothing.
    EXPECT_TRUE(QtInternals::selectPaper(settings, QPageSize(QPageSize::A5)));
    EXPECT_EQ(QtInternals::selectedPaper(settings).id(), QPageSize::A5);
    EXPECT_TRUE(QtInternals::selectPaper(settings, QPageSize(QPageSize::A4)));
    EXPECT_EQ(QtInternals::selectedPaper(settings).id(), QPageSize::A4);
    // The page set-up dialog is checked for its papers alone.
    if (!perSheet)
        return;
    ASSERT_TRUE(QtInternals::selectPagesPerSheet(settings, QStringLiteral("2")));
    // "2" is the second entry of the list, so its index is 1.
    EXPECT_EQ(QtInternals::pagesPerSheetList(settings)->currentIndex(), 1);
    // A count that the list does not offer is refused.
    EXPECT_FALSE(QtInternals::selectPagesPerSheet(settings, QStringLiteral("3")));
}

// Compares with the exact text "true": an unset variable or a value such as "1" counts as no.
bool inContinuousIntegration() { return qgetenv("CI") == "true"; }

// The dialogs on a PDF printer, so that no printer of the machine is asked for anything.
TEST(QtInternals, EveryOneTheProgramReliesOnIsInThisQt)
{
    {
        SCOPED_TRACE("file dialog");
        QFileDialog dialog;
        // The views looked up below are widgets of Qt's own dialog, which a native one would not
        // have.
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        EXPECT_NE(QtInternals::fileDialogDetailView(dialog), nullptr);
        const std::vector<QtInternals::LabelledList> lists = QtInternals::fileDialogLists(dialog);
        EXPECT_EQ(lists.size(), 2u);
        for (const QtInternals::LabelledList& list : lists) {
            EXPECT_NE(list.label, nullptr);
            EXPECT_NE(list.list, nullptr);
        }
    }

    // Declared outside the blocks because both printing dialogs and the last queue check use it.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    {
        SCOPED_TRACE("print dialog");
        QPrintDialog dialog(&pdf);
        const std::vector<QAbstractButton*> ranges = QtInternals::printDialogRangeChoices(dialog);
        EXPECT_EQ(ranges.size(), 4u);
        for (QAbstractButton* button : ranges)
            EXPECT_NE(button, nullptr);
        EXPECT_NE(QtInternals::printDialogAllPages(dialog), nullptr);
        EXPECT_NE(QtInternals::printDialogPrinterList(dialog), nullptr);
        QAbstractButton* properties = QtInternals::printDialogPropertiesButton(dialog);
        ASSERT_NE(properties, nullptr);
        // The click does not return while the properties dialog is open, so the checks run in the
        // second function, which must end with reject() to let the click finish.
        test::whileModal([&] { properties->click(); },
                         [&](QDialog& shown) {
                             EXPECT_TRUE(QtInternals::isPrintPropertiesDialog(shown)) << shown.metaObject()->className();
                             expectPageSettings(shown, true);
                             shown.reject();
                         });
        // The opposite case: the print dialog itself must not be taken for the properties dialog.
        EXPECT_FALSE(QtInternals::isPrintPropertiesDialog(dialog));
    }
    {
        SCOPED_TRACE("page set-up dialog");
        QPageSetupDialog dialog(&pdf);
        expectPageSettings(dialog, false);
    }

    {
        SCOPED_TRACE("process");
        // Held by pointer so that it can be destroyed in the middle of the test.
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
        ASSERT_TRUE(process->waitForStarted());
        // Read before the release, since a QProcess that is not running reports no process id.
        const pid_t pid = static_cast<pid_t>(process->processId());
        QtInternals::releaseRunning(*process);
        EXPECT_EQ(process->state(), QProcess::NotRunning);
        // The destructor of a QProcess that still counts as running would kill the child.
        process.reset();
        // Killed, the destructor would also have collected it.
        EXPECT_EQ(::kill(pid, 0), 0);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }

    {
        SCOPED_TRACE("CUPS");
        QPrinterInfo::availablePrinterNames(); // loads Qt's print support
        EXPECT_TRUE(QtInternals::lastCupsStatus().has_value());
        // A queue of the tests' own (scripts/setup.sh test starts one): the options of its engine.
        const QPrinterInfo queue = QPrinterInfo::defaultPrinter();
        // Both are needed: a default printer without CUPS_SERVER could be a real one belonging to
        // the machine.
        if (queue.isNull() || qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
            const char* reason = "all but the print engine's options checked: they need a printer on a CUPS server of"
                                 " the tests' own (scripts/setup.sh test starts one)";
            // In continuous integration a missing queue is a failure. Elsewhere the rest is
            // skipped, after the checks above have run.
            if (inContinuousIntegration())
                FAIL() << reason;
            GTEST_SKIP() << reason;
        }
        QPrinter printer(queue, QPrinter::HighResolution);
        // Asserted because the queue options read and set below belong to the native print engine.
        ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
        // The list alternates names and values, so this is one option, number-up, with the value
        // 2.
        QtInternals::setQueueOptions(printer, {QStringLiteral("number-up"), QStringLiteral("2")});
        EXPECT_EQ(QtInternals::queueOptions(printer).join(u' ').toStdString(), "number-up 2");
        // A PDF printer has no queue, so it gives an empty list.
        EXPECT_TRUE(QtInternals::queueOptions(pdf).isEmpty());
    }
}

} // namespace
} // namespace pomira
