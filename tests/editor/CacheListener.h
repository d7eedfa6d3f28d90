// Hands a document's changes to a layout cache, as the view does.
#pragma once

#include "editor/layout/LineLayoutCache.h"
#include "editor/text/TextDocument.h"

namespace pomira::test {

class CacheListener : public TextDocument::Listener {
public:
    explicit CacheListener(LineLayoutCache& cache) : cache_(cache) {}
    void textChanged(const TextChange& change) override { cache_.textChanged(change); }
    void documentReset() override { cache_.clear(); }

private:
    LineLayoutCache& cache_;
};

} // namespace pomira::test
