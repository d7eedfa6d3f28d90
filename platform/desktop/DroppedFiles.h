// The local files named by a drop from the file manager.
#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace pomira {

// The local files of a drop, in the order the drop gives them.
std::vector<std::string> droppedLocalFiles(const QMimeData& data);

} // namespace pomira
