// Menu shortcuts, the context menu and drops, driven through real key, mouse and drag events.
#include "MainFormFixture.h"
#include "platform/ClipboardService.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

namespace pomira::test {
namespace {

// Counts the key presses other than modifier keys that reach a widget.
class KeyCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt && key != Qt::Key_Meta)
                ++presses;
        }
        return false;
    }
};

struct ShortcutCase {
    const char* item;
    QKeyCombination key;
};

const std::vector<ShortcutCase> shortcutCases = {
    {"New1", Qt::CTRL | Qt::Key_N},  {"Open1", Qt::CTRL | Qt::Key_O}, {"Save1", Qt::CTRL | Qt::Key_S},
    {"Print1", Qt::CTRL | Qt::Key_P}, {"Undo1", Qt::CTRL | Qt::Key_Z}, {"Cut1", Qt::CTRL | Qt::Key_X},
    {"Copy1", Qt::CTRL | Qt::Key_C}, {"Paste1", Qt::CTRL | Qt::Key_V}, {"Next1", QKeyCombination(Qt::Key_F3)},
};

// A clipboard that another program holds in a way that raises an error on every read.
class FailingClipboard : public ClipboardService {
public:
    std::optional<std::string> Text(std::size_t) override { throw Exception(QStringLiteral("クリップボードを開けません")); }
    void SetText(const std::string&) override {}
};

using DispatchTest = MainFormFixture;

TEST_F(DispatchTest, FailedMenuRefreshIsReportedOnceAndTheCommandDoesNotRun)
{
    FailingClipboard clipboard;
    MainFormServices s = services();
    s.clipboard = &clipboard;
    build(std::move(s));
    showActive();
    KeyCounter counter;
    form->Edit->installEventFilter(&counter);
    QSignalSpy paste(form->Paste1, &QAction::triggered);

    QTest::keyClick(form->Edit, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("クリップボードを開けません."));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(paste.count(), 0);
    EXPECT_EQ(counter.presses, 0);
}

TEST_F(DispatchTest, EveryMenuKeyRunsItsItemAndNeverReachesTheEditor)
{
    TMainForm& f = create();
    showActive();
    KeyCounter counter;
    f.Edit->installEventFilter(&counter);
    for (const ShortcutCase& c : shortcutCases) {
        SCOPED_TRACE(c.item);
        auto* item = f.findChild<QAction*>(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        // The Edit menu's items follow the editor's state; EditMenuTest drives their keys.
        if (f.Edit1->actions().contains(item))
            continue;
        QSignalSpy triggered(item, &QAction::triggered);
        QTest::keyClick(f.Edit, c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(triggered.count(), 1);
    }
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(f.Edit->Document().length(), 0);
    EXPECT_EQ(f.MenuShortcuts().size(), qsizetype(shortcutCases.size()));
    // Ctrl+P reached the fake print dialog, never the machine's own.
    EXPECT_EQ(fakes.printers.printDialogs, 1);
}

TEST_F(DispatchTest, KeyOfADisabledItemOrMenuIsConsumedAndDoesNothing)
{
    TMainForm& f = create();
    showActive();
    KeyCounter counter;
    f.Edit->installEventFilter(&counter);

    QSignalSpy undo(f.Undo1, &QAction::triggered);
    f.Undo1->setEnabled(false);
    QTest::keyClick(f.Edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undo.count(), 0);

    QSignalSpy open(f.Open1, &QAction::triggered);
    f.File1->menuAction()->setEnabled(false);
    QTest::keyClick(f.Edit, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(open.count(), 0);

    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(f.Edit->Document().length(), 0);
    EXPECT_FALSE(f.Edit->Modified());
}

TEST_F(DispatchTest, CopyKeyWithNothingSelectedLeavesTheClipboard)
{
    TMainForm& f = create();
    showActive();
    // Cut and Copy go to the Qt clipboard: the offscreen platform's own, inside this process.
    QGuiApplication::clipboard()->setText(QStringLiteral("前の内容"));
    f.Copy1->setEnabled(false);
    QTest::keyClick(f.Edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("前の内容"));
}

TEST_F(DispatchTest, OtherKeysStillReachTheEditor)
{
    TMainForm& f = create();
    showActive();
    QTest::keyClicks(f.Edit, QStringLiteral("ab"));
    EXPECT_EQ(f.Edit->Document().text(), "ab");
}

TEST_F(DispatchTest, RightButtonReleaseOpensTheContextMenuAtThePointer)
{
    TMainForm& f = create();
    showActive();
    QSignalSpy popup(f.PopupMenu, &QMenu::aboutToShow);
    const QPoint at(40, 30);
    QTest::mousePress(f.Edit->viewport(), Qt::RightButton, {}, at);
    EXPECT_FALSE(f.PopupMenu->isVisible());
    QTest::mouseRelease(f.Edit->viewport(), Qt::RightButton, {}, at);
    ASSERT_TRUE(f.PopupMenu->isVisible());
    EXPECT_EQ(popup.count(), 1);
    EXPECT_EQ(f.PopupMenu->pos(), f.Edit->viewport()->mapToGlobal(at));
    f.PopupMenu->hide();
}

TEST_F(DispatchTest, RightButtonChoosesAnItemOfTheContextMenu)
{
    TMainForm& f = create();
    showActive();
    f.Edit->SetSelText("abc");
    f.Edit->SetSelStart(0);
    f.Edit->SetSelLength(3);
    QGuiApplication::clipboard()->setText(QStringLiteral("前の内容"));
    QTest::mouseRelease(f.Edit->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    ASSERT_TRUE(f.PopupMenu->isVisible());
    ASSERT_TRUE(f.Copy2->isEnabled());
    const QPoint item = f.PopupMenu->actionGeometry(f.Copy2).center();
    QTest::mouseMove(f.PopupMenu, item);
    QTest::mousePress(f.PopupMenu, Qt::RightButton, {}, item);
    QTest::mouseRelease(f.PopupMenu, Qt::RightButton, {}, item);
    EXPECT_FALSE(f.PopupMenu->isVisible());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));
}

TEST_F(DispatchTest, MenuKeyOpensTheContextMenuAtTheEditorsCorner)
{
    TMainForm& f = create();
    showActive();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), f.Edit->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(f.Edit, &key);
    ASSERT_TRUE(f.PopupMenu->isVisible());
    EXPECT_EQ(f.PopupMenu->pos(), f.Edit->viewport()->mapToGlobal(QPoint(0, 0)));
    f.PopupMenu->hide();
}

TEST_F(DispatchTest, WindowTakesDropsOfLocalFilesOnly)
{
    TMainForm& f = create();
    showActive();
    auto enter = [&](const QUrl& url) {
        QMimeData data;
        data.setUrls({url});
        QDragEnterEvent event(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        event.setAccepted(false);
        QCoreApplication::sendEvent(&f, &event);
        return event.isAccepted();
    };
    EXPECT_TRUE(enter(QUrl::fromLocalFile(QStringLiteral("/tmp/日本語 メモ.txt"))));
    EXPECT_FALSE(enter(QUrl(QStringLiteral("https://example.org/a.txt"))));
}

} // namespace
} // namespace pomira::test
