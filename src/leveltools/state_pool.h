// SPDX-License-Identifier: GPL-2.0-or-later
// The states the searches of one level may keep between them. A search
// takes its share when it starts and gives back all it took when it ends;
// one that has filled its share takes more from what the searches that
// ended gave back, so that the memory of a search that stopped (out of
// room, or through every state its pruning leaves) is not left unused
// while another runs on.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class StatePool {
public:
    explicit StatePool(int64_t states) : free_(states), all_(states) {}
    // Up to want states, as many as are free.
    int64_t take(int64_t want) {
        int64_t have = free_.load();
        while (true) {
            int64_t got = std::min(want, have);
            if (got <= 0) return 0;
            if (free_.compare_exchange_weak(have, have - got)) return got;
        }
    }
    void give(int64_t states) {
        std::lock_guard<std::mutex> lock(mutex_);
        free_ += states;
        changed_.notify_all();
    }
    int64_t all() const { return all_; }

    // How far a search gives way to the others when the pool is empty.
    // A search improving on a solution found gives way to every other; the
    // search for the fewest pushes (beside the quicker ones) to those still
    // looking for a first solution, which give way to none: on a level so
    // big that they fill the memory, it would not have proven a minimum in
    // time.
    enum Rank { improving = 0, proving = 1, finding = 2 };

    void enterGivingWay(Rank rank) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++givingWay_[rank];
    }
    void leaveGivingWay(Rank rank) {
        std::lock_guard<std::mutex> lock(mutex_);
        --givingWay_[rank];
        changed_.notify_all();
    }
    // True when a search of a higher rank than rank has claimed: a search
    // giving way at rank then ends, and gives its states back.
    bool wanted(Rank rank) const { return wanted_.load(std::memory_order_relaxed) > rank; }
    // With the pool empty: asks the searches that give way below rank to
    // end and waits (until the deadline at most) for their states. True
    // when some came.
    bool claim(Rank rank, std::chrono::steady_clock::time_point deadline) {
        std::unique_lock<std::mutex> lock(mutex_);
        auto below = [&] {
            int searches = 0;
            for (int r = 0; r < rank; ++r) searches += givingWay_[r];
            return searches;
        };
        if (below() == 0) return free_ > 0;
        if (wanted_.load() < rank) wanted_ = rank;
        return changed_.wait_until(lock, deadline, [&] { return free_ > 0 || below() == 0; }) && free_ > 0;
    }

private:
    std::atomic<int64_t> free_;
    int64_t all_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int givingWay_[finding] = {};  // the searches giving way, by rank
    std::atomic<int> wanted_{-1};  // the highest rank that claimed
};
