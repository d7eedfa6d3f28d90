// The printer set-up component over the current printer.
#include "platform/PrinterSetupDialog.h"

#include "platform/PrinterService.h"
#include "platform/CurrentPrinter.h"

#include <QPrinter>

namespace pomira {

bool PrinterSetupDialog::execute()
{
    auto choice = printer_.copyOfCurrent();
    if (!printer_.service().execPageSetupDialog(*choice, owner_))
        return false;
    printer_.accept(std::move(choice));
    return true;
}

} // namespace pomira
