// HelpService for tests: records what was opened and can fail at once or later.
#pragma once

#include "platform/desktop/HelpService.h"

#include <vector>

namespace pomira {

class FakeHelpService : public HelpService {
public:
    bool open(const QUrl& url, std::function<void()> failedLater) override
    {
        opened.push_back(url);
        laterFailures.push_back(std::move(failedLater));
        return starts;
    }
    // False: no viewer can be started.
    bool starts = true;
    std::vector<QUrl> opened;
    // What each opened viewer runs should it give up later on.
    std::vector<std::function<void()>> laterFailures;
};

} // namespace pomira
