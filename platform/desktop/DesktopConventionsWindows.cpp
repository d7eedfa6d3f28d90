// The command line and the clipboard's line breaks on Windows.
#include "platform/desktop/DesktopConventions.h"

#include "platform/desktop/FileSystemName.h"

#include <QCoreApplication>
#include <QStringList>

namespace pomira {

std::vector<std::string> commandLineArguments(int, char*[])
{
    // Qt builds this list from GetCommandLineW, without the options it took for itself.
    const QStringList all = QCoreApplication::arguments();
    std::vector<std::string> arguments;
    for (qsizetype i = 1; i < all.size(); ++i)
        arguments.push_back(fileSystemPath(all[i]));
    return arguments;
}

QString withClipboardLineBreaks(QString text)
{
    // Qt's Windows clipboard adds the CR itself; the text already has it, for every other
    // reader of the mime data too.
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

} // namespace pomira
