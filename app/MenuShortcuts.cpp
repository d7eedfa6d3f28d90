// The menu keys of a window.
#include "app/MenuShortcuts.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

#include <utility>

namespace pomira {

MenuShortcuts::MenuShortcuts(QWidget& window, Refresh refresh) : window_(window), refresh_(std::move(refresh)) {}

void MenuShortcuts::add(const QKeySequence& key, QAction& item, QMenu& menu)
{
    auto* shortcut = new QShortcut(key, &window_);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(true);
    QObject::connect(shortcut, &QShortcut::activated, &window_, [this, &item, &menu] { dispatch(item, menu); });
    QObject::connect(shortcut, &QShortcut::activatedAmbiguously, &window_, [this, &item, &menu] { dispatch(item, menu); });
}

QString MenuShortcuts::captionWithKey(const QString& caption, const QKeySequence& key)
{
    return key.isEmpty() ? caption : caption + u'\t' + key.toString(QKeySequence::NativeText);
}

void MenuShortcuts::dispatch(QAction& item, QMenu& menu)
{
    // A refresh that failed has been reported; the command does not run on stale states.
    if (!refresh_(menu))
        return;
    if (menu.menuAction()->isEnabled() && menu.isEnabled() && item.isEnabled())
        item.trigger();
}

} // namespace pomira
