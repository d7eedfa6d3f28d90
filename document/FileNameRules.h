// The rules that turn a document's file name into its captions, its save prompt and its Save As proposal.
#pragma once

#include "platform/text/CodePage.h"

#include <QString>

#include <string>
#include <string_view>

namespace pomira {

// The untitled marker "無題" in the code page; a document is untitled exactly when its name equals it.
std::string untitledFileName(const CodePage& codePage);

// The part of `path` after its last "/". A byte that is the second byte of a double-byte
// character is never a separator, whatever its value.
std::string_view lastComponent(std::string_view path, const CodePage& codePage);

// True when the last component holds a "." (a name ending in "." has the extension ".").
bool hasExtension(std::string_view path, const CodePage& codePage);

// What Save As proposes: the name itself when it has an extension, otherwise the name + ".txt".
std::string saveAsProposal(std::string_view path, const CodePage& codePage);

// The window caption: the whole name + " - ﾎﾟﾐﾗ".
QString windowCaption(std::string_view fileName, const CodePage& codePage);

// The application title (task bar, message boxes): the last component + " - ﾎﾟﾐﾗ".
QString applicationTitle(std::string_view fileName, const CodePage& codePage);

// The question asked before unsaved changes are dropped; two CR stand between its sentences.
QString saveChangesPrompt(std::string_view fileName, const CodePage& codePage);

// The question asked before a save writes over a file that another program has changed.
QString changedOnDiskPrompt(std::string_view fileName, const CodePage& codePage);

// `caption` for QWidget::setWindowTitle, which would otherwise take "[*]" for its modified mark.
QString escapeWindowTitle(QString caption);

} // namespace pomira
