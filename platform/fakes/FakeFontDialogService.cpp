// A font dialog that answers as a test tells it.
#include "platform/fakes/FakeFontDialogService.h"

namespace pomira {

bool FakeFontDialogService::execute(DialogFont& font, const FontDialogOptions& options, QWidget*)
{
    opened.push_back(font);
    lastOptions = options;
    if (answers.empty())
        return false;
    const Answer answer = answers.front();
    answers.pop_front();
    if (!answer.ok)
        return false;
    if (answer.picked)
        font = *answer.picked;
    return true;
}

} // namespace pomira
