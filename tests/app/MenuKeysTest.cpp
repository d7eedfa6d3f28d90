// The keyboard's way into the menus: F10, the access keys, and Alt with other letters.
#include "tests/support/MainWindowFixture.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace pomira::test {
namespace {

using MenuKeysTest = MainWindowTest;

TEST_F(MenuKeysTest, F10ActivatesTheFirstMenuTitleAndEscapeReturnsToTheText)
{
    MainWindow& f = create();
    showActive();
    QTest::keyClick(f.editor(), Qt::Key_F10);
    EXPECT_EQ(f.menuBar()->activeAction(), f.findChild<QMenu*>("fileMenu")->menuAction());
    EXPECT_FALSE(f.findChild<QMenu*>("fileMenu")->isVisible());
    EXPECT_TRUE(f.menuBar()->hasFocus());

    // The titles are then walked with the arrow keys, and Down opens the menu.
    QTest::keyClick(f.menuBar(), Qt::Key_Right);
    EXPECT_EQ(f.menuBar()->activeAction(), f.findChild<QMenu*>("editMenu")->menuAction());
    QTest::keyClick(f.menuBar(), Qt::Key_Down);
    EXPECT_TRUE(f.findChild<QMenu*>("editMenu")->isVisible());
    QTest::keyClick(f.findChild<QMenu*>("editMenu"), Qt::Key_Escape);
    EXPECT_FALSE(f.findChild<QMenu*>("editMenu")->isVisible());
    QTest::keyClick(f.menuBar(), Qt::Key_Escape);
    EXPECT_EQ(f.menuBar()->activeAction(), nullptr);
    EXPECT_TRUE(f.editor()->hasFocus());

    // F10 once more leaves the menu bar as well.
    QTest::keyClick(f.editor(), Qt::Key_F10);
    ASSERT_TRUE(f.menuBar()->hasFocus());
    QTest::keyClick(f.menuBar(), Qt::Key_F10);
    EXPECT_EQ(f.menuBar()->activeAction(), nullptr);
    EXPECT_TRUE(f.editor()->hasFocus());
    EXPECT_EQ(f.editor()->document().length(), 0);
}

TEST_F(MenuKeysTest, AccessKeysOpenAMenuAndChooseItsItem)
{
    MainWindow& f = create();
    showActive();
    f.editor()->replaceSelection("abc");
    QTest::keyClick(f.editor(), Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(f.findChild<QMenu*>("editMenu")->isVisible());
    QTest::keyClick(f.findChild<QMenu*>("editMenu"), Qt::Key_A);
    EXPECT_FALSE(f.findChild<QMenu*>("editMenu")->isVisible());
    EXPECT_EQ(f.editor()->selectionLength(), 3);
    EXPECT_EQ(f.editor()->document().text(), "abc");
}

// Alt with a key that no menu title answers types nothing; AltGr (Ctrl+Alt where the system
// reports it so, a group switch under X) still types its character.
struct AltKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    const char* typed;
};

const AltKeyCase altKeyCases[] = {
    {"AltLetter", Qt::Key_Q, Qt::AltModifier, "q", ""},
    {"AltShiftLetter", Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier, "Q", ""},
    {"AltDigit", Qt::Key_1, Qt::AltModifier, "1", ""},
    {"AltKana", Qt::Key_unknown, Qt::AltModifier, "あ", ""},
    {"CtrlAltIsAltGr", Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@", "@"},
    {"GroupSwitch", Qt::Key_At, Qt::GroupSwitchModifier, "@", "@"},
    {"Plain", Qt::Key_Q, Qt::NoModifier, "q", "q"},
};

void PrintTo(const AltKeyCase& c, std::ostream* os) { *os << c.name; }

class AltKeys : public MenuKeysTest, public ::testing::WithParamInterface<AltKeyCase> {};

TEST_P(AltKeys, TypeOnlyWithoutAPlainAlt)
{
    const AltKeyCase& c = GetParam();
    MainWindow& f = create();
    showActive();
    const QString text = QString::fromUtf8(c.text);
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, text);
    QCoreApplication::sendEvent(f.editor(), &press);
    EXPECT_EQ(QString::fromStdString(f.editor()->document().text()), QString::fromUtf8(c.typed));
    EXPECT_EQ(f.editor()->isModified(), *c.typed != '\0');
    EXPECT_EQ(f.menuBar()->activeAction(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keys, AltKeys, ::testing::ValuesIn(altKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same through the whole key path of the window, where the menu bar sees the key first.
TEST_F(MenuKeysTest, AltWithALetterOfNoMenuOpensNothingAndTypesNothing)
{
    MainWindow& f = create();
    showActive();
    QTest::keyClick(f.editor(), Qt::Key_Q, Qt::AltModifier);
    QTest::keyClick(f.editor(), Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(f.editor()->document().length(), 0);
    EXPECT_FALSE(f.editor()->isModified());
    for (QMenu* menu : {f.findChild<QMenu*>("fileMenu"), f.findChild<QMenu*>("editMenu"), f.findChild<QMenu*>("searchMenu"), f.findChild<QMenu*>("helpMenu")})
        EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(f.editor()->hasFocus());
}

} // namespace
} // namespace pomira::test
