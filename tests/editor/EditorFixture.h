// The editor control shown at 400 x 300 with the helpers its tests share: text, keys, caret and the cells of a column.
#pragma once

#include "editor/view/VerticalTextEdit.h"

#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace pomira {

class Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit.resize(400, 300);
        edit.show();
    }
    void setText(std::string_view text, TextPos caret = 0)
    {
        edit.document().setText(text);
        edit.setSelectionStart(caret);
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&edit, static_cast<Qt::Key>(k), mods); }
    TextPos caret() const { return edit.document().caret(); }
    TextPos anchor() const { return edit.document().anchor(); }
    // Cells a wrapped column holds at this size.
    int cellsPerColumn() const
    {
        const double em = edit.emSize();
        return static_cast<int>((edit.viewport()->height() - std::round(em / 2) - em) / em);
    }

    VerticalTextEdit edit;
};

} // namespace pomira
