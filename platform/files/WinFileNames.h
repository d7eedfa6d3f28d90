// The program's file names (UTF-8, "/" between the parts) as Windows' wide-character calls take
// them, and back; Windows' error codes as errno values.
#pragma once

#include <string>

namespace pomira::WinFileNames {

std::wstring toWide(const std::string& path);
std::string fromWide(const std::wstring& path);
// The errno value the POSIX calls give for the Win32 error `error` (EEXIST, EACCES, ENOENT...).
int toErrno(unsigned long error);

} // namespace pomira::WinFileNames
