// What differs between the desktops the program runs on: the command line's file names and the
// clipboard's line breaks.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace pomira {

// The program's arguments after its own name, as file-system names (see fileSystemPath): the
// bytes the shell passed on Linux; on Windows the wide-character command line, so that names
// outside the ANSI code page arrive whole. Call after the application object took its own options.
std::vector<std::string> commandLineArguments(int argc, char* argv[]);

// `text`, whose line breaks are LF, with the line breaks the system's other programs expect on
// the clipboard: LF on Linux, CR LF on Windows.
QString withClipboardLineBreaks(QString text);

} // namespace pomira
