// The file dialog's icons with the 種類 column in Japanese.
#pragma once

#include <QFileIconProvider>

namespace pomira {

// Qt names a folder "Folder" whatever the language and a file by its MIME comment; the dialog shows
// "フォルダー", "テキスト ファイル" for .txt and "<拡張子> ファイル" for others instead.
class FileTypeIconProvider : public QFileIconProvider {
public:
    // Also called from the file system model's worker thread: it reads only `info`.
    QString type(const QFileInfo& info) const override;
};

} // namespace pomira
