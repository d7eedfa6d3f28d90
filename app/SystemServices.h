// The machine's own services behind the main window's commands: its clipboard, file and font
// dialogs, printers, help viewer, About box, the user's settings file, the clock and the locale.
#pragma once

#include "app/MainWindowServices.h"
#include "platform/desktop/BrowserHelpViewer.h"
#include "platform/desktop/QtClipboard.h"
#include "platform/dialogs/QtAboutBox.h"
#include "platform/dialogs/QtFileDialogs.h"
#include "platform/dialogs/QtFontDialogs.h"
#include "platform/printing/PrinterService.h"

#include <memory>
#include <string>
#include <vector>

namespace pomira {

class SystemServices {
public:
    // The clipboard converts to and from `codePage`, the code page of the text.
    explicit SystemServices(const CodePage& codePage);
    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;

    // What a window of `application` is built with on this machine; the services live as long
    // as this object.
    MainWindowServices services(Application& application, std::vector<std::string> arguments = {});

private:
    const CodePage& codePage_;
    QtClipboard clipboard_;
    QtFontDialogs fontDialogs_;
    QtFileDialogs fileDialogs_;
    std::unique_ptr<PrinterService> printers_;
    BrowserHelpViewer helpViewer_;
    QtAboutBox aboutBox_;
};

} // namespace pomira
