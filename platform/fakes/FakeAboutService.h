// AboutService for tests: records every box, or fails as a broken box would.
#pragma once

#include "platform/dialogs/AboutService.h"

#include <vector>

namespace pomira {

class FakeAboutService : public AboutService {
public:
    void show(const AboutRequest& request, QWidget* owner) override;
    std::vector<AboutRequest> shown;
    std::vector<QWidget*> owners;
    // When set, show() raises an Exception with this text instead of showing anything.
    QString failWith;
};

} // namespace pomira
