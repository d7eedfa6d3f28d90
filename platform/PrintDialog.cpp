// The print dialog component over the current printer.
#include "platform/PrintDialog.h"

#include "platform/PrinterService.h"
#include "platform/CurrentPrinter.h"

#include <QPrinter>

namespace pomira {

bool PrintDialog::execute()
{
    auto choice = printer_.copyOfCurrent();
    if (!printer_.service().execPrintDialog(*choice, owner_))
        return false;
    printer_.accept(std::move(choice));
    return true;
}

} // namespace pomira
