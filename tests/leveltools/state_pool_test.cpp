// SPDX-License-Identifier: GPL-2.0-or-later
// The states shared by the searches of one level: taking and giving back,
// and a search that gives way to another that has run out of room.
#include "leveltools/state_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

TEST(StatePool, TakesNoMoreThanItHoldsAndTakesBackWhatIsGiven) {
    StatePool pool(100);
    EXPECT_EQ(pool.take(60), 60);
    EXPECT_EQ(pool.take(60), 40);
    EXPECT_EQ(pool.take(1), 0);
    pool.give(25);
    EXPECT_EQ(pool.take(60), 25);
    EXPECT_EQ(pool.all(), 100);
}

// With no search giving way, an empty pool answers at once, whatever the
// deadline.
TEST(StatePool, AClaimWithNoSearchGivingWayDoesNotWait) {
    StatePool pool(10);
    ASSERT_EQ(pool.take(10), 10);
    Clock::time_point asked = Clock::now();
    EXPECT_FALSE(pool.claim(asked + std::chrono::hours(1)));
    EXPECT_LT(Clock::now() - asked, milliseconds(500));
    EXPECT_FALSE(pool.wanted());
}

// The search that gives way sees the claim, gives its states back and
// leaves; the claiming search then takes them.
TEST(StatePool, ASearchGivingWayHandsItsStatesToAClaim) {
    StatePool pool(100);
    ASSERT_EQ(pool.take(100), 100);  // 40 for the one giving way, 60 for the other
    pool.enterGivingWay();
    bool sawClaim = false;
    std::thread givingWay([&] {
        Clock::time_point until = Clock::now() + std::chrono::seconds(10);
        while (!pool.wanted() && Clock::now() < until) std::this_thread::sleep_for(milliseconds(1));
        sawClaim = pool.wanted();
        if (sawClaim) pool.give(40);
        pool.leaveGivingWay();
    });
    EXPECT_TRUE(pool.claim(Clock::now() + std::chrono::seconds(30)));
    givingWay.join();
    EXPECT_TRUE(sawClaim);
    EXPECT_EQ(pool.take(100), 40);
    // It has left: a later claim no longer waits for it.
    EXPECT_FALSE(pool.claim(Clock::now() + std::chrono::hours(1)));
}

// A search that gives way but ends without states to give back (or is slow
// to) does not hold the claim past its deadline, nor past its leaving.
TEST(StatePool, AClaimEndsAtItsDeadlineOrWhenTheSearchGivingWayLeaves) {
    StatePool pool(10);
    ASSERT_EQ(pool.take(10), 10);
    pool.enterGivingWay();
    Clock::time_point asked = Clock::now();
    EXPECT_FALSE(pool.claim(asked + milliseconds(50)));
    EXPECT_GE(Clock::now() - asked, milliseconds(50));
    std::thread leaving([&] {
        std::this_thread::sleep_for(milliseconds(20));
        pool.leaveGivingWay();
    });
    asked = Clock::now();
    EXPECT_FALSE(pool.claim(asked + std::chrono::seconds(20)));
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(10));
    leaving.join();
}

}  // namespace
