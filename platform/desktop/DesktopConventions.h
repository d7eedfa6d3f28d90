// What differs between the desktops the program runs on: the command line's file names, the
// clipboard's line breaks and where the window's icon comes from.
#pragma once

#include <QIcon>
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

// The icon of the program's windows: `drawn` on Linux; on Windows the icon in the program's own
// resources (the one Explorer, the Start menu and the task bar show), `drawn` if it has none.
QIcon programIcon(const QIcon& drawn);

} // namespace pomira
