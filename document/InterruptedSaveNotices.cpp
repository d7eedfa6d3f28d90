// Interrupted saves: the editor's files completed, the document layer's boxes shown.
#include "document/InterruptedSaveNotices.h"

#include "document/FileMessages.h"
#include "editor/file/InterruptedSaves.h"
#include "platform/desktop/Application.h"

namespace pomira {

void completeInterruptedSaves(Application& application)
{
    for (const std::string& path : InterruptedSaves::completeAll())
        application.showMessage(completedSaveMessage(path));
}

void completeInterruptedSaveOf(const std::string& path, Application& application)
{
    if (InterruptedSaves::completeFor(path))
        application.showMessage(completedSaveMessage(path));
}

} // namespace pomira
