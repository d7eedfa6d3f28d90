// The form description: the menu tree, the context menu and the editor's settings.
#include "MainWindowFixture.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QSet>
#include <QMenu>
#include <QMenuBar>

namespace pomira::test {
namespace {

struct Item {
    const char* name;
    const char* caption;
    const char* shortcut;
    bool checked;
};

struct Menu {
    const char* name;
    const char* caption;
    std::vector<Item> items;
};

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

void expectItems(const QMenu& menu, const std::vector<Item>& expected)
{
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), qsizetype(expected.size())) << menu.objectName().toStdString();
    for (size_t i = 0; i < expected.size(); ++i) {
        const QAction* action = actions[qsizetype(i)];
        const Item& item = expected[i];
        SCOPED_TRACE(item.name);
        EXPECT_EQ(action->objectName().toStdString(), item.name);
        const bool separator = std::string_view(item.caption) == "-";
        EXPECT_EQ(action->isSeparator(), separator);
        // A separator line has no text (a style would draw it as a section title).
        EXPECT_EQ(action->text().toStdString(), separator ? "" : item.caption);
        EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText).toStdString(), item.shortcut);
        EXPECT_EQ(action->isChecked(), item.checked);
        EXPECT_EQ(action->isCheckable(), item.checked);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->isVisible());
    }
}

using MenuTreeTest = MainWindowFixture;

TEST_F(MenuTreeTest, MainMenuHoldsTheFourMenusWithTheirItemsInOrder)
{
    MainWindow& f = create();
    ASSERT_EQ(f.menuBar(), f.menuBar());
    const QList<QAction*> top = f.menuBar()->actions();
    ASSERT_EQ(top.size(), qsizetype(mainMenu.size()));
    for (size_t i = 0; i < mainMenu.size(); ++i) {
        QMenu* menu = top[qsizetype(i)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName().toStdString(), mainMenu[i].name);
        EXPECT_EQ(menu->title().toStdString(), mainMenu[i].caption);
        expectItems(*menu, mainMenu[i].items);
    }
    // The named members are the items in the bar.
    EXPECT_EQ(f.findChild<QMenu*>("fileMenu")->actions().front(), f.findChild<QAction*>("newAction"));
    EXPECT_EQ(f.findChild<QMenu*>("editMenu")->actions().back(), f.findChild<QAction*>("fontAction"));
    EXPECT_EQ(f.findChild<QMenu*>("searchMenu")->actions().back(), f.findChild<QAction*>("replaceAction"));
    EXPECT_EQ(f.findChild<QMenu*>("helpMenu")->actions().back(), f.findChild<QAction*>("aboutAction"));
}

TEST_F(MenuTreeTest, ContextMenuHoldsTheEditCommandsWithoutShortcuts)
{
    MainWindow& f = create();
    expectItems(*f.contextMenu(), {{"contextUndoAction", "元に戻す(&U)", "", false},
                               {"contextSeparator", "-", "", false},
                               {"contextCutAction", "切り取り(&T)", "", false},
                               {"contextCopyAction", "ｺﾋﾟｰ(&C)", "", false},
                               {"contextPasteAction", "貼り付け(&P)", "", false},
                               {"contextDeleteAction", "削除(&L)", "", false}});
}

TEST_F(MenuTreeTest, EditorFillsTheWindowWithTheFormSettings)
{
    MainWindow& f = create();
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
    QCoreApplication::processEvents();
    const int menuHeight = f.menuBar()->height();
    EXPECT_EQ(f.editor()->geometry(), QRect(0, menuHeight, f.width(), f.height() - menuHeight));
}

TEST_F(MenuTreeTest, WindowShowsTheProgramIconInSixteenColours)
{
    MainWindow& f = create();
    const QIcon icon = f.windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage mainIcon(QStringLiteral(":/icons/MAINICON.xpm"));
    ASSERT_EQ(mainIcon.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(mainIcon.pixel(x, y)) != 0)
                colours.insert(mainIcon.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
    EXPECT_EQ(icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32),
              mainIcon.convertToFormat(QImage::Format_ARGB32));
    // The small sizes are pictures of their own, not the 32-pixel one scaled down.
    for (int size : {16, 22, 24})
        EXPECT_EQ(icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32),
                  QImage(QStringLiteral(":/icons/%1.png").arg(size)).convertToFormat(QImage::Format_ARGB32))
            << size;
    // Larger sizes come from larger pictures, not from blowing up the small one.
    EXPECT_EQ(icon.pixmap(QSize(256, 256)).size(), QSize(256, 256));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
}

} // namespace
} // namespace pomira::test
