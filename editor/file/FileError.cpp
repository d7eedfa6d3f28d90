// File errors: the plain what() text for logs and tools.
#include "editor/file/FileError.h"

namespace pomira {

namespace {
std::string describe(FileError::Kind kind, const std::string& path)
{
    switch (kind) {
    case FileError::Kind::Open: return "cannot open " + path;
    case FileError::Kind::Create: return "cannot create " + path;
    case FileError::Kind::Write: return "cannot write " + path;
    }
    return path;
}
} // namespace

FileError::FileError(Kind kind, const std::string& path) : std::runtime_error(describe(kind, path)), kind_(kind), path_(path) {}

} // namespace pomira
