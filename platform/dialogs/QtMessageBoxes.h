// MessageService over QMessageBox.
#pragma once

#include "platform/desktop/MessageService.h"

namespace pomira {

class QtMessageBoxes : public MessageService {
public:
    MessageAnswer show(const MessageBoxRequest& request, QWidget* owner) override;
};

} // namespace pomira
