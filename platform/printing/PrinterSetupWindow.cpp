// The printer set-up dialog's widgets and choices.
#include "platform/printing/PrinterSetupWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pomira {

// Builds the dialog, then keeps the printer box, the paper box and the orientation buttons in
// step. The papers depend on the printer, so fillPapers rebuilds them whenever another printer is
// picked, holding on to the paper chosen before. choice() reads the widgets back into a
// PrinterChoice, and select() does the reverse, both at opening and after the properties callback
// has changed the choice.
PrinterSetupWindow::PrinterSetupWindow(const QStringList& printers,
                                       std::function<QList<QPageSize>(const QString&)> pageSizes,
                                       const PrinterChoice& current, QWidget* parent)
    : QDialog(parent), pageSizes_(std::move(pageSizes))
{
    setWindowTitle(QStringLiteral("ﾌﾟﾘﾝﾀの設定"));

    auto* printerGroup = new QGroupBox(QStringLiteral("ﾌﾟﾘﾝﾀ"), this);
    printer_ = new QComboBox(printerGroup);
    printer_->addItems(printers);
    propertiesButton_ = new QPushButton(QStringLiteral("ﾌﾟﾛﾊﾟﾃｨ(&P)..."), printerGroup);
    auto* printerRow = new QHBoxLayout;
    auto* printerLabel = new QLabel(QStringLiteral("ﾌﾟﾘﾝﾀ名(&N):"), printerGroup);
    // The buddy makes the label's Alt+N shortcut move the focus to the printer box.
    printerLabel->setBuddy(printer_);
    printerRow->addWidget(printerLabel);
    printerRow->addWidget(printer_, 1);
    printerRow->addWidget(propertiesButton_);
    printerGroup->setLayout(printerRow);

    auto* paperGroup = new QGroupBox(QStringLiteral("用紙"), this);
    paper_ = new QComboBox(paperGroup);
    auto* paperForm = new QFormLayout;
    paperForm->addRow(QStringLiteral("ｻｲｽﾞ(&Z):"), paper_);
    paperGroup->setLayout(paperForm);

    auto* orientationGroup = new QGroupBox(QStringLiteral("印刷の向き"), this);
    portrait_ = new QRadioButton(QStringLiteral("縦(&O)"), orientationGroup);
    landscape_ = new QRadioButton(QStringLiteral("横(&A)"), orientationGroup);
    auto* orientationColumn = new QVBoxLayout;
    orientationColumn->addWidget(portrait_);
    orientationColumn->addWidget(landscape_);
    orientationGroup->setLayout(orientationColumn);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* lower = new QHBoxLayout;
    lower->addWidget(paperGroup, 1);
    lower->addWidget(orientationGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerGroup);
    layout->addLayout(lower);
    layout->addWidget(buttons);

    select(current);
    // By now the box names the new printer, but papers_ and paper_ still hold the old printer's
    // list, so choice() yields the paper to carry over.
    connect(printer_, &QComboBox::currentIndexChanged, this, [this] { fillPapers(choice().pageSize); });
    connect(propertiesButton_, &QPushButton::clicked, this, [this] {
        PrinterChoice now = choice();
        // The callback edits the copy; when it returns false the widgets stay as they were.
        if (properties && properties(now))
            select(now);
    });
}

void PrinterSetupWindow::select(const PrinterChoice& choice)
{
    // Without the block, changing the index would run fillPapers for the old paper first and query
    // the printer's papers twice.
    const QSignalBlocker block(printer_);
    const int index = printer_->findText(choice.printer);
    // A printer that is not in the box leaves the selection where it is.
    if (index >= 0)
        printer_->setCurrentIndex(index);
    fillPapers(choice.pageSize);
    (choice.orientation == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);
}

void PrinterSetupWindow::fillPapers(const QPageSize& wanted)
{
    papers_ = pageSizes_ ? pageSizes_(printer_->currentText()) : QList<QPageSize>{};
    // A paper the printer does not list stays choosable: it is what the printer is set to.
    bool listed = false;
    // Sizes are compared by equivalence, not by name. With A4 wanted and only A3 and A5 listed,
    // the box becomes A4, A3, A5 with A4 selected.
    for (const QPageSize& size : papers_)
        listed = listed || size.isEquivalentTo(wanted);
    if (!listed && wanted.isValid())
        papers_.prepend(wanted);
    paper_->clear();
    // Stays 0, the first paper, when the wanted one is invalid and matches nothing.
    int current = 0;
    for (int i = 0; i < papers_.size(); ++i) {
        paper_->addItem(papers_[i].name());
        if (papers_[i].isEquivalentTo(wanted))
            current = i;
    }
    paper_->setCurrentIndex(current);
}

PrinterChoice PrinterSetupWindow::choice() const
{
    PrinterChoice c;
    c.printer = printer_->currentText();
    const int paper = paper_->currentIndex();
    // Box rows and papers_ share the same order. An empty box has index -1, and the page size is
    // then left invalid.
    if (paper >= 0 && paper < papers_.size())
        c.pageSize = papers_[paper];
    c.orientation = landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return c;
}

} // namespace pomira
