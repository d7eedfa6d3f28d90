// The find and replace dialogs by keyboard alone: the focus, what a screen reader reads, the access keys, Tab and Escape.
#include "platform/text/CodePage.h"
#include "search/FindDialog.h"
#include "search/ReplaceDialog.h"
#include "tests/support/DialogKeyboard.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace pomira {
namespace {

using test::DialogCase;
using test::focused;
using test::focusIn;
using test::isActive;
using test::OwnerWindow;
using test::press;
using test::type;

const CodePage& utf8()
{
    static const CodePage codePage(CodePage::Kind::Utf8);
    return codePage;
}

// Either modeless dialog, shown over `owner` and closed again.
template <typename Dialog> DialogCase modeless(const char* name, QWidget* owner)
{
    return {name,
            [owner](const auto& look) {
                Dialog dialog(utf8(), owner);
                dialog.execute();
                EXPECT_TRUE(isActive(&dialog));
                look(dialog);
                dialog.closeDialog();
            },
            [](QDialog& d) -> QWidget* { return static_cast<Dialog&>(d).findEdit(); }};
}

TEST(FindDialogKeys, EveryFieldHasANameAReaderAnnouncesAndTheFocusLandsOnTheFindBox)
{
    OwnerWindow owner;
    for (const DialogCase& c : {modeless<FindDialog>("find", &owner.window), modeless<ReplaceDialog>("replace", &owner.window)})
        test::expectReadableByKeys(c, owner);
}

TEST(FindDialogKeys, FindDialogByKeys)
{
    OwnerWindow owner;
    FindDialog dialog(utf8(), &owner.window);
    std::vector<FindOptions> events;
    dialog.onFind = [&](FindDialog* d) { events.push_back(d->options()); };
    dialog.execute();
    ASSERT_TRUE(isActive(&dialog));
    ASSERT_TRUE(focusIn(dialog.findEdit()));

    press(Qt::Key_Return); // an empty find box: Find Next is unavailable
    EXPECT_TRUE(events.empty());
    type(QStringLiteral("cat"));
    press(Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(dialog.wholeWordBox()->hasFocus());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.wholeWordBox()->isChecked(); }));
    press(Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.matchCaseBox()->isChecked(); }));
    press(Qt::Key_N, Qt::AltModifier); // back to the find box by its label
    EXPECT_TRUE(dialog.findEdit()->hasFocus());
    press(Qt::Key_Return);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (FindOptions{FindOption::FindNext, FindOption::MatchCase, FindOption::WholeWord,
                                      FindOption::Down, FindOption::HideDirection}));
    EXPECT_EQ(dialog.findText(), "cat");

    // Tab runs through the text box, the boxes and then the buttons.
    const std::vector<QWidget*> order{dialog.findEdit(), dialog.wholeWordBox(), dialog.matchCaseBox(),
                                      dialog.findNextButton(), dialog.cancelButton()};
    for (size_t i = 1; i <= order.size(); ++i) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), order[i % order.size()]) << "Tab " << i;
    }
    press(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(owner.hasFocusBack());
}

TEST(FindDialogKeys, ReplaceDialogByKeys)
{
    OwnerWindow owner;
    ReplaceDialog dialog(utf8(), &owner.window);
    std::vector<FindOptions> events;
    dialog.onFind = [&](FindDialog* d) { events.push_back(d->options()); };
    dialog.onReplace = [&](ReplaceDialog* d) { events.push_back(d->options()); };
    dialog.execute();
    ASSERT_TRUE(isActive(&dialog));
    ASSERT_TRUE(focusIn(dialog.findEdit()));
    type(QStringLiteral("a"));
    press(Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(dialog.replaceEdit()->hasFocus());
    type(QStringLiteral("aa"));

    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        FindOption button;
    };
    const Step steps[] = {
        {Qt::Key_Return, Qt::NoModifier, FindOption::FindNext},
        {Qt::Key_R, Qt::AltModifier, FindOption::Replace},
        {Qt::Key_A, Qt::AltModifier, FindOption::ReplaceAll},
        {Qt::Key_F, Qt::AltModifier, FindOption::FindNext},
    };
    for (const Step& step : steps) {
        events.clear();
        press(step.key, step.mods);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }));
        ASSERT_EQ(events.size(), 1u) << static_cast<int>(step.button);
        EXPECT_TRUE(events[0].contains(step.button));
        EXPECT_EQ(dialog.findText(), "a");
        EXPECT_EQ(dialog.replaceText(), "aa");
    }

    press(Qt::Key_N, Qt::AltModifier);
    ASSERT_TRUE(dialog.findEdit()->hasFocus());
    // The direction choice is unavailable, so Tab passes over it.
    const std::vector<QWidget*> order{dialog.findEdit(),         dialog.replaceEdit(),   dialog.wholeWordBox(),
                                      dialog.matchCaseBox(),     dialog.findNextButton(), dialog.replaceButton(),
                                      dialog.replaceAllButton(), dialog.cancelButton()};
    for (size_t i = 1; i <= order.size(); ++i) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), order[i % order.size()]) << "Tab " << i;
    }
    press(Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(owner.hasFocusBack());
}

// A screen reader hears a box's caret moves as the box makes them, and its focus only once the box
// has handled the focus; a caret move made on the way in is heard first, and the reader then takes
// the box for focused already and announces nothing. The box's caret-moved signal is what Qt's
// accessibility events follow (without a platform accessibility bridge the events are not made).
TEST(FindDialogKeys, ReachingTheEmptyReplacementBoxMovesNoCaretBeforeItsFocusIsTold)
{
    struct Way {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool fromWholeWord; // else from the find box
    };
    const Way ways[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, false},
        {"Shift+Tab", Qt::Key_Tab, Qt::ShiftModifier, true},
        {"Alt+P", Qt::Key_P, Qt::AltModifier, false},
    };
    OwnerWindow owner;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ReplaceDialog dialog(utf8(), &owner.window);
        dialog.execute();
        ASSERT_TRUE(isActive(&dialog));
        ASSERT_TRUE(focusIn(dialog.findEdit()));
        type(QStringLiteral("a"));
        if (way.fromWholeWord)
            dialog.wholeWordBox()->setFocus(Qt::TabFocusReason);
        std::vector<int> caretMoves;
        QObject::connect(dialog.replaceEdit(), &QLineEdit::cursorPositionChanged,
                         [&](int, int now) { caretMoves.push_back(now); });
        press(way.key, way.mods);
        ASSERT_TRUE(dialog.replaceEdit()->hasFocus());
        EXPECT_EQ(caretMoves, std::vector<int>{});
        type(QStringLiteral("b")); // the box works as before
        EXPECT_EQ(dialog.replaceEdit()->text(), QStringLiteral("b"));
        EXPECT_EQ(caretMoves, std::vector<int>{1});
        dialog.closeDialog();
    }
}

} // namespace
} // namespace pomira
