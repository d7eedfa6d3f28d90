// The find and replace dialogs driven as a user would: typing, boxes, buttons, Enter and Esc, opening and closing.
#include "SearchFixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pomira {
namespace {

// The code page of the dialogs that are not about the byte limit.
const CodePage& utf8()
{
    // Built at the first call and kept until the program ends, so it outlives the dialogs made
    // with it.
    static const CodePage codePage(CodePage::Kind::Utf8);
    return codePage;
}

// Collects the captions by searching children at any depth, so the radio buttons inside the
// direction group are found as well. QAbstractButton covers push buttons, check boxes and radio
// buttons; a group box is neither label nor button, so its title is compared separately.
QStringList texts(const QWidget& dialog)
{
    QStringList list;
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        list << l->text();
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        list << b->text();
    return list;
}

TEST(FindDialog, ShowsTheLabelsJapaneseUsersKnow)
{
    QWidget owner;
    FindDialog find(utf8(), &owner);
    ReplaceDialog replace(utf8(), &owner);
    EXPECT_EQ(find.windowTitle(), QStringLiteral("検索"));
    EXPECT_EQ(replace.windowTitle(), QStringLiteral("置換"));
    // The "&" marks are part of the compared text, so a changed access key fails the test as well.
    const QStringList common = {QStringLiteral("検索する文字列(&N):"), QStringLiteral("次を検索(&F)"),
                                QStringLiteral("キャンセル"), QStringLiteral("単語単位で探す(&W)"),
                                QStringLiteral("大文字と小文字を区別する(&C)")};
    for (const QString& t : common) {
        EXPECT_TRUE(texts(find).contains(t)) << t.toStdString();
        EXPECT_TRUE(texts(replace).contains(t)) << t.toStdString();
    }
    for (const QString& t : {QStringLiteral("置換後の文字列(&P):"), QStringLiteral("置換して次に(&R)"),
                             QStringLiteral("すべて置換(&A)"), QStringLiteral("上へ(&U)"), QStringLiteral("下へ(&D)")}) {
        EXPECT_FALSE(texts(find).contains(t)) << t.toStdString();
        EXPECT_TRUE(texts(replace).contains(t)) << t.toStdString();
    }
    // The find dialog has no direction group at all, whereas the replace dialog shows one that is
    // disabled.
    EXPECT_EQ(find.directionGroup(), nullptr);
    ASSERT_NE(replace.directionGroup(), nullptr);
    EXPECT_EQ(replace.directionGroup()->title(), QStringLiteral("方向"));
    EXPECT_FALSE(replace.directionGroup()->isEnabled());
    // findChildren returns the buttons in child order, so the index used below depends on the
    // order in which they were added to the group.
    const auto radios = replace.directionGroup()->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_TRUE(radios[1]->isChecked());
    EXPECT_FALSE(find.isModal());
    EXPECT_FALSE(replace.isModal());
}

TEST(FindDialog, ButtonsNeedAFindText)
{
    QWidget owner;
    ReplaceDialog dialog(utf8(), &owner);
    // One counter serves both callbacks, so an event of either kind breaks the zero expected
    // below.
    int events = 0;
    dialog.onFind = [&](FindDialog*) { ++events; };
    dialog.onReplace = [&](ReplaceDialog*) { ++events; };
    dialog.execute();
    const std::vector<QPushButton*> buttons = {dialog.findNextButton(), dialog.replaceButton(), dialog.replaceAllButton()};
    auto enabled = [&] {
        int n = 0;
        for (QPushButton* b : buttons)
            n += b->isEnabled() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(enabled(), 0);
    dialog.replaceEdit()->setText("x"); // the replacement alone is not enough
    EXPECT_EQ(enabled(), 0);
    // click() on a disabled button does nothing, and Return in the find box must not get round the
    // disabled Find Next either.
    for (QPushButton* b : buttons)
        b->click();
    QTest::keyClick(dialog.findEdit(), Qt::Key_Return);
    EXPECT_EQ(events, 0);

    // Real key events check that the buttons follow each edit at once: one letter enables all
    // three, and deleting it disables them again. Cancel does not depend on the text.
    QTest::keyClicks(dialog.findEdit(), "a");
    EXPECT_EQ(enabled(), 3);
    QTest::keyClick(dialog.findEdit(), Qt::Key_Backspace);
    EXPECT_EQ(enabled(), 0);
    EXPECT_TRUE(dialog.cancelButton()->isEnabled());
}

TEST(FindDialog, OptionsAreRebuiltForEveryEvent)
{
    using enum FindOption;
    QWidget owner;
    FindDialog find(utf8(), &owner);
    ReplaceDialog replace(utf8(), &owner);
    // Before any event there is no action flag such as FindNext, only the direction and the flag
    // telling how the dialog treats it.
    EXPECT_EQ(find.options(), (FindOptions{Down, HideDirection}));
    EXPECT_EQ(replace.options(), (FindOptions{Down, DisableDirection}));

    // The options are read inside the callbacks, which proves that they are up to date before the
    // callback runs. All callbacks share one vector, so its order is the order of the clicks.
    std::vector<FindOptions> seen;
    find.onFind = [&](FindDialog* d) { seen.push_back(d->options()); };
    replace.onFind = [&](FindDialog* d) { seen.push_back(d->options()); };
    replace.onReplace = [&](ReplaceDialog* d) { seen.push_back(d->options()); };
    find.execute();
    replace.execute();
    find.findEdit()->setText("a");
    replace.findEdit()->setText("a");

    struct Step {
        // A base class pointer lets both dialogs share one table, since ReplaceDialog is a
        // FindDialog.
        FindDialog* dialog;
        QPushButton* button;
        bool matchCase, wholeWord;
        FindOptions expected;
    };
    // Neighbouring steps differ so that a flag left over from the last event would show: both
    // boxes are ticked in the first step and cleared in the second, and ReplaceAll is followed by
    // a plain Replace, which must drop ReplaceAll.
    const std::vector<Step> steps = {
        {&find, find.findNextButton(), true, true, {FindNext, MatchCase, WholeWord, Down, HideDirection}},
        {&find, find.findNextButton(), false, false, {FindNext, Down, HideDirection}},
        {&replace, replace.replaceButton(), true, false, {Replace, MatchCase, Down, DisableDirection}},
        {&replace, replace.findNextButton(), false, true, {FindNext, WholeWord, Down, DisableDirection}},
        {&replace, replace.replaceAllButton(), false, false, {ReplaceAll, Down, DisableDirection}},
        {&replace, replace.replaceButton(), false, false, {Replace, Down, DisableDirection}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].dialog->matchCaseBox()->setChecked(steps[i].matchCase);
        steps[i].dialog->wholeWordBox()->setChecked(steps[i].wholeWord);
        steps[i].button->click();
        // Each click must report exactly once; stopping here also protects the index into `seen`.
        ASSERT_EQ(seen.size(), i + 1);
        EXPECT_EQ(seen[i], steps[i].expected);
        // The options stay readable after the callback has returned, until the next event rebuilds
        // them.
        EXPECT_EQ(steps[i].dialog->options(), steps[i].expected);
    }
    // Each dialog keeps its own boxes.
    EXPECT_TRUE(replace.options().contains(Replace));
    EXPECT_FALSE(find.options().contains(Replace));
}

TEST(FindDialog, TextsAreThoseOfTheLastReport)
{
    QWidget owner;
    ReplaceDialog dialog(utf8(), &owner);
    dialog.execute();
    dialog.findEdit()->setText("first");
    dialog.replaceEdit()->setText("one");
    // Typing alone changes neither text. They are snapshots taken when the dialog reports, so a
    // search command works with what was last confirmed and not with a half-typed word.
    EXPECT_EQ(dialog.findText(), "");
    EXPECT_EQ(dialog.replaceText(), "");
    // Find Next takes over the replacement text too, although it does not replace anything.
    dialog.findNextButton()->click();
    EXPECT_EQ(dialog.findText(), "first");
    EXPECT_EQ(dialog.replaceText(), "one");
    dialog.findEdit()->setText("second");
    EXPECT_EQ(dialog.findText(), "first");
    dialog.closeDialog(); // closing keeps what the user typed
    EXPECT_EQ(dialog.findText(), "second");
    // Closing rebuilds the options without an action flag, so the FindNext of the earlier click is
    // gone.
    EXPECT_FALSE(dialog.options().contains(FindOption::FindNext));
}

TEST(FindDialog, EnterPressesFindNextAndEscapeClosesWithoutAnEvent)
{
    QWidget owner;
    owner.show();
    ReplaceDialog dialog(utf8(), &owner);
    std::vector<FindOptions> seen;
    int replaces = 0;
    dialog.onFind = [&](FindDialog* d) { seen.push_back(d->options()); };
    dialog.onReplace = [&](ReplaceDialog*) { ++replaces; };
    dialog.execute();
    dialog.findEdit()->setText("a");
    // Return is the main key and Enter the one on the keypad. Both press Find Next, even from the
    // replacement box, so `replaces` must stay zero.
    QTest::keyClick(dialog.findEdit(), Qt::Key_Return);
    QTest::keyClick(dialog.replaceEdit(), Qt::Key_Enter);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].contains(FindOption::FindNext));
    EXPECT_EQ(replaces, 0);

    dialog.move(140, 90);
    // The position is read back rather than taken as (140, 90), so the test compares with where
    // the window really ended up.
    const QPoint at = dialog.pos();
    // Escape hides the dialog and records its position but calls neither callback.
    QTest::keyClick(dialog.findEdit(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(replaces, 0);
    EXPECT_EQ(dialog.lastClosedPosition(), at);
}

TEST(FindDialog, ExecuteReopensWhereClosedAndKeepsAnOpenDialogAsItIs)
{
    QWidget owner;
    owner.show();
    FindDialog dialog(utf8(), &owner);
    // There is no remembered position until the dialog has been closed once.
    EXPECT_EQ(dialog.lastClosedPosition(), std::nullopt);
    dialog.execute();
    EXPECT_TRUE(dialog.isVisible());
    dialog.move(210, 130);
    const QPoint first = dialog.pos();
    QTest::keyClicks(dialog.findEdit(), "kept");
    dialog.matchCaseBox()->setChecked(true);

    dialog.execute(); // already open
    EXPECT_EQ(dialog.pos(), first);
    EXPECT_EQ(dialog.findEdit()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(dialog.matchCaseBox()->isChecked());

    dialog.close(); // the close box
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.lastClosedPosition(), first);
    dialog.execute();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.pos(), first);
    EXPECT_EQ(dialog.findEdit()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(dialog.matchCaseBox()->isChecked());
    // Find Next was not pressed in this test, so the text and the Match case flag can only come
    // from closing the dialog, and reopening must not have reset them.
    EXPECT_EQ(dialog.findText(), "kept");
    EXPECT_TRUE(dialog.options().contains(FindOption::MatchCase));

    // A second place, left through Cancel this time, shows that the latest closing wins and that
    // Cancel records the position as the close box does.
    dialog.move(40, 50);
    const QPoint second = dialog.pos();
    dialog.cancelButton()->click();
    dialog.execute();
    EXPECT_EQ(dialog.pos(), second);
}

// The find and replacement boxes hold at most 255 bytes in the code page and never half a character.
struct LimitCase {
    const char* name;
    CodePage::Kind codePage;
    QString before;      // already in the box, cursor at `cursor`
    // Counted in UTF-16 units as QLineEdit does, not in bytes: behind 84 kana the cursor is at 84,
    // although they fill 252 bytes in UTF-8.
    int cursor;
    QString inserted;    // typed or pasted at the cursor
    QString expected;    // what the box then holds
    // May be below 255 when the next character would not fit whole.
    size_t bytes;        // its length in the code page
};

QString times(const QString& s, int n) { return s.repeated(n); }

TEST(FindDialog, BoxesHoldAtMost255BytesOfWholeCharacters)
{
    const QString a = QStringLiteral("a"), ka = QStringLiteral("か"), yoshi = QStringLiteral("𠮷");
    const auto Utf8 = CodePage::Kind::Utf8;
    const auto Cp932 = CodePage::Kind::Cp932;
    // か takes 3 bytes in UTF-8, so 85 of them fill 255; after one letter only 84 fit (1 + 252 =
    // 253), as another would need 256. Insertion stops at the first character that does not fit:
    // with 252 bytes used, the four-byte 𠮷 is refused and so is the "a" behind it, though that
    // alone would fit. In the middle case 250 + 2 + 2 = 254, and a third kana would need 256.
    const std::vector<LimitCase> cases = {
        {"ascii up to the limit", Utf8, "", 0, times(a, 300), times(a, 255), 255},
        {"utf-8 kana stop before the 256th byte", Utf8, "", 0, times(ka, 100), times(ka, 85), 255},
        {"utf-8 kana after one letter", Utf8, a, 1, times(ka, 100), a + times(ka, 84), 253},
        {"utf-8 four-byte character never halved", Utf8, times(ka, 84), 84, yoshi + a, times(ka, 84), 252},
        {"utf-8 four-byte character that fits", Utf8, times(ka, 83), 83, yoshi + a + a, times(ka, 83) + yoshi + a + a, 255},
        {"utf-8 full box refuses a kana", Utf8, times(a, 253), 253, ka, times(a, 253), 253},
        {"cp932 kana are two bytes", Cp932, "", 0, times(ka, 200), times(ka, 127), 254},
        {"cp932 one letter then kana fill exactly", Cp932, a, 1, times(ka, 200), a + times(ka, 127), 255},
        {"cp932 half-width katakana are one byte", Cp932, "", 0, times(QStringLiteral("ｶ"), 256), times(QStringLiteral("ｶ"), 255), 255},
        {"paste in the middle keeps what follows", Cp932, times(a, 250), 3, times(ka, 5), times(a, 3) + times(ka, 2) + times(a, 247), 254},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CodePage codePage(c.codePage);
        QWidget owner;
        ReplaceDialog dialog(codePage, &owner);
        dialog.execute();
        // The limit holds for each box on its own; both are filled in turn within the same dialog.
        for (QLineEdit* box : {dialog.findEdit(), dialog.replaceEdit()}) {
            box->setText(c.before);
            // setText leaves the cursor at the end, so it has to be moved afterwards.
            box->setCursorPosition(c.cursor);
            // insert() takes the same way as input at the cursor, unlike setText, which would
            // replace the content.
            box->insert(c.inserted);
            EXPECT_EQ(box->text(), c.expected);
            EXPECT_EQ(codePage.fromUnicode(box->text()).size(), c.bytes);
        }
        // The button makes the dialog report, which lets the test compare the encoded texts as
        // well as the boxes. The limited text must arrive in full, with no further cut.
        dialog.replaceButton()->click();
        EXPECT_EQ(dialog.findText(), codePage.fromUnicode(c.expected));
        EXPECT_EQ(dialog.replaceText(), codePage.fromUnicode(c.expected));
    }
}

TEST(FindDialog, TypingStopsAtTheLimit)
{
    const CodePage cp932(CodePage::Kind::Cp932);
    QWidget owner;
    FindDialog dialog(cp932, &owner);
    dialog.execute();
    // 127 kana are 254 bytes, which leaves one byte free. The two-byte 表 is refused, while the "x"
    // typed after it still fits, so a refusal does not block later keys.
    dialog.findEdit()->setText(QStringLiteral("あ").repeated(127));
    // false means move without selecting; selected text would be replaced by the next key.
    dialog.findEdit()->end(false);
    for (const QString& key : {QStringLiteral("表"), QStringLiteral("x")}) {
        // 表 has no key code of its own, so the event carries the character as its text, which is
        // what a line edit inserts.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(dialog.findEdit(), &press);
    }
    EXPECT_EQ(dialog.findEdit()->text(), QStringLiteral("あ").repeated(127) + "x");
    dialog.findNextButton()->click();
    EXPECT_EQ(dialog.findText().size(), 255u);
    // The text still starts with the bytes of あ, so nothing was pushed out at the front to make
    // room.
    EXPECT_EQ(dialog.findText().substr(0, 2), "\x82\xa0");
}

} // namespace
} // namespace pomira
