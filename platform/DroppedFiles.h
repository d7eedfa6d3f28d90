// The local files named by a drop from the file manager.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace pomira {

// The paths of the local files in a "text/uri-list" (RFC 2483: one URI a line, CR LF or LF,
// lines starting with "#" are comments), percent-decoded to the file system's bytes exactly, so
// names that are not UTF-8 survive. Only file: URIs with no host or "localhost" count.
std::vector<std::string> LocalFilesFromUriList(std::string_view uriList);

// The local files of a drop, in the order the drop gives them.
std::vector<std::string> DroppedLocalFiles(const QMimeData& data);

} // namespace pomira
