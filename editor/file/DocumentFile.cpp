// A document's file: the loader's bytes handed to the text, the text's two pieces to the saver.
#include "editor/file/DocumentFile.h"

#include "editor/text/TextDocument.h"

namespace pomira {

DocumentFile::DocumentFile(TextDocument& document, const TextFileLoader::Options& loading, WriteHooks writing)
    : document_(document), loading_(loading), saver_(std::move(writing))
{
}

void DocumentFile::load(const std::string& path)
{
    TextFileLoader::Loaded loaded = TextFileLoader::load(path, TextDocument::MaxLength, loading_);
    document_.takeText(std::move(loaded.bytes), std::move(loaded.lineStarts));
    stamp_ = loaded.stamp;
}

void DocumentFile::save(const std::string& path)
{
    const auto [first, second] = document_.textPieces(0, document_.length());
    stamp_ = saver_.save(path, first, second);
}

bool DocumentFile::changedOnDisk(const std::string& path) const { return stamp_.changedAt(path); }

} // namespace pomira
