// Find Next, Replace and Replace All driven through the dialogs, checked against the editor's bytes and the boxes shown.
#include "SearchFixture.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace pomira {
namespace {

using test::SearchWindow;

// Offset and length are bytes in the document's code page, not characters; a length of zero is a
// bare caret. The defaulted comparison is what EXPECT_EQ uses.
struct Selection {
    TextPos start;
    TextPos length;
    bool operator==(const Selection&) const = default;
};

Selection selectionOf(const VerticalTextEdit& edit) { return {edit.selectionStart(), edit.selectionLength()}; }

// Activation arrives through the event loop.
bool activates(QWidget* window)
{
    // Runs the event loop for up to a second and returns false if the window has not become active
    // by then.
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 1000);
}

// One Find Next after another from the given selection: each step either selects the given
// occurrence or shows the not-found box (nullopt) and leaves the selection alone.
struct FindCase {
    const char* name;
    std::string text;
    // The search starts at the end of this selection, not at its start.
    Selection from;
    QString findText;
    bool matchCase;
    bool wholeWord;
    // One click for each entry; the later ones start from what the earlier ones selected.
    std::vector<std::optional<Selection>> steps;
};

TEST(FindNext, StepsForwardAndStopsAtTheEnd)
{
    // Each search runs from the end of the selection to the end of the text and does not wrap. In
    // "aaaa" the hit {0, 2} makes the next search start at 2, so the overlapping occurrence at 1
    // is passed over. A selection {0, 4} on "abcabc" starts at 4 and misses the occurrence at 3.
    // In the kana row every character is 3 bytes, which puts い at 3 and 9.
    const std::vector<FindCase> cases = {
        {"aaaa from the start steps by two", "aaaa", {0, 0}, "aa", false, false, {Selection{0, 2}, Selection{2, 2}, std::nullopt}},
        {"caret inside the only occurrence", "xabcx", {2, 0}, "abc", false, false, {std::nullopt}},
        {"only occurrence above the caret", "abc\r\nxyz", {5, 0}, "abc", false, false, {std::nullopt}},
        {"selected occurrence is skipped", "abc abc", {0, 3}, "abc", false, false, {Selection{4, 3}, std::nullopt}},
        {"a selection ending inside the next one", "abcabc", {0, 4}, "abc", false, false, {std::nullopt}},
        {"match case off takes other case", "xABC", {0, 0}, "abc", false, false, {Selection{1, 3}}},
        {"match case on skips other case", "ABC abc", {0, 0}, "abc", true, false, {Selection{4, 3}, std::nullopt}},
        {"empty document", "", {0, 0}, "a", false, false, {std::nullopt}},
        {"multi-byte text", "あいあい", {0, 0}, "い", false, false, {Selection{3, 3}, Selection{9, 3}, std::nullopt}},
        {"whole word skips parts of words", "concat cat cats cat", {0, 0}, "cat", false, true, {Selection{7, 3}, Selection{16, 3}, std::nullopt}},
        {"whole word off finds parts of words", "concat cat", {0, 0}, "cat", false, false, {Selection{3, 3}, Selection{7, 3}}},
        {"occurrence across a line break", "ab\r\ncd", {0, 0}, "b\r\nc", false, false, {Selection{1, 4}}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case starts with no boxes shown, so `boxes` can count from zero.
        SearchWindow w;
        w.setText(c.text, c.from.start, c.from.length);
        SearchWindow::fill(*w.findDialog, c.findText, c.matchCase, c.wholeWord);
        // Carried from step to step: a hit moves it, while a miss leaves it, which is how an
        // untouched selection is checked.
        Selection expected = c.from;
        size_t boxes = 0;
        for (const auto& step : c.steps) {
            w.findDialog->findNextButton()->click();
            if (step) {
                expected = *step;
            } else {
                ++boxes;
                // Checked before back() is used, which needs at least one entry.
                ASSERT_EQ(w.messages.shown.size(), boxes);
                EXPECT_EQ(w.messages.shown.back().text, QStringLiteral("\"%1\"が見つかりません").arg(c.findText));
                EXPECT_EQ(w.messages.shown.back().caption, QStringLiteral("無題 - ﾎﾟﾐﾗ"));
            }
            EXPECT_EQ(selectionOf(*w.edit), expected);
            // Also catches a box shown after a hit.
            EXPECT_EQ(w.messages.shown.size(), boxes);
        }
        // Searching must not change the text.
        EXPECT_EQ(w.text(), c.text);
    }
}

TEST(FindNext, HitGivesTheEditorTheFocusAndTheDialogStaysOpen)
{
    SearchWindow w;
    w.window->show();
    w.setText("one two");
    SearchWindow::fill(*w.replaceDialog, "two");
    // The starting point is asserted first: the dialog is active with its find box focused, so the
    // checks after the click prove that the focus really moved.
    ASSERT_TRUE(activates(w.replaceDialog));
    ASSERT_TRUE(w.replaceDialog->findEdit()->hasFocus());

    w.replaceDialog->findNextButton()->click();
    EXPECT_EQ(selectionOf(*w.edit), (Selection{4, 3}));
    EXPECT_TRUE(activates(w.window.get()));
    EXPECT_TRUE(w.edit->hasFocus());
    // The dialog only loses the activation; it stays open for the next search.
    EXPECT_TRUE(w.replaceDialog->isVisible());
}

TEST(FindNext, AfterTheBoxTheDialogIsActiveAgainWithItsFocus)
{
    SearchWindow w;
    w.window->show();
    w.setText("one");
    // As a real box does, the closing box leaves its owner, the main window, active.
    w.messages.onShow = [&](const MessageBoxRequest&) {
        w.window->activateWindow();
        // Waiting inside the hook lets the activation arrive before the command goes on. Otherwise
        // it could come later and hide whether the dialog was activated again.
        EXPECT_TRUE(activates(w.window.get()));
    };
    // The casts give both dialogs the one element type that the braced list needs.
    for (FindDialog* dialog : {static_cast<FindDialog*>(w.findDialog), static_cast<FindDialog*>(w.replaceDialog)}) {
        // The whole list is compared below, so the box of the first dialog has to go.
        w.messages.shown.clear();
        SearchWindow::fill(*dialog, "two");
        ASSERT_TRUE(activates(dialog));
        dialog->findNextButton()->click();
        EXPECT_EQ(w.shownTexts(), std::vector<QString>{QStringLiteral("\"two\"が見つかりません")});
        EXPECT_TRUE(activates(dialog));
        EXPECT_TRUE(dialog->findEdit()->hasFocus());
    }
    // Replace All ends with a box even when nothing was found, and its dialog must become active
    // again as well.
    w.replaceDialog->replaceAllButton()->click();
    EXPECT_EQ(w.shownTexts().back(), QStringLiteral("0回の置換を行いました。"));
    EXPECT_TRUE(activates(w.replaceDialog));
}

TEST(FindNext, MenuUsesOnlyTheFindDialogsTextAndBoxes)
{
    SearchWindow w;
    w.setText("ABC abc");
    // Only the replace dialog has been used: F3 searches for the find dialog's empty text.
    w.fillReplace("abc", "");
    w.replaceDialog->findNextButton()->click();
    EXPECT_EQ(selectionOf(*w.edit), (Selection{0, 3}));
    // The text the replace dialog just searched for must not leak into the menu command, which
    // reports a miss for "" and keeps the selection.
    w.commands->findNext();
    EXPECT_EQ(w.shownTexts(), std::vector<QString>{QStringLiteral("\"\"が見つかりません")});
    EXPECT_EQ(selectionOf(*w.edit), (Selection{0, 3}));

    // The find dialog closed with Match case ticked still governs F3; the replace dialog's box
    // governs only its own searches.
    SearchWindow::fill(*w.findDialog, "abc", true);
    // Closing is enough to make the dialog's text and boxes count; Find Next has not been pressed
    // in it.
    w.findDialog->closeDialog();
    w.replaceDialog->matchCaseBox()->setChecked(false);
    // Setting the start also drops the length, so the next search runs from 0 and not from the end
    // of the old selection.
    w.edit->setSelectionStart(0);
    w.commands->findNext();
    // With Match case, ABC is skipped. The next search, from the replace dialog without it, stops
    // at ABC from the same caret.
    EXPECT_EQ(selectionOf(*w.edit), (Selection{4, 3}));
    w.edit->setSelectionStart(0);
    w.replaceDialog->findNextButton()->click();
    EXPECT_EQ(selectionOf(*w.edit), (Selection{0, 3}));

    // And the reverse: Match case in the replace dialog, not in the find dialog.
    w.findDialog->execute();
    w.findDialog->matchCaseBox()->setChecked(false);
    // The click makes the dialog report its cleared box, and the menu command then uses that.
    w.findDialog->findNextButton()->click(); // from the end of ABC: finds abc
    w.edit->setSelectionStart(0);
    w.commands->findNext();
    EXPECT_EQ(selectionOf(*w.edit), (Selection{0, 3}));
    // Ticked only here, the box affects the replace dialog's own search and leaves the options of
    // the find dialog alone.
    w.replaceDialog->matchCaseBox()->setChecked(true);
    w.edit->setSelectionStart(0);
    w.replaceDialog->findNextButton()->click();
    EXPECT_EQ(selectionOf(*w.edit), (Selection{4, 3}));
}

// Replace acts only on a selection that is byte for byte the find text.
struct ReplaceCase {
    const char* name;
    std::string text;
    Selection selection;
    QString findText;
    QString replacement;
    // Governs searching only; Replace compares bytes whatever its value.
    bool matchCase;
    std::string expectedText;
    // After a replacement this is a caret behind the new text; otherwise it is the old selection.
    Selection expectedSelection;
};

TEST(Replace, OnlyWhenTheSelectionIsTheFindText)
{
    // In "xabcx" the selection {1, 3} becomes "Z" and the caret lands at 1 + 1 = 2. "ABC" is left
    // alone although Match case is off, because its bytes differ from "abc". In the kana row two
    // characters of 3 bytes each go in at 3, so the caret ends at 9.
    const std::vector<ReplaceCase> cases = {
        {"hand-made selection", "xabcx", {1, 3}, "abc", "Z", false, "xZx", {2, 0}},
        {"other letter case, match case off", "xABCx", {1, 3}, "abc", "Z", false, "xABCx", {1, 3}},
        {"shorter selection", "xabcx", {1, 2}, "abc", "Z", false, "xabcx", {1, 2}},
        {"longer selection", "xabcx", {0, 4}, "abc", "Z", false, "xabcx", {0, 4}},
        {"nothing selected", "abc", {0, 0}, "abc", "Z", false, "abc", {0, 0}},
        {"empty replacement deletes", "xabcx", {1, 3}, "abc", "", false, "xx", {1, 0}},
        {"multi-byte", "あいう", {3, 3}, "い", "ゐゑ", true, "あゐゑう", {9, 0}},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        SearchWindow w;
        w.setText(c.text, c.selection.start, c.selection.length);
        w.fillReplace(c.findText, c.replacement, c.matchCase);
        // No Find Next came first: a selection made by hand is as good as a found one.
        w.replaceDialog->replaceButton()->click();
        EXPECT_EQ(w.text(), c.expectedText);
        EXPECT_EQ(selectionOf(*w.edit), c.expectedSelection);
        // A selection that does not match is passed over silently, without a not-found box.
        EXPECT_TRUE(w.messages.shown.empty());
        // The document counts as modified only when something was replaced.
        EXPECT_EQ(w.edit->isModified(), c.text != c.expectedText);
    }
}

TEST(Replace, AfterFindNextWithOtherCaseDoesNothing)
{
    SearchWindow w;
    w.setText("ABC");
    w.fillReplace("abc", "x");
    // The search accepts ABC because Match case is off, yet the Replace below refuses it, so a
    // found occurrence is not always a replaceable one.
    w.replaceDialog->findNextButton()->click();
    ASSERT_EQ(selectionOf(*w.edit), (Selection{0, 3}));
    w.replaceDialog->replaceButton()->click();
    EXPECT_EQ(w.text(), "ABC");
    EXPECT_EQ(selectionOf(*w.edit), (Selection{0, 3}));
    EXPECT_TRUE(w.messages.shown.empty());
}

TEST(Replace, FindNextThenReplaceStepsThroughTheText)
{
    SearchWindow w;
    w.setText("a-a-a");
    w.fillReplace("a", "bb", true);
    // "a-a-a" becomes "bb-a-a" with the caret at 2. The next hit is at 3 and gives "bb-bb-a" with
    // the caret at 5. Replace does not search on by itself, so each round needs both clicks.
    for (int i = 0; i < 2; ++i) {
        w.replaceDialog->findNextButton()->click();
        w.replaceDialog->replaceButton()->click();
    }
    EXPECT_EQ(w.text(), "bb-bb-a");
    EXPECT_EQ(selectionOf(*w.edit), (Selection{5, 0}));
    EXPECT_TRUE(w.messages.shown.empty());
}

struct ReplaceAllCase {
    const char* name;
    std::string text;
    Selection selection;
    QString findText;
    QString replacement;
    bool matchCase;
    bool wholeWord;
    std::string expectedText;
    int count;
    // A caret behind the last replacement, or the untouched selection when the count is zero.
    Selection expectedSelection;
};

TEST(ReplaceAll, ReplacesEveryLaterOccurrenceAndReportsTheCount)
{
    // Replacing starts at the end of the selection and goes on behind each inserted text. That is
    // why "aaa" with "a" to "aa" stops after 3 replacements with the caret at 6 instead of finding
    // its own output. In "aaaaa" the pairs at 0 and 2 are taken and the last "a" remains, giving
    // "bba". A selected "a" at the start is already behind the starting point and stays.
    const std::vector<ReplaceAllCase> cases = {
        {"replacement holding the find text", "aaa", {0, 0}, "a", "aa", true, false, "aaaaaa", 3, {6, 0}},
        {"selected occurrence stays", "a a a", {0, 1}, "a", "b", true, false, "a b b", 2, {5, 0}},
        {"occurrence before the caret stays", "aXa", {2, 0}, "a", "b", true, false, "aXb", 1, {3, 0}},
        {"empty replacement deletes", "xaxax", {0, 0}, "a", "", true, false, "xxx", 2, {2, 0}},
        {"empty document", "", {0, 0}, "a", "b", true, false, "", 0, {0, 0}},
        {"no occurrence keeps the selection", "xyz", {1, 1}, "a", "b", true, false, "xyz", 0, {1, 1}},
        {"match case off", "Ab aB ab", {0, 0}, "ab", "-", false, false, "- - -", 3, {5, 0}},
        {"match case on", "Ab aB ab", {0, 0}, "ab", "-", true, false, "Ab aB -", 1, {7, 0}},
        {"whole word", "cat concat cats Cat", {0, 0}, "cat", "dog", false, true, "dog concat cats dog", 2, {19, 0}},
        {"no overlap", "aaaaa", {0, 0}, "aa", "b", true, false, "bba", 2, {2, 0}},
        {"line breaks", "a\r\na\r\n", {0, 0}, "\r\n", "", true, false, "aa", 2, {2, 0}},
    };
    for (const ReplaceAllCase& c : cases) {
        SCOPED_TRACE(c.name);
        SearchWindow w;
        w.setText(c.text, c.selection.start, c.selection.length);
        QString find = c.findText;
        w.fillReplace(find, c.replacement, c.matchCase);
        // Set after the fill but before the click, since the dialog reads its boxes when it
        // reports.
        w.replaceDialog->wholeWordBox()->setChecked(c.wholeWord);
        if (find.contains(u'\r')) // a line edit cannot hold line breaks: call the command itself
            w.commands->replaceAll(toCodePage(find), toCodePage(c.replacement));
        else
            w.replaceDialog->replaceAllButton()->click();
        EXPECT_EQ(w.text(), c.expectedText);
        EXPECT_EQ(selectionOf(*w.edit), c.expectedSelection);
        // The box appears for a count of zero too, in place of a not-found message.
        EXPECT_EQ(w.shownTexts(), std::vector<QString>{QStringLiteral("%1回の置換を行いました。").arg(c.count)});
        // A run without replacements must not leave an empty undo step behind.
        EXPECT_EQ(w.edit->canUndo(), c.count > 0);
    }
}

TEST(ReplaceAll, EmptyFindTextNeverLoops)
{
    SearchWindow w;
    w.setText("abc", 1, 0);
    // An empty text would match at every position without moving forward, so the command has to
    // return 0 before it searches. The result box is still shown.
    EXPECT_EQ(w.commands->replaceAll("", "x"), 0);
    EXPECT_EQ(w.commands->replaceAll("", ""), 0);
    EXPECT_EQ(w.text(), "abc");
    EXPECT_EQ(w.shownTexts(), (std::vector<QString>{QStringLiteral("0回の置換を行いました。"),
                                                    QStringLiteral("0回の置換を行いました。")}));
    // The early way out must not leave drawing switched off.
    EXPECT_TRUE(w.window->updatesEnabled());
}

// Watches the document while Replace All runs.
class ChangeWatcher : public TextDocument::Listener {
public:
    // Called for each change of the document, so it samples the window's state at the very moment
    // the text changes.
    void textChanged(const TextChange&) override
    {
        ++changes;
        if (window->updatesEnabled())
            ++unlockedChanges;
    }
    // Must be set before the first change arrives, as textChanged uses it without a check.
    QWidget* window = nullptr;
    int changes = 0;
    // Changes that arrived while the window could still repaint; zero means the lock covered them.
    int unlockedChanges = 0;
};

TEST(ReplaceAll, DrawingStaysSuspendedUntilTheEnd)
{
    SearchWindow w;
    w.window->show();
    w.setText("a.a.a.a");
    ChangeWatcher watcher;
    watcher.window = w.window.get();
    // The document keeps a pointer to the watcher, so it is removed again below before the watcher
    // goes out of scope.
    w.edit->document().addListener(&watcher);
    // Starts as true so that the test also fails if no box is shown at all.
    bool lockedDuringBox = true;
    // The count box must come after drawing is released, or the window behind it could not repaint
    // while it is open.
    w.messages.onShow = [&](const MessageBoxRequest&) { lockedDuringBox = !w.window->updatesEnabled(); };
    w.fillReplace("a", "bc");
    w.replaceDialog->replaceAllButton()->click();
    w.edit->document().removeListener(&watcher);
    EXPECT_EQ(watcher.changes, 1); // the four replacements come as one change
    EXPECT_EQ(watcher.unlockedChanges, 0);
    EXPECT_FALSE(lockedDuringBox);
    EXPECT_TRUE(w.window->updatesEnabled());
    EXPECT_TRUE(w.edit->viewport()->updatesEnabled());
}

// Replace All hands the editor one change for many lines: what it then shows, wrapped or not,
// must be what it showed when it was told of one replacement after another.
TEST(ReplaceAll, TheViewAfterwardsIsAsAfterOneReplacementAfterAnother)
{
    // Eight lines with two cats each. The 0 to 3 letters between them vary the line widths, so
    // wrapping does not fall at the same place in each line.
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += toCodePage(QStringLiteral("猫と")) + std::string(static_cast<size_t>(i % 4), 'x') +
                toCodePage(QStringLiteral("猫")) + "\r\n";
    struct Case {
        QString find, replacement;
    };
    // The three cases make lines longer, join them all into one and make them shorter, which are
    // different demands on the layout.
    const std::vector<Case> cases = {{u"猫"_qs, u"子犬たち"_qs}, {u"\r\n"_qs, u"、"_qs}, {u"猫と"_qs, QString()}};
    for (const bool wrap : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "wrap " << wrap << " find " << c.find.toStdString());
            const std::string f = toCodePage(c.find);
            const std::string r = toCodePage(c.replacement);
            // Both windows get the same text and settings; `w` runs the command while `old` is
            // changed step by step.
            SearchWindow w, old;
            for (SearchWindow* s : {&w, &old}) {
                s->edit->setWordWrap(wrap);
                s->setText(text);
                s->edit->grab(); // lays out what is shown
                QApplication::processEvents();
            }
            // Kept to show that the picture changes at all; two windows that failed to repaint
            // could otherwise agree with each other.
            const QImage before = w.edit->grab().toImage();
            ASSERT_GT(w.commands->replaceAll(f, r), 0);
            TextDocument& doc = old.edit->document();
            // Brackets the single replacements as one update of the view; the matching endUpdate
            // has to come before the picture is taken.
            old.edit->beginUpdate();
            // findText returns a negative offset when nothing is left. The next search starts at
            // the caret, which setSelText leaves behind the inserted text, so a replacement is not
            // searched again. The third argument is the number of bytes remaining from there.
            for (TextPos at = 0; (at = doc.findText(f, at, doc.length() - at, {})) >= 0; at = doc.caret()) {
                doc.setSelStart(at);
                doc.setSelLength(static_cast<TextPos>(f.size()));
                doc.setSelText(r);
            }
            old.edit->endUpdate();
            // Gives the second editor the caret that Replace All leaves in the first; a different
            // caret or selection could show in the picture.
            old.edit->setSelectionStart(doc.caret());
            old.edit->setSelectionLength(0);
            // Stops here if the texts differ, since comparing pictures of different texts would
            // say nothing about the layout.
            ASSERT_EQ(w.text(), old.text());
            const QImage after = w.edit->grab().toImage();
            EXPECT_NE(after, before);
            EXPECT_EQ(after, old.edit->grab().toImage());
        }
    }
}

// The plain string version of Replace All: non-overlapping, resuming after each insertion.
std::pair<std::string, int> referenceReplaceAll(std::string text, size_t from, const std::string& f,
                                                const std::string& r, bool matchCase, size_t* caret)
{
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // hold. Folding is byte by byte, which suits the ASCII texts used here.
    auto fold = [&](char c) { return matchCase ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    int count = 0;
    // Bytes before `from` are copied through untouched.
    size_t pos = from;
    // Written as a sum because a difference of unsigned sizes would wrap when the find text is
    // longer than the rest. The size is read anew in each round, as replacements change it. The
    // find text must not be empty: with an empty replacement too, `pos` would not move and the
    // loop would not end.
    while (pos + f.size() <= text.size()) {
        bool same = true;
        for (size_t i = 0; i < f.size() && same; ++i)
            same = fold(text[pos + i]) == fold(f[i]);
        if (!same) {
            ++pos;
            continue;
        }
        // After this, `pos` jumps over the inserted bytes, so "a" to "aa" does not match its own
        // output. The caret is written only here and keeps the caller's value when nothing
        // matches.
        text.replace(pos, f.size(), r);
        pos += r.size();
        *caret = pos;
        ++count;
    }
    return {text, count};
}

TEST(ReplaceAll, SeededRandomAgainstAPlainStringAndUndoneInOneStep)
{
    // A fixed seed repeats the same rounds with a given standard library, so a failure can be
    // reproduced.
    std::mt19937 rng(20261220);
    // Few letters, in both cases, make hits frequent and let Match case change the result.
    const std::string alphabet = "abAB-";
    auto randomText = [&](size_t maxLength) {
        std::string s(std::uniform_int_distribution<size_t>(0, maxLength)(rng), ' ');
        for (char& c : s)
            c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        SearchWindow w;
        const std::string text = randomText(60);
        // At most three letters; an empty result is replaced below because the reference needs
        // something to find.
        std::string f = randomText(3);
        if (f.empty())
            f = "a";
        const std::string r = randomText(4);
        const bool matchCase = rng() % 2 == 0;
        const auto start = static_cast<TextPos>(std::uniform_int_distribution<size_t>(0, text.size())(rng));
        // Bounded by what is left behind `start`, so the selection stays inside the text; zero
        // gives a bare caret.
        const auto length = static_cast<TextPos>(std::uniform_int_distribution<size_t>(0, text.size() - start)(rng));
        SCOPED_TRACE(testing::Message() << "round " << round << " text " << text << " sel " << start << "+" << length
                                        << " find " << f << " repl " << r << " case " << matchCase);
        w.setText(text, start, length);
        w.fillReplace(QString::fromStdString(f), QString::fromStdString(r), matchCase);
        w.replaceDialog->replaceAllButton()->click();

        size_t caret = 0;
        // The reference starts at the end of the selection, as the command does, so a selected
        // occurrence stays in both results.
        const auto [expected, count] = referenceReplaceAll(text, start + length, f, r, matchCase, &caret);
        ASSERT_EQ(w.text(), expected);
        ASSERT_EQ(w.shownTexts(), std::vector<QString>{QStringLiteral("%1回の置換を行いました。").arg(count)});
        // `caret` holds a result only if something was replaced; otherwise the original selection
        // must still be there.
        if (count > 0)
            ASSERT_EQ(selectionOf(*w.edit), (Selection{static_cast<TextPos>(caret), 0}));
        else
            ASSERT_EQ(selectionOf(*w.edit), (Selection{start, length}));

        // One undo takes back all replacements together. That nothing more can be undone also
        // shows that loading the text leaves no undo step.
        w.edit->undo();
        ASSERT_EQ(w.text(), text);
        ASSERT_FALSE(w.edit->canUndo());
    }
}

TEST(ReplaceAll, UndoRestoresTheBytesAfterEarlierEdits)
{
    SearchWindow w;
    w.setText("x\r\nあいう\r\nいい");
    w.edit->setSelectionStart(0);
    // An earlier edit with its own undo step, which Replace All must neither swallow nor join.
    w.edit->replaceSelection("typed ");
    const std::string before = w.text();
    w.edit->setSelectionStart(0);
    // The replacement has 4 bytes against 3 for い, so later offsets shift with each one, and the
    // last two occurrences touch. Undo has to restore the original bytes despite both.
    w.fillReplace("い", "\xF0\x9F\x90\x88"); // a cat outside the BMP
    w.replaceDialog->replaceAllButton()->click();
    EXPECT_EQ(w.text(), "typed x\r\nあ\xF0\x9F\x90\x88う\r\n\xF0\x9F\x90\x88\xF0\x9F\x90\x88");
    w.edit->undo();
    EXPECT_EQ(w.text(), before);
    // The second undo removes only the typed text, so the two steps stayed apart.
    w.edit->undo();
    EXPECT_EQ(w.text(), "x\r\nあいう\r\nいい");
}

TEST(ShiftJis, SelectionsCoverExactlyTheBytesOfTheOccurrence)
{
    SearchWindow w(CodePage::Kind::Cp932);
    // The offsets are 表 at 0, the backslash at 2, ソ at 3 and the last backslash at 5. A search
    // byte by byte would also hit 1 and 4, the second halves of the kanji and the kana, so
    // matching must keep to whole characters.
    const std::string text = "\x95\x5c\\\x83\x5c\\"; // 表 \ ソ \ : both kanji end in the byte of "\"
    w.setText(text);
    SearchWindow::fill(*w.findDialog, "\\");
    ASSERT_EQ(w.findDialog->findText(), ""); // not reported yet
    w.findDialog->findNextButton()->click();
    ASSERT_EQ(w.findDialog->findText(), "\\");
    EXPECT_EQ(selectionOf(*w.edit), (Selection{2, 1}));
    w.findDialog->findNextButton()->click();
    EXPECT_EQ(selectionOf(*w.edit), (Selection{5, 1}));
    w.findDialog->findNextButton()->click();
    EXPECT_EQ(w.shownTexts(), std::vector<QString>{QStringLiteral("\"\\\"が見つかりません")});

    w.findDialog->findEdit()->setText(QStringLiteral("ソ"));
    // Back to the start, because the last hit left the selection at the end of the text.
    w.edit->setSelectionStart(0);
    w.findDialog->findNextButton()->click();
    // One character, but two bytes long, as selections count bytes.
    EXPECT_EQ(selectionOf(*w.edit), (Selection{3, 2}));
    EXPECT_EQ(w.edit->selectedText(), "\x83\x5c");

    w.edit->setSelectionStart(0);
    // The new text 表 itself ends in the byte being searched for. Only the two real backslashes may
    // be replaced, and the trailing bytes of 表 and ソ must stay.
    w.fillReplace("\\", "表");
    w.replaceDialog->replaceAllButton()->click();
    EXPECT_EQ(w.text(), "\x95\x5c\x95\x5c\x83\x5c\x95\x5c");
    EXPECT_EQ(w.shownTexts().back(), QStringLiteral("2回の置換を行いました。"));

    // Replace compares bytes: the selected 表 equals the find text 表.
    w.setText(text, 0, 2);
    w.fillReplace("表", "ソ");
    w.replaceDialog->replaceButton()->click();
    EXPECT_EQ(w.text(), "\x83\x5c\\\x83\x5c\\");
}

} // namespace
} // namespace pomira
