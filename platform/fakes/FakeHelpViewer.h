// HelpViewer for tests: records what was opened.
#pragma once

#include "platform/HelpViewer.h"

#include <vector>

namespace pomira {

class FakeHelpViewer : public HelpViewer {
public:
    void open(const QUrl& url) override { opened.push_back(url); }
    std::vector<QUrl> opened;
};

} // namespace pomira
