// The machine's own services behind the main window's commands.
#include "app/SystemServices.h"

#include "platform/registry/RegistryService.h"
#include "platform/text/LocaleService.h"

#include <utility>

namespace pomira {

// Owns the desktop services and lends them to a window as plain pointers, so this object must
// outlive each window built from them. The registry is the exception: it comes from
// RegistryService, not from a member here.
SystemServices::SystemServices(const CodePage& codePage) : codePage_(codePage), clipboard_(codePage), printers_(PrinterService::create()) {}

MainWindowServices SystemServices::services(Application& application, std::vector<std::string> arguments)
{
    // The empty braces leave onStep without a target; calling it untested would throw
    // std::bad_function_call.
    MainWindowServices s{application, std::move(arguments), {}};
    s.codePage = &codePage_;
    s.clipboard = &clipboard_;
    s.fontDialog = &fontDialogs_;
    s.clock = [] { return QDateTime::currentDateTime(); };
    s.timeLocale = LocaleService::userTimeLocale();
    s.registry = &RegistryService::currentUser();
    s.fileDialogs = &fileDialogs_;
    s.printers = printers_.get();
    s.helpViewer = &helpViewer_;
    s.aboutBox = &aboutBox_;
    return s;
}

} // namespace pomira
