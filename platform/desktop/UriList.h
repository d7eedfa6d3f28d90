// The local files that a "text/uri-list" names (the format of drops from file managers).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pomira {

// The paths of the local files in a "text/uri-list" (one URI a line, CR LF or LF; lines starting
// with "#" are comments), percent-decoded to the file system's bytes exactly, so names that are
// not UTF-8 survive. Only file: URIs with no host or the host "localhost" count, and none that
// holds an encoded NUL.
std::vector<std::string> localFilesFromUriList(std::string_view uriList);

} // namespace pomira
