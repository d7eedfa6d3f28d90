// The system's fonts on Windows through DirectWrite: families by any of their names, the file
// and face index behind a font, and every family for the fallback list.
#pragma once

#include "platform/fonts/FaceMatcher.h"

#include <QString>

#include <dwrite.h>
#include <wrl/client.h>

#include <vector>

namespace pomira {

class DirectWriteFontFiles {
public:
    using Font = Microsoft::WRL::ComPtr<IDWriteFont>;

    // The shared factory and the system's font collection, made on first use; null members when
    // DirectWrite is missing, and then nothing is found.
    static const DirectWriteFontFiles& system();

    // The member of the family called `name` (in any language) nearest to the styles; null when
    // no installed family has that name.
    Font find(const QString& name, bool bold, bool italic) const;
    // The member nearest to the styles of every installed family, in the collection's order.
    std::vector<Font> allFamilies(bool bold, bool italic) const;

    // The face file of `font` and its family by the name Qt knows it by (in the user's language
    // where Qt lists that), with the file's own style; the styles drawn are those of `bold` and
    // `italic`.
    static MatchedFace describe(IDWriteFont* font, bool bold, bool italic);
    static bool hasCharacter(IDWriteFont* font, char32_t c);
    // Holds hiragana and kanji: a face that writes Japanese.
    static bool writesJapanese(IDWriteFont* font);
    // Every character the same advance (or twice it, for the wide ones).
    static bool isMonospaced(IDWriteFont* font);
    // Draws in colour (COLR, CBDT or sbix glyphs): an emoji face.
    static bool isColour(IDWriteFont* font);

private:
    DirectWriteFontFiles();

    Microsoft::WRL::ComPtr<IDWriteFactory> factory_;
    Microsoft::WRL::ComPtr<IDWriteFontCollection> fonts_;
};

} // namespace pomira
