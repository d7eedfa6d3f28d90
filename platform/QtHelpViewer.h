// HelpViewer over QDesktopServices.
#pragma once

#include "platform/HelpViewer.h"

namespace pomira {

class QtHelpViewer : public HelpViewer {
public:
    void open(const QUrl& url) override;
};

} // namespace pomira
