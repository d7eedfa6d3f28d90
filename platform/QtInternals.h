// Everything the program takes from Qt's internals, in one place: tests/platform/QtInternalsTest fails when one is gone.
#pragma once

#include <QPageSize>
#include <QStringList>

#include <optional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QFileDialog;
class QLabel;
class QObject;
class QPrintDialog;
class QPrinter;
class QProcess;
class QTreeView;
class QWidget;

namespace pomira {

// None of this is promised by Qt's documentation: object names of widgets inside Qt's own dialogs,
// a private class name, a private print-engine key, the CUPS library that Qt's print support loads
// and when ~QProcess kills its program. Each lookup answers null, empty or false when Qt has
// changed, so that the program degrades instead of failing; the test is what notices.
class QtInternals {
public:
    // Qt's own file dialog (DontUseNativeDialog): the view of its detail mode.
    static QTreeView* fileDialogDetailView(QFileDialog& dialog);
    struct LabelledList {
        QLabel* label = nullptr;
        QWidget* list = nullptr;
    };
    // Its folder list and its file-type list, each with the label that names it.
    static std::vector<LabelledList> fileDialogLists(QFileDialog& dialog);

    // Qt's print dialog on Linux: the choices of a page range, of pages, of the current page and
    // of the selection (nulls where one is missing), and the choice of all pages.
    static std::vector<QAbstractButton*> printDialogRangeChoices(QPrintDialog& dialog);
    static QAbstractButton* printDialogAllPages(QPrintDialog& dialog);
    // The list of destinations and the button that opens the properties of the chosen one.
    static QComboBox* printDialogPrinterList(QPrintDialog& dialog);
    static QAbstractButton* printDialogPropertiesButton(QPrintDialog& dialog);
    // True for the properties dialog that the print dialog opens.
    static bool isPrintPropertiesDialog(const QObject& object);

    // The page settings that the page set-up dialog and the print dialog's properties show: the
    // paper list, whose items carry QPageSize values, and the pages-per-sheet list ("2 (2x1)").
    static QComboBox* paperList(QWidget& pageSettings);
    static QComboBox* pagesPerSheetList(QWidget& pageSettings);
    // Selects `paper` in the paper list; false when there is no list or no such paper in it.
    static bool selectPaper(QWidget& pageSettings, const QPageSize& paper);
    // The paper selected there; invalid when there is no list.
    static QPageSize selectedPaper(QWidget& pageSettings);
    // Selects `count` pages per sheet ("2"); false when there is no list or no such entry.
    static bool selectPagesPerSheet(QWidget& pageSettings, const QString& count);

    // The options that Qt's CUPS print engine sends with a job (names and values by turns); empty
    // for a printer that is no CUPS queue, which also ignores a new list.
    static QStringList queueOptions(const QPrinter& printer);
    static void setQueueOptions(QPrinter& printer, const QStringList& options);

    // The status of the last request that Qt's CUPS support made on this thread (an IPP status:
    // below 0x0400 is success); nothing when Qt has not loaded libcups.
    static std::optional<int> lastCupsStatus();

    // Marks a running `process` as ended, so that destroying the object leaves its program running
    // instead of killing it; the object tells nothing more about it.
    static void releaseRunning(QProcess& process);
};

} // namespace pomira
