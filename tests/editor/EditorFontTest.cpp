// Points and pixel heights of the editor font.
#include "editor/layout/EditorFont.h"

#include <gtest/gtest.h>

#include <climits>

namespace pomira {
namespace {

// Points become pixels as points * ppi / 72, stored with the sign turned: 12 pt at 96 ppi gives
// -16. Reading 15 px back gives 11.25, so 11 again.
TEST(EditorFont, PointsAndHeightsRoundHalvesAwayFromZero)
{
    struct Case { int points; int ppi; int height; int pointsBack; };
    const Case cases[] = {
        {12, 96, -16, 12}, {9, 96, -12, 9}, {11, 96, -15, 11}, // 14.67 px rounds to 15
        {10, 120, -17, 10},                                    // 16.67 px
        {-12, 96, 16, -12},                                    // a positive height stays positive
        {0, 96, 0, 0},
    };
    for (const Case& c : cases) {
        EditorFont font;
        font.setSize(c.points, c.ppi);
        EXPECT_EQ(font.height, c.height) << c.points << " pt at " << c.ppi;
        EXPECT_EQ(font.size(c.ppi), c.pointsBack) << c.points << " pt at " << c.ppi;
    }
}

// INT_MAX points at 96 ppi would need four thirds of INT_MAX pixels. The height stops at -INT_MAX,
// which can still be negated, unlike INT_MIN.
TEST(EditorFont, HugeSizesSaturateInsteadOfChangingSign)
{
    EditorFont font;
    font.setSize(INT_MAX, 96);
    EXPECT_EQ(font.height, -INT_MAX);
    EXPECT_GT(font.size(96), 0);
    font.setSize(INT_MIN, 96);
    EXPECT_EQ(font.height, INT_MAX);
    EXPECT_LT(font.size(96), 0);
}

} // namespace
} // namespace pomira
