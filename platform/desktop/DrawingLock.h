// Stops the drawing of a window for the life of an object, also when the work in between fails.
#pragma once

#include <QPointer>

class QWidget;

namespace pomira {

// The window and its children draw nothing while a lock holds; its release repaints the window
// once. A window whose drawing is already off (an outer lock) is left to the lock that stopped it.
class DrawingLock {
public:
    enum class When { Now, Later };

    // Later: nothing is stopped until lock().
    explicit DrawingLock(QWidget& window, When when = When::Now);
    ~DrawingLock();
    DrawingLock(const DrawingLock&) = delete;
    DrawingLock& operator=(const DrawingLock&) = delete;

    void lock();
    bool holds() const { return held_; }

private:
    QPointer<QWidget> window_;
    bool held_ = false;
};

} // namespace pomira
