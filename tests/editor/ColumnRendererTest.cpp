// The font colour as the screen and the paper show it: RGB values as they are, system colours from the palette or black.
#include "editor/layout/ColumnRenderer.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace pomira {
namespace {

TEST(ColumnRenderer, FontColourOnScreenAndOnPaper)
{
    QPalette palette;
    palette.setColor(QPalette::Text, QColor(1, 2, 3));
    palette.setColor(QPalette::Base, QColor(4, 5, 6));
    palette.setColor(QPalette::Highlight, QColor(7, 8, 9));
    struct Case {
        std::uint32_t colour;
        QColor screen;
        QColor paper;
    };
    const Case cases[] = {
        {0x00332211u, QColor(0x11, 0x22, 0x33), QColor(0x11, 0x22, 0x33)}, // RGB, red in the low byte
        {0x80000008u, QColor(1, 2, 3), Qt::black},                          // window text
        {0x80000005u, QColor(4, 5, 6), Qt::black},                          // window background
        {0x8000000Du, QColor(7, 8, 9), Qt::black},                          // highlight
        {0x80000063u, QColor(1, 2, 3), Qt::black},                          // a system colour without a role: text
    };
    for (const Case& c : cases) {
        const auto colour = static_cast<ColorRef>(c.colour);
        EXPECT_EQ(ColumnRenderer::colourOf(colour, &palette), c.screen) << std::hex << c.colour;
        EXPECT_EQ(ColumnRenderer::colourOf(colour, nullptr), c.paper) << std::hex << c.colour;
    }
}

} // namespace
} // namespace pomira
