// Captions, prompt text and Save As proposal from a document's file name.
#include "document/FileNameRules.h"

#include "platform/desktop/FileSystemName.h"

namespace pomira {

namespace {

// Builds captions, prompts and the Save As proposal from a name kept as code page bytes. Names are
// cut while still bytes, through afterLast, and turned into display text by fileSystemDisplayName
// as the last step.
const QString kProgramSuffix = QStringLiteral(" - ﾎﾟﾐﾗ");

// Offset of the first byte after the last single-byte `mark` in `text`, or npos when none.
size_t afterLast(std::string_view text, char mark, const CodePage& codePage)
{
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < text.size();) {
        // Steps by whole characters, so a trailing byte is never compared with the mark. For a
        // two-byte character followed by "/a", the scan goes from 0 to 2, finds the slash there
        // and records 3.
        const int n = codePage.charLength(text.data() + i, text.size() - i);
        if (n == 1 && text[i] == mark)
            found = i + 1;
        i += static_cast<size_t>(n);
    }
    return found;
}

} // namespace

std::string untitledFileName(const CodePage& codePage) { return codePage.fromUnicode(u"無題"); }

std::string_view lastComponent(std::string_view path, const CodePage& codePage)
{
    const size_t start = afterLast(path, '/', codePage);
    // The view points into the caller's bytes and lives no longer than they do. A path ending in
    // "/" gives an empty component.
    return start == std::string_view::npos ? path : path.substr(start);
}

bool hasExtension(std::string_view path, const CodePage& codePage)
{
    // Looking at the last component alone keeps a dot in a folder name out of it: "a.d/b" has no
    // extension, while ".b" has one.
    return afterLast(lastComponent(path, codePage), '.', codePage) != std::string_view::npos;
}

std::string saveAsProposal(std::string_view path, const CodePage& codePage)
{
    std::string proposal(path);
    // "notes" becomes "notes.txt", but "notes." stays as it is.
    if (!hasExtension(path, codePage))
        proposal += ".txt";
    return proposal;
}

QString windowCaption(std::string_view fileName, const CodePage& codePage)
{
    return fileSystemDisplayName(fileName, codePage) + kProgramSuffix;
}

QString applicationTitle(std::string_view fileName, const CodePage& codePage)
{
    return fileSystemDisplayName(lastComponent(fileName, codePage), codePage) + kProgramSuffix;
}

QString saveChangesPrompt(std::string_view fileName, const CodePage& codePage)
{
    return QStringLiteral("ﾌｧｲﾙ ") + fileSystemDisplayName(fileName, codePage) +
           QStringLiteral(" の内容が変更されています。\r\r変更を保存しますか？");
}

QString changedOnDiskPrompt(std::string_view fileName, const CodePage& codePage)
{
    return QStringLiteral("ﾌｧｲﾙ ") + fileSystemDisplayName(fileName, codePage) +
           QStringLiteral(" は他のﾌﾟﾛｸﾞﾗﾑによって変更されています。上書きしますか?");
}

QString escapeWindowTitle(QString caption)
{
    // Qt shows a doubled placeholder as one literal "[*]", so "a[*].txt" is passed as
    // "a[*][*].txt" and reads correctly.
    return caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

} // namespace pomira
