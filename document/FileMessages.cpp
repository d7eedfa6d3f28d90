// File messages in the program's words, half-width katakana as in the rest of its boxes.
#include "document/FileMessages.h"

#include "platform/desktop/FileSystemName.h"
#include "platform/text/Format.h"

namespace pomira {

QString fileErrorMessage(const FileError& error)
{
    switch (error.kind()) {
    case FileError::Kind::Open: return formatMessage(u"ﾌｧｲﾙ %s は開けません", {fileSystemDisplayName(error.path())});
    case FileError::Kind::Create: return formatMessage(u"ﾌｧｲﾙ %s を作成できません", {fileSystemDisplayName(error.path())});
    case FileError::Kind::Write: return QStringLiteral("ｽﾄﾘｰﾑへの書き込みに失敗しました");
    }
    return {};
}

QString completedSaveMessage(const std::string& path)
{
    return formatMessage(u"ﾌｧｲﾙ %s の上書き保存が中断されていたため、保存を完了しました。", {fileSystemDisplayName(path)});
}

} // namespace pomira
