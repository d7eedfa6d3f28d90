// The wait cursor for as long as an object of this class lives (a whole file read or written).
#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace pomira {

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace pomira
