// The local files among the URLs of a drop, the same on every system.
#include "platform/desktop/DroppedFiles.h"

#include "platform/desktop/FileSystemName.h"

#include <QMimeData>
#include <QUrl>

namespace pomira {

std::vector<std::string> droppedUrlFiles(const QMimeData& data)
{
    std::vector<std::string> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.push_back(fileSystemPath(url.toLocalFile()));
    return files;
}

} // namespace pomira
