// Reading the local file names out of a drop on Linux: the raw URI list first, for names that are bytes.
#include "platform/desktop/DroppedFiles.h"

#include "platform/desktop/UriList.h"

#include <QMimeData>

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
    return droppedUrlFiles(data);
}

} // namespace pomira
