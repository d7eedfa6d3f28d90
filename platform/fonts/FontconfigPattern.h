// The fontconfig side of font matching on Linux, shared by the face matcher and the fallback list.
#pragma once

#include "platform/fonts/FaceMatcher.h"

#include <QString>

typedef struct _FcPattern FcPattern;

namespace pomira {

// The fontconfig request for a stored font, substituted and defaulted; the caller destroys it.
FcPattern* fontconfigPattern(const QString& name, int charset, bool bold, bool italic);
// The face of one font fontconfig listed, with the styles asked for.
MatchedFace describeFontconfigFont(FcPattern* font, bool bold, bool italic);

} // namespace pomira
