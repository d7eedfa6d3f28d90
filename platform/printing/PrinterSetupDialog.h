// The main window's printer set-up dialog: printer, paper size and source, orientation.
#pragma once

class QWidget;

namespace pomira {

class CurrentPrinter;

class PrinterSetupDialog {
public:
    PrinterSetupDialog(CurrentPrinter& printer, QWidget* owner) : printer_(printer), owner_(owner) {}

    // As PrintDialog::execute, with the printer set-up dialog; nothing is printed.
    bool execute();

private:
    CurrentPrinter& printer_;
    QWidget* owner_;
};

} // namespace pomira
