// Recording message boxes for tests.
#include "platform/fakes/FakeMessageService.h"

namespace pomira {

MessageAnswer FakeMessageService::show(const MessageBoxRequest& request, QWidget*)
{
    shown.push_back(request);
    if (onShow)
        onShow(request);
    if (!answers.empty()) {
        const MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

} // namespace pomira
