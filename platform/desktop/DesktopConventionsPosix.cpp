// The command line and the clipboard's line breaks on Linux.
#include "platform/desktop/DesktopConventions.h"

namespace pomira {

std::vector<std::string> commandLineArguments(int argc, char* argv[])
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

QString withClipboardLineBreaks(QString text) { return text; }

QIcon programIcon(const QIcon& drawn) { return drawn; }

} // namespace pomira
