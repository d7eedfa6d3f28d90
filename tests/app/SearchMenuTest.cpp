// The Search menu of the main window: its items open the two dialogs, F3 and the dialogs' buttons search the editor.
#include "MainFormFixture.h"

#include "platform/TFindDialog.h"
#include "platform/TReplaceDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace pomira {
namespace {

using SearchMenuTest = test::MainFormFixture;

TEST_F(SearchMenuTest, ItemsOpenTheirDialogsAndF3SearchesWithTheFindDialog)
{
    TMainForm& f = create();
    showActive();
    ASSERT_NE(f.FindDialog, nullptr);
    ASSERT_NE(f.ReplaceDialog, nullptr);
    EXPECT_EQ(f.FindDialog->Options(), (TFindOptions{TFindOption::frDown, TFindOption::frHideUpDown}));
    EXPECT_EQ(f.ReplaceDialog->Options(), (TFindOptions{TFindOption::frDown, TFindOption::frDisableUpDown}));

    f.Edit->Document().setText("find me, find me, find me");
    f.FindText1->trigger();
    f.Replace1->trigger();
    EXPECT_TRUE(f.FindDialog->isVisible());
    EXPECT_TRUE(f.ReplaceDialog->isVisible());

    f.FindDialog->findEdit()->setText(QStringLiteral("find"));
    f.FindDialog->findNextButton()->click();
    EXPECT_EQ(f.Edit->SelStart(), 0);
    EXPECT_EQ(f.Edit->SelLength(), 4);

    f.ReplaceDialog->findEdit()->setText(QStringLiteral("me"));
    f.ReplaceDialog->findNextButton()->click();
    EXPECT_EQ(f.Edit->SelStart(), 5);

    // F3 in the editor goes on with the find dialog's text, not the replace dialog's.
    f.Edit->setFocus();
    QTest::keyClick(f.Edit, Qt::Key_F3);
    EXPECT_EQ(f.Edit->SelStart(), 9);
    EXPECT_EQ(f.Edit->SelLength(), 4);
    f.FindDialog->CloseDialog();
    QTest::keyClick(f.Edit, Qt::Key_F3);
    EXPECT_EQ(f.Edit->SelStart(), 18);
    QTest::keyClick(f.Edit, Qt::Key_F3);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("\"find\"が見つかりません"));
    EXPECT_EQ(f.Edit->SelStart(), 18);
}

TEST_F(SearchMenuTest, ReplaceAllFromTheDialogIsOneUndoStep)
{
    TMainForm& f = create();
    showActive();
    f.Edit->Document().setText("a-a-a");
    f.Replace1->trigger();
    f.ReplaceDialog->findEdit()->setText(QStringLiteral("a"));
    f.ReplaceDialog->replaceEdit()->setText(QStringLiteral("bb"));
    f.ReplaceDialog->replaceAllButton()->click();
    EXPECT_EQ(f.Edit->Document().text(), "bb-bb-bb");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("3回の置換を行いました。"));
    EXPECT_TRUE(f.updatesEnabled());
    EXPECT_TRUE(f.Edit->Modified());
    f.Edit->Undo();
    EXPECT_EQ(f.Edit->Document().text(), "a-a-a");
}

} // namespace
} // namespace pomira
