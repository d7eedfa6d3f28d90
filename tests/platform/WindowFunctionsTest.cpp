// The drawing lock: one window at a time, released with nullptr.
#include "platform/WindowFunctions.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace pomira {
namespace {

TEST(LockWindowUpdateTest, LocksOneWindowUntilReleased)
{
    QWidget first;
    QWidget second;
    // Declared after its parent, the child is destroyed first, so the parent does not try to
    // delete a stack object.
    QWidget child(&first);
    EXPECT_TRUE(lockDrawing(&first));
    EXPECT_FALSE(first.updatesEnabled());
    EXPECT_FALSE(child.updatesEnabled());
    // Locking the same window again succeeds but does not nest: the single nullptr call below
    // releases it.
    EXPECT_TRUE(lockDrawing(&first));
    EXPECT_FALSE(lockDrawing(&second));
    EXPECT_TRUE(second.updatesEnabled());

    EXPECT_TRUE(lockDrawing(nullptr));
    EXPECT_TRUE(first.updatesEnabled());
    EXPECT_TRUE(child.updatesEnabled());
    EXPECT_TRUE(lockDrawing(nullptr));
    EXPECT_TRUE(lockDrawing(&second));
    EXPECT_TRUE(lockDrawing(nullptr));
}

TEST(LockWindowUpdateTest, ADestroyedLockedWindowFreesTheLock)
{
    {
        // The widget dies at the end of this scope still holding the lock, which must not block
        // the next window.
        QWidget gone;
        EXPECT_TRUE(lockDrawing(&gone));
    }
    QWidget other;
    EXPECT_TRUE(lockDrawing(&other));
    EXPECT_TRUE(lockDrawing(nullptr));
}

} // namespace
} // namespace pomira
