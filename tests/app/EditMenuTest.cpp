// The Edit menu and the context menu through the main window: refreshes, shortcut keys, commands.
#include "app/Main.h"

#include "platform/CodePage.h"
#include "platform/TApplication.h"
#include "platform/TFontDialog.h"
#include "platform/QtClipboardService.h"
#include "platform/fakes/FakeMessageService.h"
#include "tests/support/FakeWindowServices.h"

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

namespace pomira::test {
namespace {

// Counts the key presses other than modifier keys that reach a widget.
class KeyCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Control)
            ++presses;
        return false;
    }
};

class EditMenuTest : public ::testing::Test {
protected:
    TMainForm& create()
    {
        MainFormServices services = fakes.services(application);
        // These tests are about the Qt clipboard: the offscreen platform's, which this process owns.
        services.clipboard = &clipboard;
        services.clock = [this] { return now; };
        services.timeLocale = "ja_JP.UTF-8";
        form = std::make_unique<TMainForm>(std::move(services));
        application.SetMainWindow(form.get());
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Edit->setFocus();
        return *form;
    }

    // The text in the editor's code page, and byte positions in it.
    std::string bytes(const QString& text) const { return form->Edit->Document().codePage().fromUnicode(text); }
    TextPos length(const QString& text) const { return static_cast<TextPos>(bytes(text).size()); }
    void setText(const QString& text, TextPos start = 0, TextPos selLength = 0)
    {
        form->Edit->Document().setText(bytes(text));
        form->Edit->SetSelStart(start);
        form->Edit->SetSelLength(selLength);
    }
    void open(QMenu* menu)
    {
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
    void press(Qt::Key key) { QTest::keyClick(form->Edit, key, Qt::ControlModifier); }

    FakeMessageService messages;
    TApplication application{messages};
    FakeWindowServices fakes;
    FakeFontDialogService& fontDialogs = fakes.fontDialog;
    QtClipboardService clipboard{CodePage::current()};
    QDateTime now{QDate(2003, 3, 5), QTime(9, 5, 7)};
    std::unique_ptr<TMainForm> form;
};

TEST_F(EditMenuTest, EachMenuRefreshesItsOwnItemsWhenItOpens)
{
    TMainForm& f = create();
    const auto editItems = {f.Undo1, f.Cut1, f.Copy1, f.Paste1, f.Delete1};
    const auto popupItems = {f.Undo2, f.Cut2, f.Copy2, f.Paste2, f.Delete2};
    const std::vector<bool> all(5, true);
    const std::vector<bool> none(5, false);
    EXPECT_EQ(states(editItems), all);
    EXPECT_EQ(states(popupItems), all);

    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QGuiApplication::clipboard()->setImage(image);
    setText(QStringLiteral("abc"), 1);
    open(f.Edit1);
    EXPECT_EQ(states(editItems), none);
    EXPECT_EQ(states(popupItems), all);
    open(f.PopupMenu);
    EXPECT_EQ(states(popupItems), none);

    auto files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/メモ.txt"))});
    QGuiApplication::clipboard()->setMimeData(files);
    open(f.Edit1);
    EXPECT_FALSE(f.Paste1->isEnabled());

    QGuiApplication::clipboard()->setText(QStringLiteral("貼る"));
    f.Edit->Document().replace(0, 0, "x");
    f.Edit->SetSelStart(0);
    f.Edit->SetSelLength(2);
    open(f.PopupMenu);
    EXPECT_EQ(states(popupItems), all);
    EXPECT_EQ(states(editItems), none);
    open(f.Edit1);
    EXPECT_EQ(states(editItems), all);
}

TEST_F(EditMenuTest, CutAndCopyKeysWithNothingSelectedDoNothing)
{
    TMainForm& f = create();
    setText(QStringLiteral("abc"), 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("前の内容"));
    KeyCounter counter;
    f.Edit->installEventFilter(&counter);
    QSignalSpy cut(f.Cut1, &QAction::triggered);
    QSignalSpy copy(f.Copy1, &QAction::triggered);
    press(Qt::Key_X);
    press(Qt::Key_C);
    EXPECT_EQ(cut.count(), 0);
    EXPECT_EQ(copy.count(), 0);
    EXPECT_EQ(counter.presses, 0);
    EXPECT_EQ(f.Edit->Document().text(), "abc");
    EXPECT_FALSE(f.Edit->Modified());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("前の内容"));
}

TEST_F(EditMenuTest, KeysCopyCutPasteAndUndoThroughTheClipboard)
{
    TMainForm& f = create();
    const TextPos a = length(QStringLiteral("あ"));
    setText(QStringLiteral("あいう"), a, length(QStringLiteral("い")));
    press(Qt::Key_C);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("い"));
    f.Edit->SetSelStart(length(QStringLiteral("あいう")));
    press(Qt::Key_V);
    EXPECT_EQ(f.Edit->Document().text(), bytes(QStringLiteral("あいうい")));
    EXPECT_TRUE(f.Edit->Modified());
    press(Qt::Key_Z);
    EXPECT_EQ(f.Edit->Document().text(), bytes(QStringLiteral("あいう")));
    f.Edit->SetSelStart(0);
    f.Edit->SetSelLength(a);
    press(Qt::Key_X);
    EXPECT_EQ(f.Edit->Document().text(), bytes(QStringLiteral("いう")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("あ"));

    // Text from other programs ends its lines with LF; it arrives with the document's CR LF.
    QGuiApplication::clipboard()->setText(QStringLiteral("1\n2"));
    f.Edit->SetSelStart(0);
    press(Qt::Key_V);
    EXPECT_EQ(f.Edit->Document().text(), "1\r\n2" + bytes(QStringLiteral("いう")));
    EXPECT_EQ(f.Edit->SelStart(), 4);
}

TEST_F(EditMenuTest, PasteKeyWithoutTextOnTheClipboardDoesNothing)
{
    TMainForm& f = create();
    setText(QStringLiteral("xyz"), 0, 3);
    QSignalSpy paste(f.Paste1, &QAction::triggered);
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(image);
    press(Qt::Key_V);
    QGuiApplication::clipboard()->setText(QString());
    press(Qt::Key_V);
    EXPECT_EQ(paste.count(), 0);
    EXPECT_EQ(f.Edit->Document().text(), "xyz");
    EXPECT_EQ(f.Edit->SelLength(), 3);
}

TEST_F(EditMenuTest, ContextMenuCommandsShareTheEditMenusHandlers)
{
    TMainForm& f = create();
    setText(QStringLiteral("12xyz34"), 2, 3);
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    f.Paste2->trigger();
    EXPECT_EQ(f.Edit->Document().text(), "12abc34");
    EXPECT_EQ(f.Edit->SelStart(), 5);
    f.Edit->SetSelStart(0);
    f.Edit->SetSelLength(2);
    f.Delete2->trigger();
    EXPECT_EQ(f.Edit->Document().text(), "abc34");
    f.Undo2->trigger();
    EXPECT_EQ(f.Edit->Document().text(), "12abc34");
    f.SelectAll1->trigger();
    EXPECT_EQ(f.Edit->SelLength(), 7);
}

TEST_F(EditMenuTest, DateTimeWrapAndFont)
{
    TMainForm& f = create();
    setText(QStringLiteral("[]"), 1);
    f.DateTime1->trigger();
    EXPECT_EQ(f.Edit->Document().text(), "[2003/03/05 9:05:07]");

    f.Edit->SetModified(false);
    f.WordWrap1->trigger();
    EXPECT_FALSE(f.WordWrap1->isChecked());
    EXPECT_FALSE(f.Edit->WordWrap());
    f.WordWrap1->trigger();
    EXPECT_TRUE(f.WordWrap1->isChecked());
    EXPECT_TRUE(f.Edit->WordWrap());
    EXPECT_FALSE(f.Edit->Modified());

    EXPECT_EQ(f.FontDialog->Font.name, QStringLiteral("System"));
    const EditorFont before = f.Edit->Font();
    DialogFont picked{QStringLiteral("IPAexMincho"), 128, -24, 0x0000FF};
    fontDialogs.answers.push_back({picked, false});
    f.Font1->trigger();
    EXPECT_EQ(f.Edit->Font(), before);
    ASSERT_EQ(fontDialogs.opened.size(), 1u);
    EXPECT_EQ(fontDialogs.opened[0].name, QStringLiteral("FixedSys"));
    EXPECT_TRUE(fontDialogs.lastOptions.ansiOnly && fontDialogs.lastOptions.effects && fontDialogs.lastOptions.forceFontExist);
    fontDialogs.answers.push_back({picked, true});
    f.Font1->trigger();
    EXPECT_EQ(f.Edit->Font().name, QStringLiteral("IPAexMincho"));
    EXPECT_EQ(f.Edit->Font().height, -24);
    EXPECT_EQ(f.Edit->Font().color, 0x0000FF);
    EXPECT_TRUE(f.updatesEnabled());
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace pomira::test
