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
    QWidget child(&first);
    EXPECT_TRUE(LockWindowUpdate(&first));
    EXPECT_FALSE(first.updatesEnabled());
    EXPECT_FALSE(child.updatesEnabled());
    EXPECT_TRUE(LockWindowUpdate(&first));
    EXPECT_FALSE(LockWindowUpdate(&second));
    EXPECT_TRUE(second.updatesEnabled());

    EXPECT_TRUE(LockWindowUpdate(nullptr));
    EXPECT_TRUE(first.updatesEnabled());
    EXPECT_TRUE(child.updatesEnabled());
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    EXPECT_TRUE(LockWindowUpdate(&second));
    EXPECT_TRUE(LockWindowUpdate(nullptr));
}

TEST(LockWindowUpdateTest, ADestroyedLockedWindowFreesTheLock)
{
    {
        QWidget gone;
        EXPECT_TRUE(LockWindowUpdate(&gone));
    }
    QWidget other;
    EXPECT_TRUE(LockWindowUpdate(&other));
    EXPECT_TRUE(LockWindowUpdate(nullptr));
}

} // namespace
} // namespace pomira
