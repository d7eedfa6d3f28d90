// The Edit menu and the context menu through the main window: refreshes, shortcut keys, commands.
#include "platform/dialogs/FontDialog.h"
#include "platform/desktop/QtClipboard.h"
#include "tests/support/KeyCounter.h"
#include "tests/support/MainWindowFixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace pomira::test {
namespace {

// Drives a main window's Edit and context menus as a user would, by opening menus, triggering
// actions and pressing keys, then checks the text, the selection, the item states and the
// clipboard. The fixture's tests call create() first, because setText, press and openAndClose all
// work on the form it builds. Window and test share the process clipboard, so what one step leaves
// there is the input of the next. The PasteKeys test stands apart: it builds its own window on the
// fake clipboard service, whose contents it sets directly, NUL bytes included.
class EditMenuTest : public MainWindowTest {
protected:
    MainWindow& create()
    {
        MainWindowServices s = services();
        // These tests are about the Qt clipboard: the offscreen platform's, which this process owns.
        s.clipboard = &clipboard;
        // Reads the member at each call, so changing `now` after create() changes the window's
        // time too.
        s.clock = [this] { return now; };
        s.timeLocale = "ja_JP.UTF-8";
        // The services are moved into the window here, so every replacement has to be made before
        // this line.
        build(std::move(s));
        showActive();
        return *form;
    }

    // The text in the editor's code page, and byte positions in it.
    std::string bytes(const QString& text) const { return form->editor()->document().codePage().fromUnicode(text); }
    // Selections count bytes, not characters: a kana takes more than one, so positions behind
    // Japanese text must be computed with this.
    TextPos length(const QString& text) const { return static_cast<TextPos>(bytes(text).size()); }
    void setText(const QString& text, TextPos start = 0, TextPos selLength = 0)
    {
        form->editor()->document().setText(bytes(text));
        // The start goes first, because the length is counted from it; with the default length of
        // 0 this leaves only a caret.
        form->editor()->setSelectionStart(start);
        form->editor()->setSelectionLength(selLength);
    }
    void openAndClose(QMenu* menu)
    {
        // popup() emits aboutToShow and returns at once, where exec() would wait for the user. The
        // signal is all the tests need, so the menu is hidden again right away.
        menu->popup(form->mapToGlobal(QPoint(10, 10)));
        menu->hide();
    }
    static std::vector<bool> states(std::initializer_list<QAction*> items)
    {
        std::vector<bool> out;
        for (QAction* a : items)
            out.push_back(a->isEnabled());
        return out;
    }
    // The key goes to the editor, but QTest offers it to the window's shortcuts first, as a real
    // key press would be.
    void press(Qt::Key key) { QTest::keyClick(form->editor(), key, Qt::ControlModifier); }

    FakeFontDialogService& fontDialogs = fakes.fontDialog;
    QtClipboard clipboard{CodePage::current()};
    // Hour, day and month are single digits, so the formatted text shows which of them get a
    // leading zero.
    QDateTime now{QDate(2003, 3, 5), QTime(9, 5, 7)};
};

TEST_F(EditMenuTest, EachMenuRefreshesItsOwnItemsWhenItOpens)
{
    MainWindow& f = create();
    // Both lists keep the order undo, cut, copy, paste, delete, so one vector of five flags
    // describes either menu.
    const auto editItems = {f.findChild<QAction*>("undoAction"), f.findChild<QAction*>("cutAction"), f.findChild<QAction*>("copyAction"), f.findChild<QAction*>("pasteAction"), f.findChild<QAction*>("deleteAction")};
    const auto popupItems = {f.findChild<QAction*>("contextUndoAction"), f.findChild<QAction*>("contextCutAction"), f.findChild<QAction*>("contextCopyAction"), f.findChild<QAction*>("contextPasteAction"), f.findChild<QAction*>("contextDeleteAction")};
    const std::vector<bool> all(5, true);
    const std::vector<bool> none(5, false);
    // As built, every item is enabled; the states are first worked out when a menu opens.
    EXPECT_EQ(states(editItems), all);
    EXPECT_EQ(states(popupItems), all);

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    // An image offers no text, so Paste must go grey. The fresh text with a bare caret turns off
    // the other four: nothing to undo, nothing selected.
    QGuiApplication::clipboard()->setImage(image);
    setText(QStringLiteral("abc"), 1);
    openAndClose(f.findChild<QMenu*>("editMenu"));
    EXPECT_EQ(states(editItems), none);
    // Opening the Edit menu leaves the context menu's items as they were, although the same
    // conditions hold for them.
    EXPECT_EQ(states(popupItems), all);
    openAndClose(f.contextMenu());
    EXPECT_EQ(states(popupItems), none);

    auto files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/メモ.txt"))});
    // The clipboard takes ownership of the mime data, so it is not deleted here. Qt's
    // QMimeData::text() falls back to the URLs of such a list, yet Paste must stay off.
    QGuiApplication::clipboard()->setMimeData(files);
    openAndClose(f.findChild<QMenu*>("editMenu"));
    EXPECT_FALSE(f.findChild<QAction*>("pasteAction")->isEnabled());

    QGuiApplication::clipboard()->setText(QStringLiteral("貼る"));
    // An edit through the document gives Undo something to take back. The text becomes "xabc" and
    // the selection below covers "xa", so all five commands now apply.
    f.editor()->document().replace(0, 0, "x");
    f.editor()->setSelectionStart(0);
    f.editor()->setSelectionLength(2);
    openAndClose(f.contextMenu());
    EXPECT_EQ(states(popupItems), all);
    EXPECT_EQ(states(editItems), none);
    openAndClose(f.findChild<QMenu*>("editMenu"));
    EXPECT_EQ(states(editItems), all);
}

TEST_F(EditMenuTest, CutAndCopyKeysWithNothingSelectedDoNothing)
{
    MainWindow& f = create();
    setText(QStringLiteral("abc"), 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("前の内容"));
    KeyCounter counter;
    // An event filter sees a key press before the editor does, so the counter shows whether the
    // key got past the shortcut.
    f.editor()->installEventFilter(&counter);
    QSignalSpy cut(f.findChild<QAction*>("cutAction"), &QAction::triggered);
    QSignalSpy copy(f.findChild<QAction*>("copyAction"), &QAction::triggered);
    press(Qt::Key_X);
    press(Qt::Key_C);
    EXPECT_EQ(cut.count(), 0);
    EXPECT_EQ(copy.count(), 0);
    // The shortcut swallows the key even when its command does not run; the editor must not
    // receive Ctrl+X or Ctrl+C as an ordinary key.
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(f.editor()->document().text(), "abc");
    EXPECT_FALSE(f.editor()->isModified());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("前の内容"));
}

TEST_F(EditMenuTest, KeysCopyCutPasteAndUndoThroughTheClipboard)
{
    MainWindow& f = create();
    const TextPos a = length(QStringLiteral("あ"));
    setText(QStringLiteral("あいう"), a, length(QStringLiteral("い")));
    press(Qt::Key_C);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("い"));
    // Moving the start to the end of the text also drops the selection, so the paste appends
    // instead of replacing "い".
    f.editor()->setSelectionStart(length(QStringLiteral("あいう")));
    press(Qt::Key_V);
    EXPECT_EQ(f.editor()->document().text(), bytes(QStringLiteral("あいうい")));
    EXPECT_TRUE(f.editor()->isModified());
    // One undo takes back the whole paste, not a character of it.
    press(Qt::Key_Z);
    EXPECT_EQ(f.editor()->document().text(), bytes(QStringLiteral("あいう")));
    f.editor()->setSelectionStart(0);
    f.editor()->setSelectionLength(a);
    press(Qt::Key_X);
    EXPECT_EQ(f.editor()->document().text(), bytes(QStringLiteral("いう")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("あ"));

    // Text from other programs ends its lines with LF; it arrives with the document's CR LF.
    QGuiApplication::clipboard()->setText(QStringLiteral("1\n2"));
    f.editor()->setSelectionStart(0);
    press(Qt::Key_V);
    EXPECT_EQ(f.editor()->document().text(), "1\r\n2" + bytes(QStringLiteral("いう")));
    // The caret stands behind the pasted text as stored: "1", CR, LF and "2" make 4 bytes, though
    // the clipboard held 3 characters.
    EXPECT_EQ(f.editor()->selectionStart(), 4);
}

TEST_F(EditMenuTest, PasteKeyWithoutTextOnTheClipboardDoesNothing)
{
    MainWindow& f = create();
    // Everything is selected, so a paste of empty text would show up as a deletion.
    setText(QStringLiteral("xyz"), 0, 3);
    QSignalSpy paste(f.findChild<QAction*>("pasteAction"), &QAction::triggered);
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    press(Qt::Key_V);
    QGuiApplication::clipboard()->setText(QString());
    press(Qt::Key_V);
    EXPECT_EQ(paste.count(), 0);
    EXPECT_EQ(f.editor()->document().text(), "xyz");
    EXPECT_EQ(f.editor()->selectionLength(), 3);
}

// Ctrl+V (the menu's key) and Shift+Insert (the editor's) paste through the same clipboard
// service: a file list, which holds no text, pastes nothing with either; text pastes alike.
TEST(PasteKeys, CtrlVAndShiftInsertPasteAlike)
{
    FakeMessageService messages;
    Application application{messages};
    FakeWindowServices fakes;
    // Declared last and so destroyed first, while the application and the fakes it was built on
    // still exist.
    MainWindow f(fakes.services(application));
    application.setMainWindow(&f);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    VerticalTextEdit& edit = *f.editor();
    edit.setFocus();
    struct Case {
        const char* what;
        std::optional<std::string> clipboard; // nothing: a list of files
        std::string text;                     // after pasting over "xyz" all selected
    };
    // The strings with a NUL are given their length, since the constructor would otherwise stop at
    // the NUL. The paste takes what stands before it: "ab" from the five bytes, and nothing from
    // the three that begin with it, which leaves "xyz" alone.
    const Case cases[] = {
        {"a list of files", std::nullopt, "xyz"},
        {"text", "a\r\nb", "a\r\nb"},
        {"text cut at a NUL", std::string("ab\0cd", 5), "ab"},
        {"a NUL first", std::string("\0cd", 3), "xyz"},
    };
    for (const Case& c : cases) {
        for (const QKeyCombination key : {Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert}) {
            SCOPED_TRACE(std::string(c.what) + (key.key() == Qt::Key_V ? ", Ctrl+V" : ", Shift+Insert"));
            // Text and selection are set anew for each key, so the second key does not start from
            // the result of the first.
            edit.document().setText("xyz");
            edit.selectAll();
            fakes.clipboard.contents = c.clipboard;
            QTest::keyClick(&edit, key.key(), key.keyboardModifiers());
            EXPECT_EQ(edit.document().text(), c.text);
            // A paste that does nothing keeps all 3 bytes selected; a real one leaves a bare
            // caret. No case pastes "xyz", so the text tells the two apart.
            EXPECT_EQ(edit.selectionLength(), c.text == "xyz" ? 3 : 0);
        }
    }
}

TEST_F(EditMenuTest, ContextMenuCommandsShareTheEditMenusHandlers)
{
    MainWindow& f = create();
    setText(QStringLiteral("12xyz34"), 2, 3);
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    // trigger() has no effect on a disabled action; this works without opening the menu because
    // the items are built enabled.
    f.findChild<QAction*>("contextPasteAction")->trigger();
    EXPECT_EQ(f.editor()->document().text(), "12abc34");
    // The paste replaced the selected "xyz" at 2, so the caret is at 2 + 3 = 5.
    EXPECT_EQ(f.editor()->selectionStart(), 5);
    f.editor()->setSelectionStart(0);
    f.editor()->setSelectionLength(2);
    f.findChild<QAction*>("contextDeleteAction")->trigger();
    EXPECT_EQ(f.editor()->document().text(), "abc34");
    // Takes back the deletion only; the paste before it is a step of its own and stays.
    f.findChild<QAction*>("contextUndoAction")->trigger();
    EXPECT_EQ(f.editor()->document().text(), "12abc34");
    f.findChild<QAction*>("selectAllAction")->trigger();
    EXPECT_EQ(f.editor()->selectionLength(), 7);
}

TEST_F(EditMenuTest, DateTimeWrapAndFont)
{
    MainWindow& f = create();
    setText(QStringLiteral("[]"), 1);
    f.findChild<QAction*>("dateTimeAction")->trigger();
    // Inserted at the caret between the brackets. Month, day, minute and second are padded to two
    // digits, the hour is not.
    EXPECT_EQ(f.editor()->document().text(), "[2003/03/05 9:05:07]");

    // Cleared so that the check after both toggles shows that wrapping alone does not mark the
    // text as modified.
    f.editor()->setModified(false);
    // Wrapping is on at the start, so the first trigger turns it off and the second restores it.
    f.findChild<QAction*>("wordWrapAction")->trigger();
    EXPECT_FALSE(f.findChild<QAction*>("wordWrapAction")->isChecked());
    EXPECT_FALSE(f.editor()->wordWrap());
    f.findChild<QAction*>("wordWrapAction")->trigger();
    EXPECT_TRUE(f.findChild<QAction*>("wordWrapAction")->isChecked());
    EXPECT_TRUE(f.editor()->wordWrap());
    EXPECT_FALSE(f.editor()->isModified());

    // The dialog's own font differs from the editor's at first. That it opens with "FixedSys"
    // below shows that the editor's font is put into it beforehand.
    EXPECT_EQ(f.fontDialog()->font.name, QStringLiteral("System"));
    const EditorFont before = f.editor()->editorFont();
    DialogFont picked{QStringLiteral("IPAexMincho"), 128, -24, 0x0000FF};
    // With false the dialog counts as cancelled: the editor keeps its font even though the answer
    // carries another one.
    fontDialogs.answers.push_back({picked, false});
    f.findChild<QAction*>("fontAction")->trigger();
    EXPECT_EQ(f.editor()->editorFont(), before);
    ASSERT_EQ(fontDialogs.opened.size(), 1u);
    EXPECT_EQ(fontDialogs.opened[0].name, QStringLiteral("FixedSys"));
    EXPECT_TRUE(fontDialogs.lastOptions.scriptOnly && fontDialogs.lastOptions.showEffects && fontDialogs.lastOptions.installedOnly);
    // The same font again, now accepted, so only the flag decides whether it is applied.
    fontDialogs.answers.push_back({picked, true});
    f.findChild<QAction*>("fontAction")->trigger();
    EXPECT_EQ(f.editor()->editorFont().name, QStringLiteral("IPAexMincho"));
    EXPECT_EQ(f.editor()->editorFont().height, -24);
    EXPECT_EQ(f.editor()->editorFont().color, 0x0000FF);
    // The font change must not leave the window with painting switched off.
    EXPECT_TRUE(f.updatesEnabled());
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace pomira::test
