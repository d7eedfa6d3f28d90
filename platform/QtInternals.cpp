// Qt's internals that every system's Qt has: widget names in its dialogs, a class name, an engine key, QProcess.
#include "platform/QtInternals.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QTreeView>

namespace pomira {

namespace {

// Where Qt's CUPS print engine keeps the queue's options (its private PPK_CupsOptions).
constexpr auto cupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The object names that Qt's .ui files give the widgets.
QComboBox* comboNamed(QWidget& parent, const char* name)
{
    // Searches the whole tree below the parent and gives null when no combo box has that name, so
    // callers must test the result.
    return parent.findChild<QComboBox*>(QString::fromLatin1(name));
}

QAbstractButton* buttonNamed(QWidget& parent, const char* name)
{
    return parent.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// ~QProcess kills a program it still sees running; setProcessState is protected, and only a
// member of a derived class may name it.
struct ProcessStateSetter : QProcess {
    // Naming the member through the derived class satisfies the access rule, yet the pointer's
    // type is still a member of QProcess. It can therefore be applied to a plain QProcess, and no
    // ProcessStateSetter object is ever made.
    static void markNotRunning(QProcess& process) { (process.*(&ProcessStateSetter::setProcessState))(QProcess::NotRunning); }
};

} // namespace

QTreeView* QtInternals::fileDialogDetailView(QFileDialog& dialog)
{
    return dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
}

std::vector<QtInternals::LabelledList> QtInternals::fileDialogLists(QFileDialog& dialog)
{
    std::vector<LabelledList> lists;
    // Either pointer of an entry is null when the dialog has no such widget; the entry itself is
    // still added.
    for (const auto& [label, list] : {std::pair{"lookInLabel", "lookInCombo"}, std::pair{"fileTypeLabel", "fileTypeCombo"}})
        lists.push_back({dialog.findChild<QLabel*>(QString::fromLatin1(label)), dialog.findChild<QWidget*>(QString::fromLatin1(list))});
    return lists;
}

std::vector<QAbstractButton*> QtInternals::printDialogRangeChoices(QPrintDialog& dialog)
{
    std::vector<QAbstractButton*> buttons;
    // A missing button leaves a null in its place, so positions stay fixed: index 2 stands for
    // printCurrentPage whether or not it exists.
    for (const char* name : {"printRange", "pagesRadioButton", "printCurrentPage", "printSelection"})
        buttons.push_back(buttonNamed(dialog, name));
    return buttons;
}

QAbstractButton* QtInternals::printDialogAllPages(QPrintDialog& dialog) { return buttonNamed(dialog, "printAll"); }

QComboBox* QtInternals::printDialogPrinterList(QPrintDialog& dialog) { return comboNamed(dialog, "printers"); }

QAbstractButton* QtInternals::printDialogPropertiesButton(QPrintDialog& dialog) { return buttonNamed(dialog, "properties"); }

// Compares class names through the meta-object, which needs no private Qt header and also accepts
// subclasses.
bool QtInternals::isPrintPropertiesDialog(const QObject& object) { return object.inherits("QPrintPropertiesDialog"); }

QComboBox* QtInternals::paperList(QWidget& pageSettings) { return comboNamed(pageSettings, "pageSizeCombo"); }

QComboBox* QtInternals::pagesPerSheetList(QWidget& pageSettings) { return comboNamed(pageSettings, "pagesPerSheetCombo"); }

bool QtInternals::selectPaper(QWidget& pageSettings, const QPageSize& paper)
{
    QComboBox* box = paperList(pageSettings);
    if (box == nullptr)
        return false;
    for (int i = 0; i < box->count(); ++i) {
        const QVariant data = box->itemData(i);
        // Entries that carry no page size are passed over. Equivalence goes by size, not by name,
        // so the same paper under another name still matches; the first match wins.
        if (data.canConvert<QPageSize>() && data.value<QPageSize>().isEquivalentTo(paper)) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

QPageSize QtInternals::selectedPaper(QWidget& pageSettings)
{
    QComboBox* box = paperList(pageSettings);
    // No list, or a current entry without a page size, gives a default QPageSize, which is not
    // valid.
    return box ? box->currentData().value<QPageSize>() : QPageSize();
}

bool QtInternals::selectPagesPerSheet(QWidget& pageSettings, const QString& count)
{
    QComboBox* box = pagesPerSheetList(pageSettings);
    // An empty count names no entry, so the selection is left as it is.
    if (box == nullptr || count.isEmpty())
        return false;
    // The entries read "<count> (<columns>x<rows>)".
    for (int i = 0; i < box->count(); ++i) {
        // The space and bracket end the number: "1" matches "1 (1x1)" but not "16 (4x4)".
        if (box->itemText(i).startsWith(count + QStringLiteral(" ("))) {
            box->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

QStringList QtInternals::queueOptions(const QPrinter& printer)
{
    // An engine that returns no value for this key yields an empty list.
    return printer.printEngine()->property(cupsOptionsKey).toStringList();
}

void QtInternals::setQueueOptions(QPrinter& printer, const QStringList& options)
{
    // Options belong to a print queue, so for PDF output the call does nothing, and the caller is
    // not told.
    if (printer.outputFormat() == QPrinter::NativeFormat)
        printer.printEngine()->setProperty(cupsOptionsKey, options);
}

void QtInternals::releaseRunning(QProcess& process)
{
    // Changes only what the QProcess object believes; the program itself runs on. Call this before
    // destroying the object, since its destructor looks at this state to decide whether to kill.
    if (process.state() != QProcess::NotRunning)
        ProcessStateSetter::markNotRunning(process);
}

} // namespace pomira
