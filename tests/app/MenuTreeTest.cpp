// The menu table and the menus the window builds from it, the editor's settings and the icon.
#include "app/MenuTable.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/VerticalFlow.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QMenu>
#include <QMenuBar>

#include <variant>

namespace pomira::test {
namespace {

// Checks the menus in two stages: the program's menu table against the expectations written out
// here, then the window's real menus against that table. A wrong caption or key therefore fails in
// the first stage, and a fault in building the menus in the second. Both stages compare by index,
// so the order of items counts as much as their content. The remaining tests look at the window
// around the menus: the editor's font, scroll bars, place and typing, and the pictures of the
// program icon.
struct Item {
    const char* name;
    // "-" stands for a separator.
    const char* caption;
    // In Qt's portable form, such as "Ctrl+N"; empty for an item without a key.
    const char* shortcut;
    // Whether the item carries a check mark when the window is built.
    bool checked;
};

// One expected menu, with its items in the order they are shown, separators included.
struct Menu {
    const char* name;
    const char* caption;
    std::vector<Item> items;
};

// A change to the program's menus has to be repeated here by hand. The strings are not taken from
// the table, since it would then be compared with itself.
const std::vector<Menu> mainMenu = {
    {"fileMenu", "ﾌｧｲﾙ(&F)",
     {{"newAction", "新規作成(&N)", "Ctrl+N", false},
      {"openAction", "開く(&O)", "Ctrl+O", false},
      {"saveAction", "上書き保存(&S)", "Ctrl+S", false},
      {"saveAsAction", "名前を付けて保存(&A)...", "", false},
      {"fileSeparator1", "-", "", false},
      {"printSetupAction", "ﾍﾟｰｼﾞ設定(&T)...", "", false},
      {"printAction", "印刷(&P)", "Ctrl+P", false},
      {"fileSeparator2", "-", "", false},
      {"exitAction", "ﾎﾟﾐﾗの終了(&X)", "", false}}},
    {"editMenu", "編集(&E)",
     {{"undoAction", "元に戻す(&U)", "Ctrl+Z", false},
      {"editSeparator1", "-", "", false},
      {"cutAction", "切り取り(&T)", "Ctrl+X", false},
      {"copyAction", "ｺﾋﾟｰ(&C)", "Ctrl+C", false},
      {"pasteAction", "貼り付け(&P)", "Ctrl+V", false},
      {"deleteAction", "削除(&L)", "", false},
      {"editSeparator2", "-", "", false},
      {"selectAllAction", "すべて選択(&A)", "", false},
      {"dateTimeAction", "日付と時刻(&D)", "", false},
      {"editSeparator3", "-", "", false},
      {"wordWrapAction", "下端で折り返す(&H)", "", true},
      {"editSeparator4", "-", "", false},
      {"fontAction", "ﾌｫﾝﾄ(&F)...", "", false}}},
    {"searchMenu", "検索(&S)",
     {{"findAction", "検索(&F)...", "", false},
      {"findNextAction", "次を検索(&N)", "F3", false},
      {"replaceAction", "置換(&R)...", "", false}}},
    {"helpMenu", "ﾍﾙﾌﾟ(&H)",
     {{"helpTopicsAction", "ﾄﾋﾟｯｸの検索(&H)", "", false},
      {"helpSeparator", "-", "", false},
      {"aboutAction", "ﾊﾞｰｼﾞｮﾝ情報(&A)...", "", false}}},
};

// The program's table holds the expected items.
void expectTable(const MenuTable::Menu& table, const char* name, const char* caption, const std::vector<Item>& expected)
{
    // Made a std::string so that the characters are compared and not the pointers.
    EXPECT_EQ(std::string(table.objectName), name);
    EXPECT_EQ(table.caption.toStdString(), caption);
    // The loop indexes both lists, so it must not start when their sizes differ. A failed ASSERT
    // leaves only this function; the caller goes on with the next menu.
    ASSERT_EQ(table.items.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        const MenuTable::Item& entry = table.items[i];
        const Item& item = expected[i];
        SCOPED_TRACE(item.name);
        EXPECT_EQ(std::string(entry.objectName), item.name);
        EXPECT_EQ(entry.isSeparator(), std::string_view(item.caption) == "-");
        // The table's caption is not looked at for a separator; "-" is put in its place to match
        // the expected list.
        EXPECT_EQ(entry.isSeparator() ? "-" : entry.caption.toStdString(), item.caption);
        // The portable form does not depend on the platform or the language, so it can be compared
        // with fixed text.
        EXPECT_EQ(entry.key.toString(QKeySequence::PortableText).toStdString(), item.shortcut);
        EXPECT_EQ(entry.checkMark, item.checked);
        // A separator has no command and every other item must have one, so an entry added without
        // a command fails here.
        EXPECT_EQ(std::holds_alternative<std::monostate>(entry.command), entry.isSeparator());
    }
}

// The window's menu holds the table's items as the user sees them: the key after a tab, a
// separator line without text, every item enabled and shown.
void expectMenu(const QMenu& menu, const MenuTable::Menu& table)
{
    EXPECT_EQ(menu.objectName().toStdString(), table.objectName);
    EXPECT_EQ(menu.title(), table.caption);
    const QList<QAction*> actions = menu.actions();
    // Separators are actions in Qt too, so the count covers the table's items one for one.
    ASSERT_EQ(actions.size(), qsizetype(table.items.size())) << table.objectName;
    for (size_t i = 0; i < table.items.size(); ++i) {
        const QAction* action = actions[qsizetype(i)];
        const MenuTable::Item& entry = table.items[i];
        SCOPED_TRACE(entry.objectName);
        EXPECT_EQ(action->objectName().toStdString(), entry.objectName);
        EXPECT_EQ(action->isSeparator(), entry.isSeparator());
        // A separator line has no text (a style would draw it as a section title).
        const QString shown = entry.key.isEmpty() ? entry.caption
                                                  : entry.caption + u'\t' + entry.key.toString(QKeySequence::NativeText);
        // For the first item this is "新規作成(&N)", a tab and the key. Qt draws what follows the tab
        // in the shortcut column, so the key is shown although the action itself has none. The
        // native form is used here because this is what the user reads.
        EXPECT_EQ(action->text(), shown);
        // The window's own shortcut takes the key: the item has none that Qt would match as well.
        EXPECT_TRUE(action->shortcut().isEmpty());
        EXPECT_EQ(action->isChecked(), entry.checkMark);
        // Only an item that starts with a check mark can be checked at all; for the others both
        // properties are false.
        EXPECT_EQ(action->isCheckable(), entry.checkMark);
        // Holds for a window whose menus have not been opened yet; opening one may disable items.
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->isVisible());
    }
}

using MenuTreeTest = MainWindowTest;

TEST_F(MenuTreeTest, MenuTableHoldsTheFourMenusWithTheirItemsInOrder)
{
    const std::vector<MenuTable::Menu>& table = MenuTable::menuBar();
    ASSERT_EQ(table.size(), mainMenu.size());
    for (size_t i = 0; i < mainMenu.size(); ++i)
        expectTable(table[i], mainMenu[i].name, mainMenu[i].caption, mainMenu[i].items);
    // The context menu has no title and shows no keys, though its captions repeat those of the
    // Edit menu. Its object names differ, so that findChild can tell the two sets of actions
    // apart.
    expectTable(MenuTable::contextMenu(), "contextMenu", "",
                {{"contextUndoAction", "元に戻す(&U)", "", false},
                 {"contextSeparator", "-", "", false},
                 {"contextCutAction", "切り取り(&T)", "", false},
                 {"contextCopyAction", "ｺﾋﾟｰ(&C)", "", false},
                 {"contextPasteAction", "貼り付け(&P)", "", false},
                 {"contextDeleteAction", "削除(&L)", "", false}});
    // Four keys in the File menu, four in the Edit menu and F3 in the Search menu.
    EXPECT_EQ(MenuTable::keys().size(), 9);
}

TEST_F(MenuTreeTest, WindowBuildsItsMenuBarAndContextMenuFromTheTable)
{
    MainWindow& f = create();
    const QList<QAction*> top = f.menuBar()->actions();
    ASSERT_EQ(top.size(), qsizetype(MenuTable::menuBar().size()));
    for (size_t i = 0; i < MenuTable::menuBar().size(); ++i) {
        QMenu* menu = top[qsizetype(i)]->menu();
        // An action in the menu bar need not have a menu, and the next line dereferences it.
        ASSERT_NE(menu, nullptr);
        expectMenu(*menu, MenuTable::menuBar()[i]);
    }
    expectMenu(*f.contextMenu(), MenuTable::contextMenu());
}

TEST_F(MenuTreeTest, EditorFillsTheWindowWithTheFormSettings)
{
    MainWindow& f = create();
    // As the central widget the editor gets all the room the main window has left, which the
    // geometry check below relies on.
    EXPECT_EQ(f.centralWidget(), f.editor());
    EXPECT_EQ(f.editor()->editorFont().name, QStringLiteral("FixedSys"));
    EXPECT_EQ(f.editor()->editorFont().height, -16);
    EXPECT_EQ(f.editor()->editorFont().charset, kShiftJisCharset);
    EXPECT_EQ(f.editor()->editorFont().color, kWindowTextColor);
    EXPECT_FALSE(f.editor()->editorFont().bold || f.editor()->editorFont().italic || f.editor()->editorFont().underline || f.editor()->editorFont().strikeOut);
    EXPECT_EQ(f.editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(f.editor()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("無題 - ﾎﾟﾐﾗ"));

    f.show();
    f.resize(500, 400);
    // Lets the pending resize and layout events run; until then the editor may still have its old
    // geometry.
    QCoreApplication::processEvents();
    const int menuHeight = f.menuBar()->height();
    // Nothing but the menu bar takes up room and there is no margin. With a bar 20 pixels high in
    // a window of 500 by 400, the editor is 500 by 380 and starts at y = 20.
    EXPECT_EQ(f.editor()->geometry(), QRect(0, menuHeight, f.width(), f.height() - menuHeight));
}

// Tab types a tab instead of moving the focus; the text runs down the column.
TEST_F(MenuTreeTest, EditorTakesTabAndWritesDownTheColumn)
{
    MainWindow& f = create();
    showActive();
    // Qt would normally use Tab to move the focus, so the text and the focus are both checked
    // afterwards.
    QTest::keyClick(f.editor(), Qt::Key_Tab);
    QTest::keyClicks(f.editor(), QStringLiteral("ab"));
    EXPECT_EQ(f.editor()->document().text(), "\tab");
    EXPECT_TRUE(f.editor()->hasFocus());
    // In "\tab" the tab is at position 0, "a" at 1 and "b" at 2, so the two letters are compared.
    EXPECT_TRUE(flowsDownTheColumn(*f.editor(), 1, 2));
}

TEST_F(MenuTreeTest, WindowShowsTheProgramIconInSixteenColours)
{
    MainWindow& f = create();
    const QIcon icon = f.windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage mainIcon(QStringLiteral(":/icons/MAINICON.xpm"));
    // The loops below read 32 rows of 32 pixels, so the size has to be right before they start.
    ASSERT_EQ(mainIcon.size(), QSize(32, 32));
    // Collects each distinct colour once; fully transparent pixels are skipped, as their colour is
    // never seen.
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(mainIcon.pixel(x, y)) != 0)
                colours.insert(mainIcon.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
    // Both sides are brought to one format first, because a pixmap may hand back its image in
    // another format than the file's, and the comparison should be about the pixels.
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
              mainIcon.convertToFormat(QImage::Format_ARGB32));
    // The small sizes are pictures of their own, not the 32-pixel one scaled down.
    for (int size : {16, 22, 24})
        EXPECT_EQ(icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32),
                  QImage(QStringLiteral(":/icons/%1.png").arg(size)).convertToFormat(QImage::Format_ARGB32))
            << size;
    // Larger sizes come from larger pictures, not from blowing up the small one.
    EXPECT_EQ(icon.pixmap(QSize(256, 256)).size(), QSize(256, 256));
    // The list names the sizes the icon has pictures for, so a 256-pixel one must really be among
    // them.
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
}

} // namespace
} // namespace pomira::test
