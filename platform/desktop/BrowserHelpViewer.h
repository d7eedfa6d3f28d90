// HelpService over the desktop's browser: on Linux through xdg-open, or QDesktopServices where there is none.
#pragma once

#include "platform/desktop/HelpService.h"

#include <QObject>

namespace pomira {

class BrowserHelpViewer : public HelpService {
public:
    BrowserHelpViewer() = default;
    // Openers still running are let go, not killed, and tell nothing more.
    ~BrowserHelpViewer() override;
    BrowserHelpViewer(const BrowserHelpViewer&) = delete;
    BrowserHelpViewer& operator=(const BrowserHelpViewer&) = delete;

    bool open(const QUrl& url, std::function<void()> failedLater) override;

private:
    // The owner of the openers still running.
    QObject openers_;
};

} // namespace pomira
