// Opens help on Windows with the program the user's settings give HTML files (ShellExecuteW through Qt).
#include "platform/desktop/BrowserHelpViewer.h"

#include <QDesktopServices>

namespace pomira {

BrowserHelpViewer::~BrowserHelpViewer() = default;

bool BrowserHelpViewer::open(const QUrl& url, std::function<void()>)
{
    // The shell starts the browser and answers at once whether it could: nothing fails later.
    return QDesktopServices::openUrl(url);
}

} // namespace pomira
