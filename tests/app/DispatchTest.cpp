// Menu shortcuts, the context menu and drops, driven through real key, mouse and drag events.
#include "app/MenuTable.h"
#include "tests/support/KeyCounter.h"
#include "tests/support/MainWindowFixture.h"
#include "platform/desktop/ClipboardService.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QStringList>
#include <QUrl>

namespace pomira::test {
namespace {

// Sends simulated key, mouse, context menu and drag events to a main window built by the fixture,
// then checks which actions fired and what reached the editor. A signal spy on an action counts
// its runs, while a KeyCounter filtering the editor's events counts the key presses that got
// through to it. Two tests walk the same shortcut table, once with the keys sent to the editor and
// once to the highlighted menu bar. Fakes stand in for the clipboard and the printer, so their
// contents and counters show a command's effect.
struct ShortcutCase {
    const char* item;
    QKeyCombination key;
};

// Needs one row for each key in MenuTable: a test below compares the two sizes, so a key added
// there without a row here fails.
const std::vector<ShortcutCase> shortcutCases = {
    {"newAction", Qt::CTRL | Qt::Key_N},  {"openAction", Qt::CTRL | Qt::Key_O}, {"saveAction", Qt::CTRL | Qt::Key_S},
    {"printAction", Qt::CTRL | Qt::Key_P}, {"undoAction", Qt::CTRL | Qt::Key_Z}, {"cutAction", Qt::CTRL | Qt::Key_X},
    {"copyAction", Qt::CTRL | Qt::Key_C}, {"pasteAction", Qt::CTRL | Qt::Key_V}, {"findNextAction", QKeyCombination(Qt::Key_F3)},
};

// A clipboard that another program holds in a way that raises an error on every read.
class FailingClipboard : public ClipboardService {
public:
    std::optional<std::string> text(std::size_t) override { throw Exception(QStringLiteral("クリップボードを開けません")); }
    void setText(const std::string&) override {}
};

// Collects what Qt prints while it lives.
class QtMessages {
public:
    // A Qt message handler is a plain function with no user data, so the live object is reached
    // through the static current_. Only one object may live at a time.
    QtMessages() : previous_(qInstallMessageHandler(&QtMessages::collect)) { current_ = this; }
    ~QtMessages()
    {
        // The old handler goes back first, since collect() uses current_ and must not be called
        // once that is null.
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    QStringList printed;

private:
    // Keeps the text without passing it on to the previous handler.
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text) { current_->printed.append(text); }

    static inline QtMessages* current_ = nullptr;
    QtMessageHandler previous_;
};

class DispatchTest : public MainWindowTest {
protected:
    // The Edit menu's items follow the editor's state, which a key refreshes first: give them
    // something to undo, a selection to cut or copy and a clipboard text to paste.
    void enableEditItems()
    {
        // Called anew for each Edit item, because a command such as Cut uses up the selection that
        // the next one needs.
        form->editor()->replaceSelection("abc");
        form->editor()->setSelectionStart(0);
        form->editor()->setSelectionLength(3);
        fakes.clipboard.contents = "xyz";
    }
};

// The paste key makes the window refresh its menu state, which reads the clipboard and throws. The
// error has to end in one message box, with the key neither running Paste nor falling through to
// the editor.
TEST_F(DispatchTest, FailedMenuRefreshIsReportedOnceAndTheCommandDoesNotRun)
{
    FailingClipboard clipboard;
    MainWindowServices s = services();
    s.clipboard = &clipboard;
    build(std::move(s));
    showActive();
    KeyCounter counter;
    form->editor()->installEventFilter(&counter);
    QSignalSpy paste(form->findChild<QAction*>("pasteAction"), &QAction::triggered);

    QTest::keyClick(form->editor(), Qt::Key_V, Qt::ControlModifier);
    // Stops the test here when no box was shown, as the next lines index the first one.
    ASSERT_EQ(messages.shown.size(), 1u);
    // The thrown text has no full stop; the box shows it with one added.
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("クリップボードを開けません."));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(paste.count(), 0);
    EXPECT_EQ(counter.presses, 0);
}

TEST_F(DispatchTest, EveryMenuKeyRunsItsItemAndNeverReachesTheEditor)
{
    MainWindow& f = create();
    showActive();
    KeyCounter counter;
    f.editor()->installEventFilter(&counter);
    for (const ShortcutCase& c : shortcutCases) {
        SCOPED_TRACE(c.item);
        auto* item = f.findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        // Only the Edit items depend on selection, undo and clipboard, so the other rows run with
        // the editor as it is.
        if (f.findChild<QMenu*>("editMenu")->actions().contains(item))
            enableEditItems();
        // A new spy for each row, so the expected count is 1 every time and not a running total.
        QSignalSpy triggered(item, &QAction::triggered);
        QTest::keyClick(f.editor(), c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(triggered.count(), 1);
    }
    // Checked once after the loop: a single press leaking through in any row makes it fail.
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(MenuTable::keys().size(), qsizetype(shortcutCases.size()));
    // Ctrl+P reached the fake print dialog, never the machine's own.
    EXPECT_EQ(fakes.printers.printDialogs, 1);
}

// After Alt+H and Esc the Help title stays highlighted and the menu bar holds the keyboard focus;
// a menu key then still runs its item, once, and Qt finds no second owner for the key.
TEST_F(DispatchTest, EveryMenuKeyRunsItsItemWhileTheMenuBarIsHighlighted)
{
    MainWindow& f = create();
    showActive();
    QMenu* help = f.findChild<QMenu*>("helpMenu");
    // Created after the window is shown, so only messages printed during the key presses are
    // collected.
    QtMessages messages;
    for (const ShortcutCase& c : shortcutCases) {
        SCOPED_TRACE(c.item);
        auto* item = f.findChild<QAction*>(QString::fromLatin1(c.item));
        if (f.findChild<QMenu*>("editMenu")->actions().contains(item))
            enableEditItems();
        QTest::keyClick(f.editor(), Qt::Key_H, Qt::AltModifier);
        // These checks prove that the highlighted state was really reached; without it the row
        // would only repeat the ordinary case.
        ASSERT_TRUE(help->isVisible());
        QTest::keyClick(help, Qt::Key_Escape);
        ASSERT_FALSE(help->isVisible());
        ASSERT_EQ(f.menuBar()->activeAction(), help->menuAction());
        ASSERT_TRUE(f.menuBar()->hasFocus());
        QSignalSpy triggered(item, &QAction::triggered);
        // Sent to the menu bar, which holds the focus now, and not to the editor.
        QTest::keyClick(f.menuBar(), c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(triggered.count(), 1);
        // Gives the focus back so that the next row opens the Help menu from the same starting
        // point.
        f.editor()->setFocus();
    }
    // Qt prints a warning with this word when two enabled shortcuts claim the same key, and then
    // triggers neither action.
    EXPECT_TRUE(messages.printed.filter(QStringLiteral("Ambiguous")).isEmpty()) << messages.printed.join(u'\n').toStdString();
}

// Covers both ways an item can be out of reach: disabled itself, or enabled inside a disabled
// menu.
TEST_F(DispatchTest, KeyOfADisabledItemOrMenuIsConsumedAndDoesNothing)
{
    MainWindow& f = create();
    showActive();
    KeyCounter counter;
    f.editor()->installEventFilter(&counter);

    QSignalSpy undo(f.findChild<QAction*>("undoAction"), &QAction::triggered);
    f.findChild<QAction*>("undoAction")->setEnabled(false);
    QTest::keyClick(f.editor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo.count(), 0);

    QSignalSpy open(f.findChild<QAction*>("openAction"), &QAction::triggered);
    // Disables the menu's title action only; the Open item's own flag is not touched.
    f.findChild<QMenu*>("fileMenu")->menuAction()->setEnabled(false);
    QTest::keyClick(f.editor(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(open.count(), 0);

    // No press arrived and the text is still empty, so the keys were swallowed and not handed on
    // as typing.
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(f.editor()->document().length(), 0);
    EXPECT_FALSE(f.editor()->isModified());
}

TEST_F(DispatchTest, CopyKeyWithNothingSelectedLeavesTheClipboard)
{
    MainWindow& f = create();
    showActive();
    fakes.clipboard.contents = "before";
    f.findChild<QAction*>("copyAction")->setEnabled(false);
    QTest::keyClick(f.editor(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(fakes.clipboard.contents, "before");
}

// The counterpart to the tests above: keys that belong to no menu item must not be consumed.
TEST_F(DispatchTest, OtherKeysStillReachTheEditor)
{
    MainWindow& f = create();
    showActive();
    QTest::keyClicks(f.editor(), QStringLiteral("ab"));
    EXPECT_EQ(f.editor()->document().text(), "ab");
}

TEST_F(DispatchTest, RightButtonReleaseOpensTheContextMenuAtThePointer)
{
    MainWindow& f = create();
    showActive();
    QSignalSpy popup(f.contextMenu(), &QMenu::aboutToShow);
    const QPoint at(40, 30);
    QTest::mousePress(f.editor()->viewport(), Qt::RightButton, {}, at);
    // The press alone must not open the menu; that happens on release.
    EXPECT_FALSE(f.contextMenu()->isVisible());
    QTest::mouseRelease(f.editor()->viewport(), Qt::RightButton, {}, at);
    ASSERT_TRUE(f.contextMenu()->isVisible());
    EXPECT_EQ(popup.count(), 1);
    // The pointer position is relative to the viewport, so it is mapped from there and not from
    // the editor's frame.
    EXPECT_EQ(f.contextMenu()->pos(), f.editor()->viewport()->mapToGlobal(at));
    f.contextMenu()->hide();
}

TEST_F(DispatchTest, RightButtonChoosesAnItemOfTheContextMenu)
{
    MainWindow& f = create();
    showActive();
    f.editor()->replaceSelection("abc");
    f.editor()->setSelectionStart(0);
    f.editor()->setSelectionLength(3);
    fakes.clipboard.contents = "before";
    // A release without a press before it is enough to open the menu.
    QTest::mouseRelease(f.editor()->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    ASSERT_TRUE(f.contextMenu()->isVisible());
    ASSERT_TRUE(f.findChild<QAction*>("contextCopyAction")->isEnabled());
    // Taken after the menu is shown, when its items have been laid out.
    const QPoint item = f.contextMenu()->actionGeometry(f.findChild<QAction*>("contextCopyAction")).center();
    QTest::mouseMove(f.contextMenu(), item);
    QTest::mousePress(f.contextMenu(), Qt::RightButton, {}, item);
    QTest::mouseRelease(f.contextMenu(), Qt::RightButton, {}, item);
    EXPECT_FALSE(f.contextMenu()->isVisible());
    // The earlier content was replaced, so the right button ran the item and did not merely close
    // the menu.
    EXPECT_EQ(fakes.clipboard.contents, "abc");
}

TEST_F(DispatchTest, MenuKeyOpensTheContextMenuAtTheEditorsCorner)
{
    MainWindow& f = create();
    showActive();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), f.editor()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(f.editor(), &key);
    ASSERT_TRUE(f.contextMenu()->isVisible());
    // The event carries (5, 5), yet the menu is expected at the viewport's origin: a keyboard
    // request ignores the position given.
    EXPECT_EQ(f.contextMenu()->pos(), f.editor()->viewport()->mapToGlobal(QPoint(0, 0)));
    f.contextMenu()->hide();
}

TEST_F(DispatchTest, WindowTakesDropsOfLocalFilesOnly)
{
    MainWindow& f = create();
    showActive();
    auto enter = [&](const QUrl& url) {
        QMimeData data;
        data.setUrls({url});
        QDragEnterEvent event(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        // Cleared before sending, so a true result can only come from a handler that accepted the
        // drag.
        event.setAccepted(false);
        QCoreApplication::sendEvent(&f, &event);
        return event.isAccepted();
    };
    // The file is not created here; the name checks that a space and Japanese characters in the
    // URL do no harm.
    EXPECT_TRUE(enter(QUrl::fromLocalFile(QStringLiteral("/tmp/日本語 メモ.txt"))));
    EXPECT_FALSE(enter(QUrl(QStringLiteral("https://example.org/a.txt"))));
}

} // namespace
} // namespace pomira::test
