// Column geometry: every boundary's cell rectangle hits back to that boundary, on its side of a wrap, wrapped or not and across pieces.
#include "editor/view/ColumnGeometry.h"
#include "editor/layout/FontSet.h"
#include "platform/text/CodePage.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace pomira {
namespace {

TEST(ColumnGeometry, CellRectanglesHitBackToTheirBoundaries)
{
    const CodePage cp(CodePage::Kind::Utf8);
    TextDocument doc(cp);
    // A short line, an empty one, a line that wraps and spans pieces (kinsoku and tabs in it), a last line.
    std::string longLine;
    for (int i = 0; i < 12; ++i)
        longLine += cp.fromUnicode(u"吾輩は猫である。「名前」は\tまだ無いAB ");
    doc.setText(cp.fromUnicode(u"一行目") + "\r\n\r\n" + longLine + "\r\n" + cp.fromUnicode(u"終わり"));
    for (const bool wrap : {true, false}) {
        SCOPED_TRACE(wrap ? "wrapped" : "not wrapped");
        LineLayoutCache cache(doc);
        cache.setFonts(std::make_shared<FontSet>(EditorFont{}, 16));
        cache.setPieceBytes(96);
        QWidget viewport;
        viewport.resize(2000, 300);
        ColumnGeometry geometry(doc, cache, viewport);
        cache.setColumnHeight(wrap ? geometry.wrapHeight() : 0);
        int wraps = 0;
        int shown = 0;
        // From the first column, and scrolled to a column inside the long line.
        for (const int scrolled : {0, 5}) {
            for (TextPos pos = 0; pos <= doc.length(); pos = doc.nextCharStart(pos)) {
                geometry.top = {};
                for (int i = 0; i < scrolled; ++i)
                    cache.next(geometry.top);
                for (const Affinity affinity : {Affinity::Downstream, Affinity::Upstream}) {
                    const ColumnGeometry::Place place = geometry.placeOf(pos, affinity);
                    const QRectF cell = geometry.cellRect(pos, affinity);
                    ASSERT_EQ(cell.isEmpty(), geometry.slotOf(place.column) < 0) << pos;
                    if (cell.isEmpty())
                        continue; // right of the first column shown
                    ++shown;
                    const ColumnGeometry::Hit hit = geometry.hitPosition(QPointF(cell.center().x(), cell.top() + 0.01));
                    EXPECT_EQ(hit.pos, pos) << "affinity " << int(affinity);
                    const bool atWrap = place.column != geometry.placeOf(pos, Affinity::Downstream).column;
                    wraps += atWrap;
                    // The end of a wrapped column hits upstream; everything else downstream.
                    EXPECT_EQ(hit.affinity, atWrap ? Affinity::Upstream : Affinity::Downstream) << pos;
                }
                if (pos == doc.length())
                    break;
            }
        }
        EXPECT_EQ(wraps > 0, wrap);
        EXPECT_GT(shown, 0);
        // Left of every column: the end of the text.
        EXPECT_EQ(geometry.hitPosition(QPointF(-1000, 10)).pos, doc.length());
    }
}

} // namespace
} // namespace pomira
