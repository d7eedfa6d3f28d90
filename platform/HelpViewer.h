// The desktop's viewer for the program's help document.
#pragma once

#include <QUrl>

namespace pomira {

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Hands `url` to the viewer; a viewer that cannot start or find it reports that itself.
    virtual void open(const QUrl& url) = 0;
};

} // namespace pomira
