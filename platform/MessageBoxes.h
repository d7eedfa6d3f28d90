// MessageService over QMessageBox.
#pragma once

#include "platform/MessageService.h"

namespace pomira {

class MessageBoxes : public MessageService {
public:
    MessageAnswer show(const MessageBoxRequest& request, QWidget* owner) override;
};

} // namespace pomira
