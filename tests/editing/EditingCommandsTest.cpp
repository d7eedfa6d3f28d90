// The editing commands and the enabling of both menus, driven through the fake clipboard and font dialog.
#include "editing/EditingCommands.h"

#include "editor/view/VerticalTextEdit.h"
#include "platform/text/LocaleService.h"
#include "platform/dialogs/FontDialog.h"
#include "platform/fakes/FakeClipboardService.h"
#include "platform/fakes/FakeFontDialogService.h"

#include <QAction>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace pomira {
namespace {

// Drives the editing commands on a real editor widget, with fakes in place of the clipboard and
// the font dialog and a clock the tests can set. A command acts on the editor at once, but menu
// items change only when updateItems is called for their menu, which then reads the undo state,
// the selection and the clipboard afresh. Two menus are kept so that tests can refresh them
// separately. Font choices pass through the conversions between the editor's font and the dialog's
// font.
struct Menu {
    explicit Menu(QObject* owner)
        : undo(new QAction(owner)), cut(new QAction(owner)), copy(new QAction(owner)), paste(new QAction(owner)),
          erase(new QAction(owner))
    {
    }
    EditingMenuItems items() const { return {undo, cut, copy, paste, erase}; }
    QAction* undo;
    QAction* cut;
    QAction* copy;
    QAction* paste;
    QAction* erase;
};

class EditingCommandsTest : public ::testing::Test {
protected:
    // The action must be made checkable first, since a QAction that is not checkable ignores
    // setChecked.
    EditingCommandsTest()
    {
        wordWrap->setCheckable(true);
        wordWrap->setChecked(true);
    }

    // The text goes in first, because the selection positions refer to it. Setting the text this
    // way leaves nothing to undo, which the enabling test relies on.
    void setText(const std::string& text, TextPos selStart = 0, TextPos selLength = 0)
    {
        edit->document().setText(text);
        edit->setSelectionStart(selStart);
        edit->setSelectionLength(selLength);
    }

    // The order of these members matters: they are built from top to bottom, and commands takes
    // references to most of those above it. The window owns the editor and the actions as their
    // parent, so the raw pointers are not deleted here.
    QWidget window;
    VerticalTextEdit* edit = new VerticalTextEdit(&window);
    QAction* wordWrap = new QAction(&window);
    FakeClipboardService clipboard;
    FakeFontDialogService fontService;
    FontDialog fontDialog{fontService};
    // The clock passed to commands reads this member at every call, so a test can move the time
    // between two insertions.
    QDateTime now{QDate(2003, 3, 5), QTime(9, 5, 7)};
    // Records each call of the lock callback with its argument; a null entry marks the release.
    std::vector<QWidget*> locks;
    EditingCommands commands{*edit,
                             *wordWrap,
                             window,
                             clipboard,
                             fontDialog,
                             LocaleService::formatsFor("ja_JP.UTF-8"),
                             [this] { return now; },
                             [this](QWidget* w) { locks.push_back(w); }};
    Menu editMenu{&window};
    Menu popupMenu{&window};
};

TEST_F(EditingCommandsTest, EnablingFollowsUndoSelectionAndClipboard)
{
    struct Case {
        const char* what;
        bool undoable;
        TextPos selLength;
        std::optional<std::string> clipboard;
        bool readable;
        bool paste;
    };
    // Paste needs a clipboard that can be read and text whose first byte is not NUL; a NUL further
    // on does no harm. The strings with a NUL are given their length, as the constructor would
    // otherwise stop at it.
    const Case cases[] = {
        {"text, nothing selected, nothing to undo", false, 0, "abc", true, true},
        {"selection and undo", true, 2, "abc", true, true},
        {"one byte of text", false, 1, "x", true, true},
        {"empty text", true, 0, "", true, false},
        {"text starting with NUL", false, 3, std::string("\0abc", 4), true, false},
        {"NUL after the first byte", false, 0, std::string("a\0", 2), true, true},
        {"only a picture or a file list", true, 0, std::nullopt, true, false},
        {"clipboard held open elsewhere", false, 1, "abc", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setText("xyz");
        if (c.undoable) {
            // One edit through the document gives undo something to take back. The selection start
            // then returns to 0, so that the length below counts from the beginning.
            edit->document().replace(0, 0, "a");
            edit->document().setSelStart(0);
        }
        edit->setSelectionLength(c.selLength);
        clipboard.contents = c.clipboard;
        clipboard.readable = c.readable;
        // Both menus start from the opposite state so that every item must be set.
        for (const Menu* menu : {&editMenu, &popupMenu})
            for (QAction* a : {menu->undo, menu->cut, menu->copy, menu->paste, menu->erase})
                a->setEnabled(true);
        commands.updateItems(editMenu.items());
        commands.updateItems(popupMenu.items());
        for (const Menu* menu : {&editMenu, &popupMenu}) {
            EXPECT_EQ(menu->undo->isEnabled(), c.undoable);
            EXPECT_EQ(menu->cut->isEnabled(), c.selLength > 0);
            EXPECT_EQ(menu->copy->isEnabled(), c.selLength > 0);
            EXPECT_EQ(menu->erase->isEnabled(), c.selLength > 0);
            EXPECT_EQ(menu->paste->isEnabled(), c.paste);
        }
    }
}

TEST_F(EditingCommandsTest, ClipboardTestReadsOnlyTheFirstBytes)
{
    // Notes how many bytes the command asks for and then answers as the fake does.
    struct Probe : FakeClipboardService {
        std::optional<std::string> text(std::size_t maxBytes) override
        {
            asked = maxBytes;
            return FakeClipboardService::text(maxBytes);
        }
        std::size_t asked = 0;
    } probe;
    probe.contents = std::string(100000, 'a');
    // The formats and both callbacks stay empty, as the clipboard test does not use them.
    EditingCommands c(*edit, *wordWrap, window, probe, fontDialog, {}, {}, {});
    EXPECT_TRUE(c.clipboardHasText());
    // Of 100000 bytes only nine are asked for, so opening a menu stays cheap with a huge
    // clipboard.
    EXPECT_EQ(probe.asked, 9u);
}

TEST_F(EditingCommandsTest, StatesChangeOnlyWhenAMenuIsRefreshed)
{
    setText("abc", 0, 3);
    commands.updateItems(editMenu.items());
    ASSERT_TRUE(editMenu.cut->isEnabled());
    commands.deleteSelection();
    // The selection is gone, but the item keeps its old state until its menu is refreshed.
    EXPECT_TRUE(editMenu.cut->isEnabled());
    commands.updateItems(editMenu.items());
    EXPECT_FALSE(editMenu.cut->isEnabled());
    // This menu was never refreshed, so it still has the enabled state a new QAction starts with.
    EXPECT_TRUE(popupMenu.cut->isEnabled());
}

TEST_F(EditingCommandsTest, PasteReplacesTheSelection)
{
    setText("12xyz34", 2, 3);
    clipboard.contents = "abc";
    commands.paste();
    EXPECT_EQ(edit->document().text(), "12abc34");
    // The caret ends up behind the pasted text: start 2 plus 3 bytes.
    EXPECT_EQ(edit->selectionStart(), 5);
    EXPECT_EQ(edit->selectionLength(), 0);
    EXPECT_TRUE(edit->isModified());
}

TEST_F(EditingCommandsTest, PasteStopsAtTheFirstNulAndKeepsLineBreaks)
{
    setText("[]", 1);
    // The length 7 takes in the NUL and what follows it. Four bytes are pasted at position 1,
    // since the line break counts as two, and the caret ends at 5.
    clipboard.contents = std::string("a\r\nb\0cd", 7);
    commands.paste();
    EXPECT_EQ(edit->document().text(), "[a\r\nb]");
    EXPECT_EQ(edit->selectionStart(), 5);
}

TEST_F(EditingCommandsTest, PasteWithoutTextDeletesTheSelection)
{
    for (bool readable : {true, false}) {
        setText("12xyz34", 2, 3);
        // Once there is no text at all, and once there is text that cannot be read. Both act like
        // pasting nothing over the selection.
        clipboard.contents = readable ? std::nullopt : std::optional<std::string>("abc");
        clipboard.readable = readable;
        commands.paste();
        EXPECT_EQ(edit->document().text(), "1234");
        EXPECT_TRUE(edit->isModified());
    }
}

TEST_F(EditingCommandsTest, DeleteSelectAllAndUndo)
{
    setText("abcdef", 1, 2);
    commands.deleteSelection();
    EXPECT_EQ(edit->document().text(), "adef");
    commands.selectAll();
    EXPECT_EQ(edit->selectionStart(), 0);
    EXPECT_EQ(edit->selectionLength(), 4);
    commands.updateItems(editMenu.items());
    EXPECT_TRUE(editMenu.undo->isEnabled());
    // Selecting all in between adds no undo step, so a single undo brings back the deleted text.
    commands.undo();
    EXPECT_EQ(edit->document().text(), "abcdef");
}

TEST_F(EditingCommandsTest, SelectAllOnAnEmptyDocumentSelectsNothing)
{
    setText("");
    commands.selectAll();
    // The selection has length 0, so the items that need one are turned off.
    commands.updateItems(editMenu.items());
    EXPECT_FALSE(editMenu.cut->isEnabled());
    EXPECT_FALSE(editMenu.copy->isEnabled());
    EXPECT_FALSE(editMenu.erase->isEnabled());
}

TEST_F(EditingCommandsTest, DateAndTimeReplaceTheSelection)
{
    setText("<sel>", 1, 3);
    commands.insertDateTime();
    EXPECT_EQ(edit->document().text(), "<2003/03/05 9:05:07>");
    // The inserted text has 18 bytes, 10 for the date, a space and 7 for the time, so the caret
    // stands at 1 + 18 = 19.
    EXPECT_EQ(edit->selectionStart(), 19);
    EXPECT_TRUE(edit->isModified());
    now = QDateTime(QDate(2003, 3, 5), QTime(0, 0, 0, 999));
    // Nothing is selected now, so the text is added at the caret, and at midnight it is the date
    // alone.
    commands.insertDateTime();
    EXPECT_EQ(edit->document().text(), "<2003/03/05 9:05:072003/03/05>");
}

TEST_F(EditingCommandsTest, WrapToggledTwiceRestoresTheStateAndKeepsTheModifiedFlag)
{
    for (bool modified : {false, true}) {
        setText("abc\r\ndef");
        edit->setModified(modified);
        commands.toggleWordWrap();
        EXPECT_FALSE(wordWrap->isChecked());
        EXPECT_FALSE(edit->wordWrap());
        commands.toggleWordWrap();
        EXPECT_TRUE(wordWrap->isChecked());
        EXPECT_TRUE(edit->wordWrap());
        // Rewrapping alters only the display, so an unchanged document must not start asking to be
        // saved.
        EXPECT_EQ(edit->isModified(), modified);
        EXPECT_EQ(edit->document().text(), "abc\r\ndef");
        // The viewport has to accept repaints again after the toggle.
        EXPECT_TRUE(edit->viewport()->updatesEnabled());
    }
}

TEST_F(EditingCommandsTest, WrapToggleEmptiesTheUndoHistory)
{
    setText("abc");
    edit->document().replace(0, 0, "x");
    ASSERT_TRUE(edit->canUndo());
    commands.toggleWordWrap();
    // A toggle costs the undo history even though the text stays the same.
    EXPECT_FALSE(edit->canUndo());
}

// A font unlike the dialog's starting one in name, height, color and style, so a field that is not
// passed on shows up.
EditorFont someFont()
{
    EditorFont font;
    font.name = QStringLiteral("IPAGothic");
    font.height = -21;
    font.color = 0x0000FF;
    font.bold = true;
    font.underline = true;
    return font;
}

TEST_F(EditingCommandsTest, FontDialogOpensOnTheEditorsFontAndOkAppliesTheChoice)
{
    // Before the first use the dialog holds its own starting font; chooseFont has to replace it
    // with the editor's.
    EXPECT_EQ(fontDialog.font, (DialogFont{QStringLiteral("System"), 128, -12, DialogFont::WindowTextColor}));
    edit->setEditorFont(someFont());
    DialogFont picked = EditingCommands::toDialogFont(someFont());
    picked.name = QStringLiteral("IPAexMincho");
    picked.italic = true;
    picked.strikeOut = true;
    picked.charset = 1;
    fontService.answers.push_back({picked, true});
    commands.chooseFont();
    ASSERT_EQ(fontService.opened.size(), 1u);
    EXPECT_EQ(fontService.opened[0], EditingCommands::toDialogFont(someFont()));
    EXPECT_EQ(edit->editorFont(), EditingCommands::toEditorFont(picked));
    // The window is locked before the font is applied and released afterwards with null.
    EXPECT_EQ(locks, (std::vector<QWidget*>{&window, nullptr}));
    EXPECT_EQ(fontService.lastOptions.pixelsPerInch, 96);
}

TEST_F(EditingCommandsTest, FontDialogCancelChangesNothing)
{
    edit->setEditorFont(someFont());
    DialogFont picked = EditingCommands::toDialogFont(someFont());
    picked.name = QStringLiteral("IPAexMincho");
    fontService.answers.push_back({picked, false});
    commands.chooseFont();
    EXPECT_EQ(edit->editorFont(), someFont());
    // Nothing is applied after Cancel, so the window is never locked.
    EXPECT_TRUE(locks.empty());
    // The next opening shows the editor's font again, not what was picked before Cancel.
    fontService.answers.push_back({std::nullopt, false});
    commands.chooseFont();
    ASSERT_EQ(fontService.opened.size(), 2u);
    EXPECT_EQ(fontService.opened[1].name, QStringLiteral("IPAGothic"));
}

TEST_F(EditingCommandsTest, FontConversionKeepsEveryAttribute)
{
    EditorFont font = someFont();
    // Charset 0 has to survive as a value of its own and not be taken for a missing one.
    font.charset = 0;
    font.italic = true;
    font.strikeOut = true;
    // The top bit is set, so a conversion that cut the color down to its lower bytes would fail
    // here.
    font.color = static_cast<ColorRef>(0x80000005u);
    EXPECT_EQ(EditingCommands::toEditorFont(EditingCommands::toDialogFont(font)), font);
    // Both font types have their own constant for the window text color, and they must agree
    // because the conversion hands the number over as it is.
    EXPECT_EQ(DialogFont::WindowTextColor, kWindowTextColor);
}

} // namespace
} // namespace pomira
