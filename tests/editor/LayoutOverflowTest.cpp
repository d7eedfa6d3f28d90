// Columns keep inside their height even when a space or a hanging mark carries a long run of marks.
#include "editor/layout/EditorFont.h"
#include "editor/layout/FontSet.h"
#include "editor/layout/Shaper.h"
#include "editor/layout/VerticalLayout.h"
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace pomira::test {
namespace {

constexpr double kEm = 16;

TEST(LayoutOverflow, OnlyALoneSpaceOrMarkHangsBelowTheColumn)
{
    const CodePage utf8(CodePage::Kind::Utf8);
    EditorFont font;
    font.name = QStringLiteral("FixedSys");
    const auto fonts = std::make_shared<FontSet>(font, kEm);
    Shaper shaper;
    std::string skinTones, voicedMarks;
    for (int i = 0; i < 10; ++i) {
        skinTones += "\xF0\x9F\x8F\xBB"; // emoji modifiers extend the cell before them
        voicedMarks += "\xE3\x82\x99";   // combining voiced sound mark
    }
    const struct {
        const char* what;
        std::string line;
    } cases[] = {
        {"space with modifiers", std::string(8, ' ') + " " + skinTones + "あいう"},
        {"full stop with marks", "あいうえおかきくけこさし。" + voicedMarks + "すせそ"},
        {"comma with marks", std::string("漢字仮名交じり文、") + voicedMarks + voicedMarks + "です"},
    };
    for (const auto& c : cases) {
        for (const double heightInEm : {4.0, 11.5}) {
            LayoutOptions options;
            options.columnHeight = heightInEm * kEm;
            const auto layout = VerticalLayout::layout(c.line, utf8, fonts, options, shaper);
            for (int k = 0; k < layout->columnCount(); ++k) {
                const int cells = layout->cellAt(layout->columnEnd(k)) - layout->cellAt(layout->columnStart(k));
                if (cells > 1) {
                    // A lone 、。 or space may stand below the bottom, by one em at most.
                    EXPECT_LE(layout->columnLength(k), options.columnHeight + kEm + 0.01)
                        << c.what << ", column " << k << " at " << heightInEm << " em";
                }
            }
        }
    }
}

} // namespace
} // namespace pomira::test
