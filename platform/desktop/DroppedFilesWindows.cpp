// Reading the local file names out of a drop on Windows: Qt's file URLs ("file:///C:/...", UNC
// names of shares), whose names are Unicode.
#include "platform/desktop/DroppedFiles.h"

namespace pomira {

std::vector<std::string> droppedLocalFiles(const QMimeData& data) { return droppedUrlFiles(data); }

} // namespace pomira
