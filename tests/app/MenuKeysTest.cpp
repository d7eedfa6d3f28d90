// The keyboard's way into the menus: F10, the access keys, and Alt with other letters.
#include "MainFormFixture.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace pomira::test {
namespace {

using MenuKeysTest = MainFormFixture;

TEST_F(MenuKeysTest, F10ActivatesTheFirstMenuTitleAndEscapeReturnsToTheText)
{
    TMainForm& f = create();
    showActive();
    QTest::keyClick(f.Edit, Qt::Key_F10);
    EXPECT_EQ(f.MainMenu->activeAction(), f.File1->menuAction());
    EXPECT_FALSE(f.File1->isVisible());
    EXPECT_TRUE(f.MainMenu->hasFocus());

    // The titles are then walked with the arrow keys, and Down opens the menu.
    QTest::keyClick(f.MainMenu, Qt::Key_Right);
    EXPECT_EQ(f.MainMenu->activeAction(), f.Edit1->menuAction());
    QTest::keyClick(f.MainMenu, Qt::Key_Down);
    EXPECT_TRUE(f.Edit1->isVisible());
    QTest::keyClick(f.Edit1, Qt::Key_Escape);
    EXPECT_FALSE(f.Edit1->isVisible());
    QTest::keyClick(f.MainMenu, Qt::Key_Escape);
    EXPECT_EQ(f.MainMenu->activeAction(), nullptr);
    EXPECT_TRUE(f.Edit->hasFocus());

    // F10 once more leaves the menu bar as well.
    QTest::keyClick(f.Edit, Qt::Key_F10);
    ASSERT_TRUE(f.MainMenu->hasFocus());
    QTest::keyClick(f.MainMenu, Qt::Key_F10);
    EXPECT_EQ(f.MainMenu->activeAction(), nullptr);
    EXPECT_TRUE(f.Edit->hasFocus());
    EXPECT_EQ(f.Edit->Document().length(), 0);
}

TEST_F(MenuKeysTest, AccessKeysOpenAMenuAndChooseItsItem)
{
    TMainForm& f = create();
    showActive();
    f.Edit->SetSelText("abc");
    QTest::keyClick(f.Edit, Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(f.Edit1->isVisible());
    QTest::keyClick(f.Edit1, Qt::Key_A);
    EXPECT_FALSE(f.Edit1->isVisible());
    EXPECT_EQ(f.Edit->SelLength(), 3);
    EXPECT_EQ(f.Edit->Document().text(), "abc");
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
    TMainForm& f = create();
    showActive();
    const QString text = QString::fromUtf8(c.text);
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, text);
    QCoreApplication::sendEvent(f.Edit, &press);
    EXPECT_EQ(QString::fromStdString(f.Edit->Document().text()), QString::fromUtf8(c.typed));
    EXPECT_EQ(f.Edit->Modified(), *c.typed != '\0');
    EXPECT_EQ(f.MainMenu->activeAction(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keys, AltKeys, ::testing::ValuesIn(altKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same through the whole key path of the window, where the menu bar sees the key first.
TEST_F(MenuKeysTest, AltWithALetterOfNoMenuOpensNothingAndTypesNothing)
{
    TMainForm& f = create();
    showActive();
    QTest::keyClick(f.Edit, Qt::Key_Q, Qt::AltModifier);
    QTest::keyClick(f.Edit, Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(f.Edit->Document().length(), 0);
    EXPECT_FALSE(f.Edit->Modified());
    for (QMenu* menu : {f.File1, f.Edit1, f.Find1, f.Help1})
        EXPECT_FALSE(menu->isVisible());
    EXPECT_TRUE(f.Edit->hasFocus());
}

} // namespace
} // namespace pomira::test
