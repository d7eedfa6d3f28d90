// MessageService for tests: records every box and answers from a queue.
#pragma once

#include "platform/desktop/MessageService.h"

#include <deque>
#include <functional>
#include <vector>

namespace pomira {

class FakeMessageService : public MessageService {
public:
    MessageAnswer show(const MessageBoxRequest& request, QWidget* owner) override;

    // Answers given in order; when empty, Ok-boxes answer Ok, Yes/No boxes No and Yes/No/Cancel boxes Cancel.
    std::deque<MessageAnswer> answers;
    std::vector<MessageBoxRequest> shown;
    // Runs while a box is "open", so a test can look at the program's state at that moment.
    std::function<void(const MessageBoxRequest&)> onShow;
};

} // namespace pomira
