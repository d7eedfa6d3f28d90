// Recording message boxes for tests.
#include "platform/fakes/FakeMessageService.h"

namespace pomira {

// Records the box, runs onShow, then answers from the queue or, when that is empty, by the kind of
// buttons.
MessageAnswer FakeMessageService::show(const MessageBoxRequest& request, QWidget*)
{
    shown.push_back(request);
    // Running before the queue is read lets the callback supply this box's answer.
    if (onShow)
        onShow(request);
    if (!answers.empty()) {
        const MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    switch (request.buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::YesNo: return MessageAnswer::No;
    case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
    }
    return MessageAnswer::Cancel;
}

} // namespace pomira
