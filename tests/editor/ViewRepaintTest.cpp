// What partial repaints leave on the screen: after each key the window's backing store shows what a
// paint of the whole viewport shows, and a key that keeps its line's columns repaints only a part.
#include "editor/view/VerticalTextEdit.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace pomira {
namespace {

class PaintedArea : public QObject {
public:
    double pixels = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region())
                pixels += static_cast<double>(r.width()) * r.height();
        return false;
    }
};

TEST(ViewRepaint, ScreenAfterEachKeyIsAWholePaintAndKeysRepaintTheirColumns)
{
    VerticalTextEdit edit;
    edit.setWordWrap(true);
    edit.resize(520, 360);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.clearFocus(); // no blinking caret between the screen and the whole paint
    const std::vector<std::string> words = {"吾輩は", "猫である。", "名前は", "まだ無い", "「どこで」", "生れたか", "とんと", "見当がつかぬ", "ABC", "、"};
    std::mt19937_64 rng(28);
    std::string text;
    for (int line = 0; line < 40; ++line) {
        for (size_t n = 1 + rng() % 24; n > 0; --n)
            text += words[rng() % words.size()];
        text += "\r\n";
    }
    edit.document().setText(text);
    QApplication::processEvents();
    PaintedArea painted;
    edit.viewport()->installEventFilter(&painted);
    const double viewportPixels = static_cast<double>(edit.viewport()->width()) * edit.viewport()->height();
    const QPoint origin = edit.viewport()->mapTo(&edit, QPoint(0, 0));
    int smallRepaints = 0, keys = 0;
    for (int step = 0; step < 80; ++step) {
        const TextDocument& doc = edit.document();
        const TextPos line = static_cast<TextPos>(rng() % 4);
        const TextPos start = doc.lineStart(line), end = doc.lineEnd(line);
        TextPos at = start + static_cast<TextPos>(rng() % static_cast<std::uint64_t>(end - start + 1));
        at = doc.isCharStart(at) ? at : doc.prevCharStart(at);
        edit.setSelectionStart(at);
        QApplication::processEvents();
        painted.pixels = 0;
        const int what = static_cast<int>(rng() % 10);
        if (what < 6) {
            // The first character of a word: kana, kanji, a bracket, a comma or a letter.
            const QString typed = QString::fromStdString(words[rng() % words.size()]).left(1);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, typed);
            QApplication::sendEvent(&edit, &press);
        } else if (what < 9)
            QTest::keyClick(&edit, Qt::Key_Backspace);
        else
            QTest::keyClick(&edit, Qt::Key_Return);
        QApplication::processEvents();
        ++keys;
        smallRepaints += painted.pixels < viewportPixels / 2;
        const QImage screen = edit.screen()->grabWindow(edit.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = edit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(screen.copy(QRect(origin, whole.size())), whole) << "step " << step << " at " << at;
    }
    // Most keys keep their line's columns: they repaint those columns, not the lines to their left.
    EXPECT_GT(smallRepaints, keys / 3);
}

// A mark typed at the top of a column changes the column before it too, though the edit is in
// the next one: a comma hangs at its foot, a small kana pushes the character before it down.
TEST(ViewRepaint, MarksTypedAtAColumnTopRepaintTheColumnBefore)
{
    for (const QString& mark : {QStringLiteral("、"), QStringLiteral("ゃ")}) {
        VerticalTextEdit edit;
        edit.setWordWrap(true);
        edit.resize(520, 360);
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        edit.clearFocus();
        std::string line;
        for (int i = 0; i < 50; ++i)
            line += "あ";
        edit.document().setText(line + "\r\n" + line + "\r\n");
        QApplication::processEvents();
        const TextPos secondColumn = edit.columnRange(0).second;
        ASSERT_GT(secondColumn, 0);
        edit.setSelectionStart(secondColumn);
        QApplication::processEvents();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, mark);
        QApplication::sendEvent(&edit, &press);
        QApplication::processEvents();
        ASSERT_NE(edit.columnRange(0).second, secondColumn) << "the first column changes with " << mark.toStdString();
        const QPoint origin = edit.viewport()->mapTo(&edit, QPoint(0, 0));
        const QImage screen = edit.screen()->grabWindow(edit.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage whole = edit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(screen.copy(QRect(origin, whole.size())), whole) << mark.toStdString();
    }
}

} // namespace
} // namespace pomira
