// The menu keys of a window: one always-enabled window shortcut per key, which refreshes the
// item's menu and then runs the item only when the item and its menu are enabled.
#pragma once

#include <QKeySequence>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace pomira {

// Qt skips the key of a disabled QAction (the key then reaches the focus widget as a plain key
// press) and refreshes no menu before matching, so the window's own shortcut takes the key
// whatever the item's state. The item carries no shortcut of its own: its key shows as the text
// after a tab. A shortcut on the item would match too while the menu bar has the keyboard focus
// (after Alt or F10), and a key with two matches runs neither.
class MenuShortcuts {
public:
    // Updates the items of `menu` as before it opens; false when that failed (it was reported).
    using Refresh = std::function<bool(QMenu& menu)>;

    MenuShortcuts(QWidget& window, Refresh refresh);

    // `item` of `menu` runs on `key`.
    void add(const QKeySequence& key, QAction& item, QMenu& menu);

    // The caption of an item with `key`, as the menu shows it: the key after a tab.
    static QString captionWithKey(const QString& caption, const QKeySequence& key);

private:
    void dispatch(QAction& item, QMenu& menu);

    QWidget& window_;
    Refresh refresh_;
};

} // namespace pomira
