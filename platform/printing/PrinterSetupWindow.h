// The printer set-up dialog: which printer, which paper, which way up.
#pragma once

#include <QDialog>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace pomira {

struct PrinterChoice {
    QString printer;
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};

class PrinterSetupWindow : public QDialog {
    Q_OBJECT
public:
    // `printers` to choose from, `pageSizes` tells the papers a printer takes; the dialog opens
    // on `current`. `properties`, when set, runs the printer's own page settings for the printer
    // and paper chosen so far and returns the choice it ends with.
    PrinterSetupWindow(const QStringList& printers, std::function<QList<QPageSize>(const QString&)> pageSizes,
                       const PrinterChoice& current, QWidget* parent = nullptr);

    PrinterChoice choice() const;

    std::function<bool(PrinterChoice&)> properties;

    QComboBox* printerBox() const { return printer_; }
    QComboBox* paperBox() const { return paper_; }
    QRadioButton* landscapeButton() const { return landscape_; }
    QPushButton* propertiesButton() const { return propertiesButton_; }

private:
    void fillPapers(const QPageSize& wanted);
    void select(const PrinterChoice& choice);

    std::function<QList<QPageSize>(const QString&)> pageSizes_;
    QList<QPageSize> papers_;
    QComboBox* printer_;
    QComboBox* paper_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    QPushButton* propertiesButton_;
};

} // namespace pomira
