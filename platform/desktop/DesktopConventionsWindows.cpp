// The command line and the clipboard's line breaks on Windows.
#include "platform/desktop/DesktopConventions.h"

#include "platform/desktop/FileSystemName.h"

#include <QCoreApplication>
#include <QImage>
#include <QStringList>

#include <windows.h>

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

QIcon programIcon(const QIcon& drawn)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // IDI_ICON1 of pomira.rc, each size as the icon file has it.
        auto* handle = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (handle == nullptr)
            continue;
        icon.addPixmap(QPixmap::fromImage(QImage::fromHICON(handle)));
        ::DestroyIcon(handle);
    }
    return icon.isNull() ? drawn : icon;
}

} // namespace pomira
