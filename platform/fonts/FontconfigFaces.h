// Fontconfig's side of face matching: the request for a stored font and the faces it lists.
#pragma once

#include "platform/fonts/FaceMatcher.h"

typedef struct _FcPattern FcPattern;

namespace pomira {

class FontconfigFaces {
public:
    // The fontconfig request for a stored font, substituted and defaulted; the caller destroys it.
    static FcPattern* pattern(const QString& name, int charset, bool bold, bool italic);
    // The face of one font fontconfig listed, with the styles asked for.
    static MatchedFace describe(FcPattern* font, bool bold, bool italic);
};

} // namespace pomira
