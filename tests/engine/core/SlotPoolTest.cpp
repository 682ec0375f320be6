/*
 * Checks that a SlotPool id, made of a slot index and a generation, stops working once its record
 * is removed or the pool is cleared. Slots are reused, and the generation tells a new record from
 * an old one at the same index.
 */
#include "engine/core/SlotPool.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(SlotPool, FirstUse) {
    SlotPool<std::string> pool;
    SlotId a = pool.Emplace("alpha");
    ASSERT_TRUE(a);
    EXPECT_EQ(*pool.Get(a), "alpha");
    EXPECT_EQ(pool.LiveCount(), 1u);
    EXPECT_TRUE(pool.Remove(a));
    EXPECT_EQ(pool.Get(a), nullptr);
    EXPECT_EQ(pool.LiveCount(), 0u);
}

TEST(SlotPool, RefusesNoneStaleAndDoubleRemove) {
    SlotPool<int> pool;
    EXPECT_EQ(pool.Get(SlotId{}), nullptr);
    EXPECT_FALSE(pool.Remove(SlotId{}));
    // The pool is empty, so index 99 has to be refused by its range before a slot is read.
    EXPECT_EQ(pool.Get(SlotId{99, 1}), nullptr);

    SlotId a = pool.Emplace(1);
    ASSERT_TRUE(pool.Remove(a));
    EXPECT_FALSE(pool.Remove(a));  // double free
    SlotId b = pool.Emplace(2);    // reuses the slot with a new generation
    EXPECT_EQ(b.index, a.index);
    EXPECT_NE(b.generation, a.generation);
    EXPECT_EQ(pool.Get(a), nullptr);
    EXPECT_FALSE(pool.Remove(a));  // the stale id must not free the new record
    EXPECT_EQ(*pool.Get(b), 2);
}

TEST(SlotPool, RecordsStayPutAndClearRefusesOldIds) {
    SlotPool<int> pool;
    SlotId first = pool.Emplace(7);
    int* p = pool.Get(first);
    for (int i = 0; i < 1000; ++i) pool.Emplace(i);
    EXPECT_EQ(p, pool.Get(first));

    int sum = 0;
    pool.ForEach([&](SlotId, int& v) { sum += v; });
    // The first record adds 7 and the values 0 to 999 add 499500, which makes 499507.
    EXPECT_EQ(sum, 7 + 999 * 1000 / 2);

    pool.Clear();
    EXPECT_EQ(pool.LiveCount(), 0u);
    EXPECT_EQ(pool.Get(first), nullptr);
}

}  // namespace
}  // namespace engine
