// The installed faces, best first, that draw what the face of a stored font lacks.
#pragma once

#include "platform/fonts/FaceMatcher.h"

#include <QString>

#include <memory>

namespace pomira {

// The system's order (fontconfig's sorted list on Linux; on Windows the families that hold kana
// first, then the rest). Not thread-safe: a caller shared by threads holds its own lock.
class FallbackFaces {
public:
    FallbackFaces(const QString& name, int charset, bool bold, bool italic);
    ~FallbackFaces();
    FallbackFaces(const FallbackFaces&) = delete;
    FallbackFaces& operator=(const FallbackFaces&) = delete;

    int count() const;
    // The face `index` has a glyph for `c`, as far as the system's list says.
    bool covers(int index, char32_t c) const;
    // The face `index` draws in colour (an emoji face).
    bool isColour(int index) const;
    // The face `index`, with the styles of the stored font.
    MatchedFace face(int index) const;

private:
    struct List;
    std::unique_ptr<List> list_;
    bool bold_;
    bool italic_;
};

} // namespace pomira
