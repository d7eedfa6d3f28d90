// The desktop's viewer for the program's help document.
#pragma once

#include <QUrl>

#include <functional>

namespace pomira {

class HelpService {
public:
    virtual ~HelpService() = default;
    // Hands `url` to the viewer. False when no viewer can be started at all; when one starts but
    // then gives up on the document (no program for it, say), `failedLater` runs at that time.
    virtual bool open(const QUrl& url, std::function<void()> failedLater) = 0;
};

} // namespace pomira
