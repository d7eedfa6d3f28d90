// Fake about box.
#include "platform/fakes/FakeAboutService.h"

#include "platform/Exception.h"

namespace pomira {

// Throws before recording when failWith is set, so shown and owners stay equally long and match by
// index.
void FakeAboutService::show(const AboutRequest& request, QWidget* owner)
{
    if (!failWith.isEmpty())
        throw Exception(failWith);
    shown.push_back(request);
    owners.push_back(owner);
}

} // namespace pomira
