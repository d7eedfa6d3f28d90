// The Search menu of the main window: its items open the two dialogs, F3 and the dialogs' buttons search the editor.
#include "tests/support/MainWindowFixture.h"

#include "search/FindDialog.h"
#include "search/ReplaceDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace pomira {
namespace {

using SearchMenuTest = test::MainWindowTest;

// Drives searching from the menu, the dialogs' buttons and the F3 key, and reads the result from
// the editor's selection and text. Both dialogs belong to the window and work on the same editor,
// so a search from one starts where the other left the selection. A search that finds nothing ends
// in a message box and leaves the selection alone.
TEST_F(SearchMenuTest, ItemsOpenTheirDialogsAndF3SearchesWithTheFindDialog)
{
    MainWindow& f = create();
    showActive();
    ASSERT_NE(f.findDialog(), nullptr);
    ASSERT_NE(f.replaceDialog(), nullptr);
    EXPECT_EQ(f.findDialog()->options(), (FindOptions{FindOption::Down, FindOption::HideDirection}));
    EXPECT_EQ(f.replaceDialog()->options(), (FindOptions{FindOption::Down, FindOption::DisableDirection}));

    // Each "find me, " is 9 characters long, so "find" stands at 0, 9 and 18 and the first "me" at
    // 5.
    f.editor()->document().setText("find me, find me, find me");
    f.findChild<QAction*>("findAction")->trigger();
    f.findChild<QAction*>("replaceAction")->trigger();
    EXPECT_TRUE(f.findDialog()->isVisible());
    // Both are visible at once, so opening the second neither waits for the first nor closes it.
    EXPECT_TRUE(f.replaceDialog()->isVisible());

    f.findDialog()->findEdit()->setText(QStringLiteral("find"));
    f.findDialog()->findNextButton()->click();
    EXPECT_EQ(f.editor()->selectionStart(), 0);
    EXPECT_EQ(f.editor()->selectionLength(), 4);

    f.replaceDialog()->findEdit()->setText(QStringLiteral("me"));
    f.replaceDialog()->findNextButton()->click();
    EXPECT_EQ(f.editor()->selectionStart(), 5);

    // F3 in the editor goes on with the find dialog's text, not the replace dialog's.
    f.editor()->setFocus();
    QTest::keyClick(f.editor(), Qt::Key_F3);
    EXPECT_EQ(f.editor()->selectionStart(), 9);
    EXPECT_EQ(f.editor()->selectionLength(), 4);
    // Closing the dialog must not lose its text, because the next F3 still searches for "find".
    f.findDialog()->closeDialog();
    QTest::keyClick(f.editor(), Qt::Key_F3);
    EXPECT_EQ(f.editor()->selectionStart(), 18);
    QTest::keyClick(f.editor(), Qt::Key_F3);
    // The search does not wrap round: after the match at 18 there is none left, though two lie
    // before it.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("\"find\"が見つかりません"));
    EXPECT_EQ(f.editor()->selectionStart(), 18);
}

TEST_F(SearchMenuTest, ReplaceAllFromTheDialogIsOneUndoStep)
{
    MainWindow& f = create();
    showActive();
    f.editor()->document().setText("a-a-a");
    f.findChild<QAction*>("replaceAction")->trigger();
    f.replaceDialog()->findEdit()->setText(QStringLiteral("a"));
    f.replaceDialog()->replaceEdit()->setText(QStringLiteral("bb"));
    f.replaceDialog()->replaceAllButton()->click();
    EXPECT_EQ(f.editor()->document().text(), "bb-bb-bb");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("3回の置換を行いました。"));
    // If repainting were left off after the replacements, the window would go on showing the old
    // text.
    EXPECT_TRUE(f.updatesEnabled());
    EXPECT_TRUE(f.editor()->isModified());
    // A single undo has to take back all three replacements, not just the last one.
    f.editor()->undo();
    EXPECT_EQ(f.editor()->document().text(), "a-a-a");
}

} // namespace
} // namespace pomira
