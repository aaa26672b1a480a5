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

    // A search that gives way (the search for the fewest pushes beside the
    // quicker ones) ends when another search finds the pool empty, and so
    // gives its states to the search that is still finding its way.
    void enterGivingWay() {
        std::lock_guard<std::mutex> lock(mutex_);
        ++givingWay_;
    }
    void leaveGivingWay() {
        std::lock_guard<std::mutex> lock(mutex_);
        --givingWay_;
        changed_.notify_all();
    }
    bool wanted() const { return wanted_.load(std::memory_order_relaxed); }
    // With the pool empty: asks the searches that give way to end and waits
    // (until the deadline at most) for their states. True when some came.
    bool claim(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (givingWay_ == 0) return free_ > 0;
        wanted_ = true;
        return changed_.wait_until(lock, deadline, [&] { return free_ > 0 || givingWay_ == 0; }) && free_ > 0;
    }

private:
    std::atomic<int64_t> free_;
    int64_t all_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int givingWay_ = 0;
    std::atomic<bool> wanted_{false};
};
