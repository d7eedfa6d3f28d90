// The words the user reads about a document's file: why it could not be opened or saved.
#pragma once

#include "editor/file/FileError.h"
#include "platform/Exception.h"

#include <QString>

#include <string>

namespace pomira {

// "ﾌｧｲﾙ %s は開けません", "ﾌｧｲﾙ %s を作成できません" or "ｽﾄﾘｰﾑへの書き込みに失敗しました", the
// file named as the user sees it in the locale's code page.
QString fileErrorMessage(const FileError& error);

// "ﾌｧｲﾙ %s の上書き保存が中断されていたため、保存を完了しました。": a save that a kill or a power
// cut stopped was completed from its record.
QString completedSaveMessage(const std::string& path);

// Runs the file operation `f`; a FileError it raises reaches the caller as the Exception that
// the error report shows.
template <typename F>
void withFileMessages(F&& f)
{
    try {
        f();
    } catch (const FileError& error) {
        throw Exception(fileErrorMessage(error));
    }
}

} // namespace pomira
