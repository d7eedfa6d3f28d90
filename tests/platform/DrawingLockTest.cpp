// The drawing lock: a window and its children draw nothing while it holds; an inner lock leaves
// the window to the outer one.
#include "platform/desktop/DrawingLock.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace pomira {
namespace {

TEST(DrawingLockTest, StopsTheWindowAndItsChildrenUntilReleased)
{
    QWidget window;
    QWidget child(&window);
    {
        DrawingLock lock(window);
        EXPECT_TRUE(lock.holds());
        EXPECT_FALSE(window.updatesEnabled());
        EXPECT_FALSE(child.updatesEnabled());
    }
    EXPECT_TRUE(window.updatesEnabled());
    EXPECT_TRUE(child.updatesEnabled());
}

TEST(DrawingLockTest, AnInnerLockDoesNotReleaseTheOuterOne)
{
    QWidget window;
    DrawingLock outer(window);
    {
        DrawingLock inner(window);
        EXPECT_FALSE(inner.holds());
    }
    EXPECT_FALSE(window.updatesEnabled());
}

TEST(DrawingLockTest, ALaterLockStopsNothingUntilTaken)
{
    QWidget window;
    {
        DrawingLock lock(window, DrawingLock::When::Later);
        EXPECT_FALSE(lock.holds());
        EXPECT_TRUE(window.updatesEnabled());
    }
    EXPECT_TRUE(window.updatesEnabled());
    {
        DrawingLock lock(window, DrawingLock::When::Later);
        lock.lock();
        lock.lock();
        EXPECT_FALSE(window.updatesEnabled());
    }
    EXPECT_TRUE(window.updatesEnabled());
}

TEST(DrawingLockTest, AWindowDestroyedWhileLockedIsNotTouched)
{
    auto window = std::make_unique<QWidget>();
    DrawingLock lock(*window);
    window.reset();
    // The release at the end of the scope finds no window.
    EXPECT_TRUE(lock.holds());
}

} // namespace
} // namespace pomira
