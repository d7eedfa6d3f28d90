// The local files named by a drop from the file manager.
#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace pomira {

// The local files of a drop, in the order the drop gives them (on Linux from the raw URI list
// first, for names that are bytes; on Windows from Qt's URLs).
std::vector<std::string> droppedLocalFiles(const QMimeData& data);
// The local files among Qt's URLs of a drop, as file-system names.
std::vector<std::string> droppedUrlFiles(const QMimeData& data);

} // namespace pomira
