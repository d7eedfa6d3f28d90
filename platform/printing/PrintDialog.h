// The main window's print dialog: the system's print dialog on the current printer.
#pragma once

class QWidget;

namespace pomira {

class CurrentPrinter;

class PrintDialog {
public:
    PrintDialog(CurrentPrinter& printer, QWidget* owner) : printer_(printer), owner_(owner) {}

    // Sets up the current printer if this is its first use (raising its error when there is no
    // default printer), then shows the dialog on it. On OK the printer and settings chosen,
    // copies included, become the current printer and true is returned; Cancel changes nothing.
    bool execute();

private:
    CurrentPrinter& printer_;
    QWidget* owner_;
};

} // namespace pomira
