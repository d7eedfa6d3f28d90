// The printer set-up component over the current printer.
#include "platform/TPrinterSetupDialog.h"

#include "platform/PrinterService.h"
#include "platform/TPrinter.h"

#include <QPrinter>

namespace pomira {

bool TPrinterSetupDialog::Execute()
{
    auto choice = printer_.CopyOfCurrent();
    if (!printer_.Service().execPageSetupDialog(*choice, owner_))
        return false;
    printer_.Accept(std::move(choice));
    return true;
}

} // namespace pomira
