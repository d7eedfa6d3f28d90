// File names between Qt's strings and the bytes by which the file system knows them.
#pragma once

#include "platform/text/CodePage.h"

#include <QString>

#include <string>
#include <string_view>

namespace pomira {

// The bytes of `path` as the file system knows it. Qt shows a name whose bytes are not UTF-8 with
// replacement marks; when the plain encoding names nothing, each missing component is looked up
// among the entries of its folder that show the same, so such files can still be chosen.
// On Windows: the UTF-8 of the wide-character name, separated by "/".
std::string fileSystemPath(const QString& path);

// A name of the file system as the user sees it in dialogs, captions and boxes: bytes that are
// valid UTF-8 as UTF-8 (as Qt lists folders and writes new names), other bytes (such as the
// untitled document's name) through the code page; with the separator "\" on Windows.
QString fileSystemDisplayName(std::string_view bytes, const CodePage& codePage = CodePage::current());

} // namespace pomira
