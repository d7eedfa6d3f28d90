// AboutBox for tests: records every box, or fails as a broken box would.
#pragma once

#include "platform/AboutBox.h"

#include <vector>

namespace pomira {

class FakeAboutBox : public AboutBox {
public:
    void show(const AboutRequest& request, QWidget* owner) override;
    std::vector<AboutRequest> shown;
    std::vector<QWidget*> owners;
    // When set, show() raises an Exception with this text instead of showing anything.
    QString failWith;
};

} // namespace pomira
