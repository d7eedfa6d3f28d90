// The print dialog component over the current printer.
#include "platform/TPrintDialog.h"

#include "platform/PrinterService.h"
#include "platform/TPrinter.h"

#include <QPrinter>

namespace pomira {

bool TPrintDialog::Execute()
{
    auto choice = printer_.CopyOfCurrent();
    if (!printer_.Service().execPrintDialog(*choice, owner_))
        return false;
    printer_.Accept(std::move(choice));
    return true;
}

} // namespace pomira
