// The form description: the menu tree, the context menu and the editor's settings.
#include "MainFormFixture.h"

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
    int groupIndex;
    bool checked;
};

struct Menu {
    const char* name;
    const char* caption;
    std::vector<Item> items;
};

const std::vector<Menu> mainMenu = {
    {"File1", "ﾌｧｲﾙ(&F)",
     {{"New1", "新規作成(&N)", "Ctrl+N", 0, false},
      {"Open1", "開く(&O)", "Ctrl+O", 0, false},
      {"Save1", "上書き保存(&S)", "Ctrl+S", 0, false},
      {"SaveAs1", "名前を付けて保存(&A)...", "", 0, false},
      {"N2", "-", "", 0, false},
      {"PrintSetup1", "ﾍﾟｰｼﾞ設定(&T)...", "", 0, false},
      {"Print1", "印刷(&P)", "Ctrl+P", 0, false},
      {"N1", "-", "", 0, false},
      {"Exit1", "ﾎﾟﾐﾗの終了(&X)", "", 0, false}}},
    {"Edit1", "編集(&E)",
     {{"Undo1", "元に戻す(&U)", "Ctrl+Z", 0, false},
      {"N5", "-", "", 0, false},
      {"Cut1", "切り取り(&T)", "Ctrl+X", 0, false},
      {"Copy1", "ｺﾋﾟｰ(&C)", "Ctrl+C", 0, false},
      {"Paste1", "貼り付け(&P)", "Ctrl+V", 0, false},
      {"Delete1", "削除(&L)", "", 0, false},
      {"N3", "-", "", 0, false},
      {"SelectAll1", "すべて選択(&A)", "", 0, false},
      {"DateTime1", "日付と時刻(&D)", "", 0, false},
      {"N4", "-", "", 0, false},
      {"WordWrap1", "下端で折り返す(&H)", "", 1, true},
      {"N8", "-", "", 1, false},
      {"Font1", "ﾌｫﾝﾄ(&F)...", "", 1, false}}},
    {"Find1", "検索(&S)",
     {{"FindText1", "検索(&F)...", "", 0, false},
      {"Next1", "次を検索(&N)", "F3", 0, false},
      {"Replace1", "置換(&R)...", "", 0, false}}},
    {"Help1", "ﾍﾙﾌﾟ(&H)",
     {{"SearchforHelpOn1", "ﾄﾋﾟｯｸの検索(&H)", "", 0, false},
      {"N6", "-", "", 0, false},
      {"About1", "ﾊﾞｰｼﾞｮﾝ情報(&A)...", "", 0, false}}},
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
        EXPECT_EQ(TMainForm::GroupIndex(action), item.groupIndex);
        EXPECT_EQ(action->isChecked(), item.checked);
        EXPECT_EQ(action->isCheckable(), item.checked);
        EXPECT_TRUE(action->isEnabled());
        EXPECT_TRUE(action->isVisible());
    }
}

using MenuTreeTest = MainFormFixture;

TEST_F(MenuTreeTest, MainMenuHoldsTheFourMenusWithTheirItemsInOrder)
{
    TMainForm& f = create();
    ASSERT_EQ(f.menuBar(), f.MainMenu);
    const QList<QAction*> top = f.MainMenu->actions();
    ASSERT_EQ(top.size(), qsizetype(mainMenu.size()));
    for (size_t i = 0; i < mainMenu.size(); ++i) {
        QMenu* menu = top[qsizetype(i)]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName().toStdString(), mainMenu[i].name);
        EXPECT_EQ(menu->title().toStdString(), mainMenu[i].caption);
        expectItems(*menu, mainMenu[i].items);
    }
    // The named members are the items in the bar.
    EXPECT_EQ(f.File1->actions().front(), f.New1);
    EXPECT_EQ(f.Edit1->actions().back(), f.Font1);
    EXPECT_EQ(f.Find1->actions().back(), f.Replace1);
    EXPECT_EQ(f.Help1->actions().back(), f.About1);
}

TEST_F(MenuTreeTest, ContextMenuHoldsTheEditCommandsWithoutShortcuts)
{
    TMainForm& f = create();
    expectItems(*f.PopupMenu, {{"Undo2", "元に戻す(&U)", "", 0, false},
                               {"N7", "-", "", 0, false},
                               {"Cut2", "切り取り(&T)", "", 0, false},
                               {"Copy2", "ｺﾋﾟｰ(&C)", "", 0, false},
                               {"Paste2", "貼り付け(&P)", "", 0, false},
                               {"Delete2", "削除(&L)", "", 0, false}});
}

TEST_F(MenuTreeTest, EditorFillsTheWindowWithTheFormSettings)
{
    TMainForm& f = create();
    EXPECT_EQ(f.centralWidget(), f.Edit);
    EXPECT_EQ(f.Edit->Font().name, QStringLiteral("FixedSys"));
    EXPECT_EQ(f.Edit->Font().height, -16);
    EXPECT_EQ(f.Edit->Font().charset, SHIFTJIS_CHARSET);
    EXPECT_EQ(f.Edit->Font().color, clWindowText);
    EXPECT_FALSE(f.Edit->Font().bold || f.Edit->Font().italic || f.Edit->Font().underline || f.Edit->Font().strikeOut);
    EXPECT_EQ(f.Edit->MaxLength, 1073741824);
    EXPECT_FALSE(f.Edit->HideSelection);
    EXPECT_FALSE(f.Edit->HideScrollBars);
    EXPECT_EQ(f.Edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(f.Edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(f.Edit->PlainText);
    EXPECT_TRUE(f.Edit->WantTabs);
    EXPECT_TRUE(f.Edit->VerticalLayout());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("無題 - ﾎﾟﾐﾗ"));

    f.show();
    f.resize(500, 400);
    QCoreApplication::processEvents();
    const int menuHeight = f.menuBar()->height();
    EXPECT_EQ(f.Edit->geometry(), QRect(0, menuHeight, f.width(), f.height() - menuHeight));
}

TEST_F(MenuTreeTest, WindowShowsTheProgramIconInSixteenColours)
{
    TMainForm& f = create();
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
    // Larger sizes come from larger pictures, not from blowing up the small one.
    EXPECT_EQ(icon.pixmap(QSize(256, 256)).size(), QSize(256, 256));
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
}

} // namespace
} // namespace pomira::test
