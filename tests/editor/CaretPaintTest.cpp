// The caret on the screen is the document's caret: after a burst of queued keys, and while keys
// come faster than they are handled, through the window's own backing store (partial repaints).
#include "editor/view/VerticalTextEdit.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>

namespace pomira {
namespace {

class CaretPaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Blue glyphs, so that the only pixels of the text colour are the caret's bar.
        EditorFont font;
        font.color = 0x00FF0000;
        edit.setEditorFont(font);
        edit.resize(500, 400);
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        edit.setFocus();
        edit.viewport()->installEventFilter(&paints);
        // A long line whose every byte could lead a CP932 pair: ＝ (81 81) and kanji such as 89 E0.
        std::mt19937_64 rng(7);
        std::string line;
        while (line.size() < 60000)
            line += rng() % 2 ? std::string("\x81\x81") : std::string{static_cast<char>(0x89 + rng() % 8), static_cast<char>(0xE0 + rng() % 20)};
        edit.document().setText(line);
        edit.setSelectionStart(edit.document().length());
        edit.setSelectionLength(0);
        QApplication::processEvents();
    }
    // The pixels of the text colour on the screen, where the window's backing store holds what
    // the paints so far have left there.
    QRect caretOnScreen() const
    {
        const QImage screen = edit.screen()->grabWindow(edit.winId()).toImage();
        const QColor bar = edit.palette().color(QPalette::Text);
        const QPoint origin = edit.viewport()->mapTo(&edit, QPoint(0, 0));
        QRect found;
        for (int y = 0; y < edit.viewport()->height(); ++y)
            for (int x = 0; x < edit.viewport()->width(); ++x)
                if (screen.pixelColor(origin.x() + x, origin.y() + y) == bar)
                    found |= QRect(x, y, 1, 1);
        return found;
    }
    void queueKeys(int key, int count)
    {
        for (int i = 0; i < count; ++i) {
            QApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        }
    }

    class PaintCount : public QObject {
    public:
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::Paint;
            return false;
        }
    };

    const CodePage cp932{CodePage::Kind::Cp932};
    VerticalTextEdit edit{nullptr, cp932};
    PaintCount paints;
};

TEST_F(CaretPaint, BurstOfKeysLeavesOneCaretWhereTheCaretIs)
{
    TextPos expected = edit.document().length();
    for (int i = 0; i < 300; ++i)
        expected = edit.document().prevCharStart(expected);
    queueKeys(Qt::Key_Up, 300);
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(edit.document().caret(), expected);
    const QRect cell = edit.cellRect(expected).toAlignedRect();
    const QRect drawn = caretOnScreen();
    ASSERT_FALSE(drawn.isEmpty());
    // One bar across the top of the caret's cell, and none left where the burst began.
    EXPECT_LE(std::abs(drawn.center().x() - cell.center().x()), 1);
    EXPECT_LE(std::abs(drawn.top() - cell.top()), 2);
    EXPECT_LE(drawn.height(), 3);
    EXPECT_LE(drawn.width(), cell.width() + 1);
}

// Keys that take longer than a frame each, queued ten at a time: the view is painted while they
// are handled, not only after the last of them.
TEST_F(CaretPaint, KeysSlowerThanAFrameArePaintedAsTheyAreHandled)
{
    class SlowKeys : public QObject {
    public:
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return false;
        }
    } slow;
    edit.installEventFilter(&slow);
    paints.count = 0;
    queueKeys(Qt::Key_Up, 10);
    QApplication::sendPostedEvents(&edit, QEvent::KeyPress);
    const int duringKeys = paints.count;
    QApplication::processEvents();
    EXPECT_GE(duringKeys, 5);
    const QRect drawn = caretOnScreen();
    EXPECT_LE(std::abs(drawn.center().x() - edit.cellRect(edit.document().caret()).center().x()), 1);
}

} // namespace
} // namespace pomira
