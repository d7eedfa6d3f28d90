// HelpService over the desktop's browser: on Linux through xdg-open, or QDesktopServices where there is none.
#pragma once

#include "platform/desktop/HelpService.h"

#include <QObject>

namespace pomira {

class BrowserHelpViewer : public HelpService {
public:
    bool open(const QUrl& url, std::function<void()> failedLater) override;

private:
    // Ends the reports of viewers still running when this object goes.
    QObject context_;
};

} // namespace pomira
