// Reading the local file names out of a drop.
#include "platform/desktop/DroppedFiles.h"

#include "platform/desktop/FileSystemName.h"
#include "platform/desktop/UriList.h"

#include <QMimeData>
#include <QUrl>

namespace pomira {

std::vector<std::string> droppedLocalFiles(const QMimeData& data)
{
    const QString uriListType = QStringLiteral("text/uri-list");
    if (data.hasFormat(uriListType)) {
        const QByteArray raw = data.data(uriListType);
        std::vector<std::string> files = localFilesFromUriList(std::string_view(raw.constData(), static_cast<size_t>(raw.size())));
        if (!files.empty())
            return files;
    }
    std::vector<std::string> files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.push_back(fileSystemPath(url.toLocalFile()));
    return files;
}

} // namespace pomira
