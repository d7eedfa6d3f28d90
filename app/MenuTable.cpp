// The main window's menus as one table.
#include "app/MenuTable.h"

#include "app/MainWindow.h"
#include "document/DocumentCommands.h"
#include "editing/EditingCommands.h"
#include "output/OutputCommands.h"
#include "search/SearchCommands.h"

namespace pomira {

namespace {
// Holds the menu bar and the editor's context menu as constant tables, each built on its first
// request and then shared by later callers. An item names what it runs by a pointer to a member
// function, so the tables need no command objects; whoever builds the menus supplies them. An item
// with an empty caption counts as a separator, which is how the helper here makes one: no caption,
// no key and an empty command. The key list is derived from the menu bar's table, so the two
// cannot disagree.
MenuTable::Item separator(const char* objectName) { return {objectName, {}, {}, {}}; }
} // namespace

const std::vector<MenuTable::Menu>& MenuTable::menuBar()
{
    // The letter after & is the item's mnemonic and occurs once within each menu, so a new caption
    // needs a letter its neighbours do not use. The class in each member pointer selects the
    // alternative of the command variant: print and quit go to the window itself, the others to a
    // module's command object. Only the word wrap item sets the check mark flag.
    static const std::vector<Menu> menus = {
        {"fileMenu", QStringLiteral("ﾌｧｲﾙ(&F)"),
         {{"newAction", QStringLiteral("新規作成(&N)"), Qt::CTRL | Qt::Key_N, &DocumentCommands::newDocument},
          {"openAction", QStringLiteral("開く(&O)"), Qt::CTRL | Qt::Key_O, &DocumentCommands::open},
          {"saveAction", QStringLiteral("上書き保存(&S)"), Qt::CTRL | Qt::Key_S, &DocumentCommands::save},
          {"saveAsAction", QStringLiteral("名前を付けて保存(&A)..."), {}, &DocumentCommands::saveAs},
          separator("fileSeparator1"),
          {"printSetupAction", QStringLiteral("ﾍﾟｰｼﾞ設定(&T)..."), {}, &OutputCommands::setUpPrinter},
          {"printAction", QStringLiteral("印刷(&P)"), Qt::CTRL | Qt::Key_P, &MainWindow::print},
          separator("fileSeparator2"),
          {"exitAction", QStringLiteral("ﾎﾟﾐﾗの終了(&X)"), {}, &MainWindow::quit}}},
        {"editMenu", QStringLiteral("編集(&E)"),
         {{"undoAction", QStringLiteral("元に戻す(&U)"), Qt::CTRL | Qt::Key_Z, &EditingCommands::undo},
          separator("editSeparator1"),
          {"cutAction", QStringLiteral("切り取り(&T)"), Qt::CTRL | Qt::Key_X, &EditingCommands::cut},
          {"copyAction", QStringLiteral("ｺﾋﾟｰ(&C)"), Qt::CTRL | Qt::Key_C, &EditingCommands::copy},
          {"pasteAction", QStringLiteral("貼り付け(&P)"), Qt::CTRL | Qt::Key_V, &EditingCommands::paste},
          {"deleteAction", QStringLiteral("削除(&L)"), {}, &EditingCommands::deleteSelection},
          separator("editSeparator2"),
          {"selectAllAction", QStringLiteral("すべて選択(&A)"), {}, &EditingCommands::selectAll},
          {"dateTimeAction", QStringLiteral("日付と時刻(&D)"), {}, &EditingCommands::insertDateTime},
          separator("editSeparator3"),
          {"wordWrapAction", QStringLiteral("下端で折り返す(&H)"), {}, &EditingCommands::toggleWordWrap, true},
          separator("editSeparator4"),
          {"fontAction", QStringLiteral("ﾌｫﾝﾄ(&F)..."), {}, &EditingCommands::chooseFont}}},
        {"searchMenu", QStringLiteral("検索(&S)"),
         {{"findAction", QStringLiteral("検索(&F)..."), {}, &SearchCommands::find},
          {"findNextAction", QStringLiteral("次を検索(&N)"), Qt::Key_F3, &SearchCommands::findNext},
          {"replaceAction", QStringLiteral("置換(&R)..."), {}, &SearchCommands::replace}}},
        {"helpMenu", QStringLiteral("ﾍﾙﾌﾟ(&H)"),
         {{"helpTopicsAction", QStringLiteral("ﾄﾋﾟｯｸの検索(&H)"), {}, &OutputCommands::showHelp},
          separator("helpSeparator"),
          {"aboutAction", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)..."), {}, &OutputCommands::showAbout}}},
    };
    return menus;
}

const MenuTable::Menu& MenuTable::contextMenu()
{
    // These are commands of the Edit menu under object names of their own, so that a lookup by
    // name can tell the two sets apart.
    static const Menu menu = {
        "contextMenu",
        {},
        {{"contextUndoAction", QStringLiteral("元に戻す(&U)"), {}, &EditingCommands::undo},
         separator("contextSeparator"),
         {"contextCutAction", QStringLiteral("切り取り(&T)"), {}, &EditingCommands::cut},
         {"contextCopyAction", QStringLiteral("ｺﾋﾟｰ(&C)"), {}, &EditingCommands::copy},
         {"contextPasteAction", QStringLiteral("貼り付け(&P)"), {}, &EditingCommands::paste},
         {"contextDeleteAction", QStringLiteral("削除(&L)"), {}, &EditingCommands::deleteSelection}}};
    return menu;
}

// Skips separators and items without a key. The present table gives nine keys, from Ctrl+N to F3.
QList<QKeySequence> MenuTable::keys()
{
    QList<QKeySequence> keys;
    for (const Menu& menu : menuBar())
        for (const Item& item : menu.items)
            if (!item.key.isEmpty())
                keys.append(item.key);
    return keys;
}

} // namespace pomira
