// The fallback faces on Windows: the stored font's own family, then every installed family,
// those that write Japanese first.
#include "platform/fonts/FallbackFaces.h"

#include "platform/fonts/DirectWriteFontFiles.h"

#include <algorithm>
#include <vector>

namespace pomira {

// Builds the list once in the constructor and then answers from it by position: the stored font's
// own family if installed, then the families that write Japanese, then the others. Indexes run
// from 0 to count() - 1 and are not checked.
struct FallbackFaces::List {
    std::vector<DirectWriteFontFiles::Font> fonts;
};

FallbackFaces::FallbackFaces(const QString& name, int, bool bold, bool italic)
    : list_(std::make_unique<List>()), bold_(bold), italic_(italic)
{
    const DirectWriteFontFiles& files = DirectWriteFontFiles::system();
    std::vector<DirectWriteFontFiles::Font> all = files.allFamilies(bold, italic);
    // Stable, so both groups keep the collection's order.
    std::stable_partition(all.begin(), all.end(),
                          [](const DirectWriteFontFiles::Font& f) { return DirectWriteFontFiles::writesJapanese(f.Get()); });
    // The own family is not taken out of the full list, so it can appear twice; this first entry
    // gives it priority.
    if (DirectWriteFontFiles::Font own = files.find(FaceMatcher::substituteFamily(name), bold, italic))
        list_->fonts.push_back(std::move(own));
    for (DirectWriteFontFiles::Font& font : all)
        list_->fonts.push_back(std::move(font));
}

// Defined here because unique_ptr needs the complete List to delete it, and the header only
// declares that type.
FallbackFaces::~FallbackFaces() = default;

int FallbackFaces::count() const { return static_cast<int>(list_->fonts.size()); }

bool FallbackFaces::covers(int index, char32_t c) const
{
    return DirectWriteFontFiles::hasCharacter(list_->fonts[static_cast<size_t>(index)].Get(), c);
}

bool FallbackFaces::isColour(int index) const
{
    return DirectWriteFontFiles::isColour(list_->fonts[static_cast<size_t>(index)].Get());
}

MatchedFace FallbackFaces::face(int index) const
{
    return DirectWriteFontFiles::describe(list_->fonts[static_cast<size_t>(index)].Get(), bold_, italic_);
}

} // namespace pomira
