// Whether an editor lays its text out as vertical writing, seen in its geometry.
#pragma once

#include "editor/view/VerticalTextEdit.h"

#include <QRectF>

#include <gtest/gtest.h>

namespace pomira::test {

// The cell of the character at `second` stands right below the cell of the one at `first`, in the
// same column (horizontal text would put it beside). Both must be in view.
inline ::testing::AssertionResult flowsDownTheColumn(const VerticalTextEdit& edit, TextPos first, TextPos second)
{
    const QRectF a = edit.cellRect(first);
    const QRectF b = edit.cellRect(second);
    if (a.isEmpty() || b.isEmpty())
        return ::testing::AssertionFailure() << "the cells are not in view";
    const bool below = b.top() >= a.bottom() - 0.5;
    const bool sameColumn = b.left() < a.right() && a.left() < b.right();
    if (below && sameColumn)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cell " << second << " at (" << b.x() << ", " << b.y() << ") after cell "
                                         << first << " at (" << a.x() << ", " << a.y() << ", " << a.width() << " x "
                                         << a.height() << ")";
}

} // namespace pomira::test
