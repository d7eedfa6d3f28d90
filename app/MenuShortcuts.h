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
// whatever the item's state.
class MenuShortcuts {
public:
    // Updates the items of `menu` as before it opens; false when that failed (it was reported).
    using Refresh = std::function<bool(QMenu& menu)>;

    MenuShortcuts(QWidget& window, Refresh refresh);

    // `item` of `menu` runs on `key`.
    void add(const QKeySequence& key, QAction& item, QMenu& menu);

private:
    void dispatch(QAction& item, QMenu& menu);

    QWidget& window_;
    Refresh refresh_;
};

} // namespace pomira
