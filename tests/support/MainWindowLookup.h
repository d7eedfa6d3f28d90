// The program's main window among the top-level widgets, also while it is being built.
#pragma once

#include "app/MainWindow.h"

#include <QApplication>

namespace pomira::test {

inline MainWindow* findMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(widget))
            return window;
    return nullptr;
}

} // namespace pomira::test
