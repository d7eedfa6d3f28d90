// The fakes behind every service of the main window, so that a test window never reaches the
// machine's printers, print dialogs, help viewer, clipboard, file or font dialogs or settings file.
#pragma once

#include "app/MainWindowServices.h"
#include "platform/fakes/FakeAboutService.h"
#include "platform/fakes/FakeClipboardService.h"
#include "platform/fakes/FakeFileDialogService.h"
#include "platform/fakes/FakeFontDialogService.h"
#include "platform/fakes/FakeHelpService.h"
#include "platform/fakes/FakePrinterService.h"
#include "platform/fakes/FakeRegistryService.h"
#include "platform/text/CodePage.h"
#include "platform/text/LocaleService.h"

#include <QDateTime>

#include <string>
#include <utility>
#include <vector>

namespace pomira::test {

struct FakeWindowServices {
    FakeWindowServices()
    {
        // Like the other dialogs, the print and page set-up dialogs cancel unless told otherwise.
        printers.onPrintDialog = [](QPrinter&) { return false; };
        printers.onPageSetupDialog = [](QPrinter&) { return false; };
        // Not a first run: no greeting boxes unless a test asks for them.
        registry.put(u"Software\\Tarvix\\Pomira\\Settings", QStringLiteral("First?"), RegValue::string(QStringLiteral("0")));
    }
    FakeWindowServices(const FakeWindowServices&) = delete;
    FakeWindowServices& operator=(const FakeWindowServices&) = delete;

    // What a window of `application` is built with: every service is one of the fakes below, the
    // code page, the clock and the date formats are the machine's. A test about a real service
    // sets that one pointer to the real service itself.
    MainWindowServices services(Application& application, std::vector<std::string> arguments = {})
    {
        MainWindowServices s{application, std::move(arguments), {}};
        s.codePage = &CodePage::current();
        s.clock = [] { return QDateTime::currentDateTime(); };
        s.timeLocale = LocaleService::userTimeLocale();
        s.clipboard = &clipboard;
        s.fontDialog = &fontDialog;
        s.registry = &registry;
        s.fileDialogs = &fileDialogs;
        s.printers = &printers;
        s.helpViewer = &helpViewer;
        s.aboutBox = &aboutBox;
        return s;
    }

    FakeRegistryService registry;
    FakeFileDialogService fileDialogs; // answers cancel unless told otherwise
    FakeFontDialogService fontDialog;  // cancels unless told otherwise
    FakeClipboardService clipboard;
    FakePrinterService printers;       // the default printer "Fake"
    FakeHelpService helpViewer;
    FakeAboutService aboutBox;
};

} // namespace pomira::test
