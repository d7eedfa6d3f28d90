// AboutBox as a small Qt dialog.
#pragma once

#include "platform/AboutBox.h"

namespace pomira {

class AboutDialog : public AboutBox {
public:
    void show(const AboutRequest& request, QWidget* owner) override;
};

} // namespace pomira
