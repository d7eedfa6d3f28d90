// AboutService as a small Qt dialog.
#pragma once

#include "platform/dialogs/AboutService.h"

namespace pomira {

class QtAboutBox : public AboutService {
public:
    void show(const AboutRequest& request, QWidget* owner) override;
};

} // namespace pomira
