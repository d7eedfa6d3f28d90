// The main window's printer set-up component: printer, paper size and source, orientation.
#pragma once

class QWidget;

namespace pomira {

class TPrinter;

class TPrinterSetupDialog {
public:
    TPrinterSetupDialog(TPrinter& printer, QWidget* owner) : printer_(printer), owner_(owner) {}

    // As TPrintDialog::Execute, with the printer set-up dialog; nothing is printed.
    bool Execute();

private:
    TPrinter& printer_;
    QWidget* owner_;
};

} // namespace pomira
