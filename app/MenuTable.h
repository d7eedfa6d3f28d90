// The main window's menus as one table: each item's object name, caption, key and command, in
// menu order. The window builds its menu bar and the editor's context menu from it.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <variant>
#include <vector>

namespace pomira {

class DocumentCommands;
class EditingCommands;
class MainWindow;
class OutputCommands;
class SearchCommands;

class MenuTable {
public:
    // What an item runs: a command of one module's command object, or of the window itself.
    using Command = std::variant<std::monostate, void (DocumentCommands::*)(), void (EditingCommands::*)(),
                                 void (SearchCommands::*)(), void (OutputCommands::*)(), void (MainWindow::*)()>;

    struct Item {
        const char* objectName;
        QString caption;  // empty for a separator line
        QKeySequence key; // empty for an item without one
        Command command;
        bool checkMark = false; // the item has a check mark, set when the window starts

        bool isSeparator() const { return caption.isEmpty(); }
    };

    struct Menu {
        const char* objectName;
        QString caption;
        std::vector<Item> items;
    };

    // The menu bar's menus, left to right.
    static const std::vector<Menu>& menuBar();
    // The editor's context menu: Edit commands without keys (its caption is empty).
    static const Menu& contextMenu();
    // The keys of the menu bar's items, in menu order.
    static QList<QKeySequence> keys();
};

} // namespace pomira
