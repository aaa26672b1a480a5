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
    EXPECT_FALSE(pool.claim(StatePool::finding, asked + std::chrono::hours(1)));
    EXPECT_LT(Clock::now() - asked, milliseconds(500));
    EXPECT_FALSE(pool.wanted(StatePool::improving));
}

// A search giving way sees a claim of a higher rank, gives its states back
// and leaves; the claiming search then takes them. A claim of its own rank
// or lower neither waits for it nor makes it end.
TEST(StatePool, ASearchGivingWayHandsItsStatesToAClaimOfAHigherRank) {
    struct Case {
        StatePool::Rank givingWay, claiming;
        bool handed;
    };
    for (Case c : {Case{StatePool::proving, StatePool::finding, true},
                   Case{StatePool::improving, StatePool::finding, true},
                   Case{StatePool::improving, StatePool::proving, true},
                   Case{StatePool::proving, StatePool::proving, false},
                   Case{StatePool::proving, StatePool::improving, false}}) {
        SCOPED_TRACE(testing::Message() << "giving way " << c.givingWay << ", claiming " << c.claiming);
        StatePool pool(100);
        ASSERT_EQ(pool.take(100), 100);  // 40 for the one giving way, 60 for the other
        pool.enterGivingWay(c.givingWay);
        bool sawClaim = false;
        std::thread givingWay([&] {
            Clock::time_point until =
                Clock::now() + (c.handed ? std::chrono::seconds(10) : milliseconds(200));
            while (!pool.wanted(c.givingWay) && Clock::now() < until)
                std::this_thread::sleep_for(milliseconds(1));
            sawClaim = pool.wanted(c.givingWay);
            if (sawClaim) pool.give(40);
            pool.leaveGivingWay(c.givingWay);
        });
        Clock::time_point asked = Clock::now();
        EXPECT_EQ(pool.claim(c.claiming, asked + std::chrono::seconds(30)), c.handed);
        if (!c.handed) {
            EXPECT_LT(Clock::now() - asked, milliseconds(100));
        }
        givingWay.join();
        EXPECT_EQ(sawClaim, c.handed);
        EXPECT_EQ(pool.take(100), c.handed ? 40 : 0);
        // It has left: a later claim no longer waits for it.
        EXPECT_FALSE(pool.claim(StatePool::finding, Clock::now() + std::chrono::hours(1)));
    }
}

// A search that gives way but ends without states to give back (or is slow
// to) does not hold the claim past its deadline, nor past its leaving.
TEST(StatePool, AClaimEndsAtItsDeadlineOrWhenTheSearchGivingWayLeaves) {
    StatePool pool(10);
    ASSERT_EQ(pool.take(10), 10);
    pool.enterGivingWay(StatePool::proving);
    Clock::time_point asked = Clock::now();
    EXPECT_FALSE(pool.claim(StatePool::finding, asked + milliseconds(50)));
    EXPECT_GE(Clock::now() - asked, milliseconds(50));
    std::thread leaving([&] {
        std::this_thread::sleep_for(milliseconds(20));
        pool.leaveGivingWay(StatePool::proving);
    });
    asked = Clock::now();
    EXPECT_FALSE(pool.claim(StatePool::finding, asked + std::chrono::seconds(20)));
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(10));
    leaving.join();
}

}  // namespace
