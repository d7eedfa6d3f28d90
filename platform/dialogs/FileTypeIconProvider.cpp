// Japanese type names for the file dialog's 種類 column.
#include "platform/dialogs/FileTypeIconProvider.h"

#include <QFileInfo>

namespace pomira {

QString FileTypeIconProvider::type(const QFileInfo& info) const
{
    if (info.isDir())
        return QStringLiteral("フォルダー");
    const QString suffix = info.suffix();
    if (suffix.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("テキスト ファイル");
    if (suffix.isEmpty())
        return QStringLiteral("ファイル");
    return suffix.toUpper() + QStringLiteral(" ファイル");
}

} // namespace pomira
