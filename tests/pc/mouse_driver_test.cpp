// SPDX-License-Identifier: GPL-2.0-or-later
// The resident mouse driver behind INT 33h: positions, release counts,
// and presses too short for the program's polls.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pc/pc.h"
#include "support/test_machine.h"

namespace {

using Machine = TestMachine<>;

}  // namespace

TEST(MouseDriver, PositionIsClampedAndReleasesAreCounted) {
    Machine m;
    Registers r{};
    r.ax = 0;
    int33(r);
    EXPECT_EQ(r.bx, 2);
    r = Registers{};
    r.ax = 4;
    r.cx = 700;
    r.dx = 0;
    int33(r);
    EXPECT_EQ(mouseDriver.x, 639);
    mouseDriverButtons(1);
    mouseDriverButtons(0);
    mouseDriverButtons(1);
    mouseDriverButtons(0);
    // The second release is counted once its press has been read and has
    // lasted the shortest click.
    r = Registers{};
    r.ax = 3;
    int33(r);
    m.host().waitUntil(m.host().nowMicros() + minimumClickMicros);
    r = Registers{};
    r.ax = 6;
    r.bx = 0;
    int33(r);
    EXPECT_EQ(r.bx, 2);
    r.ax = 6;
    r.bx = 0;
    int33(r);
    EXPECT_EQ(r.bx, 0);  // counted afresh after each call
}

TEST(MouseDriver, APressIsReadAsHeldAtLeastOnceAndForTheShortestClick) {
    // The left button's presses and releases against the game's reads of
    // function 3, on a time line in milliseconds: 'D' down, 'U' up, 'r' a
    // read. What the reads answered, in turn, and the driver's counts.
    struct Case {
        const char* name;
        std::vector<std::pair<int, char>> timeline;
        std::string reads;  // the left button in each read, in order
        int presses, releases;
    } cases[] = {
        {"a tap between two reads",
         {{0, 'r'}, {5, 'D'}, {8, 'U'}, {10, 'r'}, {20, 'r'}, {200, 'r'}},
         "0110",
         1,
         1},
        // The shortest click counts from the first read that sees the press.
        {"a tap long before the next read",
         {{0, 'D'}, {1, 'U'}, {900, 'r'}, {910, 'r'}, {1000, 'r'}},
         "110",
         1,
         1},
        {"a click held over reads",
         {{0, 'r'}, {5, 'D'}, {10, 'r'}, {20, 'r'}, {150, 'U'}, {160, 'r'}},
         "0110",
         1,
         1},
        {"a press still held", {{0, 'r'}, {5, 'D'}, {10, 'r'}, {20, 'r'}}, "011", 1, 0},
        {"two taps between two reads",
         {{0, 'r'}, {2, 'D'}, {3, 'U'}, {4, 'D'}, {5, 'U'}, {10, 'r'}, {200, 'r'}},
         "010",
         2,
         2},
        {"a click let go just after a read",
         {{0, 'D'}, {10, 'r'}, {11, 'U'}, {20, 'r'}, {150, 'r'}},
         "110",
         1,
         1},
        {"a tap, then a press held",
         {{0, 'D'}, {1, 'U'}, {2, 'D'}, {10, 'r'}, {20, 'r'}, {300, 'U'}, {310, 'r'}},
         "110",
         2,
         2},
        // A long press (a finger held on a button) is a held button for
        // every read while it lasts, and let go at once after it.
        {"a long press, read every 50 ms",
         {{0, 'r'},
          {10, 'D'},
          {50, 'r'},
          {100, 'r'},
          {150, 'r'},
          {200, 'r'},
          {250, 'r'},
          {300, 'r'},
          {350, 'r'},
          {400, 'r'},
          {410, 'U'},
          {411, 'r'}},
         "0111111110",
         1,
         1},
        // A tap is a move and a press at once ('M' moves the pointer, 'T'
        // is the press of a tap on a touch screen). The
        // menu reads the buttons four times a round, and when the pointer
        // comes onto a button it draws that button lit (a third of a
        // second) before it polls again: the press waits until reads have
        // seen the new place four times and for 100 ms, so that the rounds
        // after the drawing have it.
        {"a tap with a move, read by a round of four",
         {{0, 'M'},
          {0, 'T'},
          {1, 'U'},
          {10, 'r'},
          {10, 'r'},
          {10, 'r'},
          {340, 'r'},
          {341, 'r'},
          {341, 'r'},
          {341, 'r'},
          {341, 'r'},
          {600, 'r'}},
         "00001111"
         "0",
         1,
         1},
        // The same round with the host waking late (160 ms) for the first
        // read after the press was shown: the round's reads still see it.
        {"a tap with a move, the first read after it late",
         {{0, 'M'},
          {0, 'T'},
          {1, 'U'},
          {10, 'r'},
          {10, 'r'},
          {10, 'r'},
          {340, 'r'},
          {500, 'r'},
          {501, 'r'},
          {501, 'r'},
          {501, 'r'},
          {700, 'r'}},
         "0000"
         "11110",
         1,
         1},
        // A finger that moves on with the press down: the press shows after
        // four reads and 100 ms all the same.
        {"a press with the pointer moving on",
         {{0, 'r'},
          {5, 'M'},
          {5, 'T'},
          {10, 'M'},
          {10, 'r'},
          {20, 'M'},
          {20, 'r'},
          {30, 'r'},
          {40, 'r'},
          {100, 'r'},
          {120, 'r'},
          {130, 'r'}},
         "00000001",
         1,
         0},
        // The mouse's own press comes where the pointer is: at once.
        {"a click with a move", {{0, 'r'}, {5, 'M'}, {5, 'D'}, {10, 'r'}, {300, 'r'}}, "011", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;
        Registers r{};
        r.ax = 0;
        int33(r);
        std::string reads;
        for (auto [ms, what] : c.timeline) {
            m.host().waitUntil(int64_t(ms) * 1000 + 1000000);
            if (what == 'D') mouseDriverButtons(mouseDriver.buttons | 1);
            if (what == 'T') {
                mouseDriverNextPressIsTap();
                mouseDriverButtons(mouseDriver.buttons | 1);
            }
            if (what == 'U') mouseDriverButtons(mouseDriver.buttons & ~1);
            if (what == 'M') mouseDriverMoveTo(mouseDriver.x + 10, mouseDriver.y);
            if (what == 'r') {
                r = Registers{};
                r.ax = 3;
                int33(r);
                reads += char('0' + (r.bx & 1));
            }
        }
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(mouseDriver.pressCount[0], c.presses);
        r = Registers{};
        r.ax = 6;
        r.bx = 0;
        int33(r);
        EXPECT_EQ(r.bx, c.releases);
    }
}

TEST(MouseDriver, AReleaseHeldBackIsCountedWhenReportedForEachButton) {
    Machine m;
    Registers r{};
    r.ax = 0;
    int33(r);
    m.host().waitUntil(1000000);
    // A right-button tap, the left button held.
    mouseDriverButtons(2);
    mouseDriverButtons(1);
    auto release = [&](int button) {
        r = Registers{};
        r.ax = 6;
        r.bx = uint16_t(button);
        int33(r);
        return std::pair<int, int>(r.ax, r.bx);  // the buttons, the releases
    };
    auto read = [&] {
        r = Registers{};
        r.ax = 3;
        int33(r);
        return int(r.bx);
    };
    // Function 6 answers the buttons as function 3 would and counts no
    // release before it is reported.
    EXPECT_EQ(release(1), std::make_pair(3, 0));
    EXPECT_EQ(read(), 3);
    m.host().waitUntil(1000000 + minimumClickMicros);
    EXPECT_EQ(read(), 1);
    EXPECT_EQ(release(1), std::make_pair(1, 1));
    // A reset forgets a press the program never read.
    mouseDriverButtons(0);
    mouseDriverButtons(4);
    mouseDriverButtons(0);
    r = Registers{};
    r.ax = 0;
    int33(r);
    EXPECT_EQ(read(), 0);
}

TEST(MouseDriver, WithoutADriverTheRegistersComeBackUnchanged) {
    Machine m("nomouse\n");
    EXPECT_FALSE(int33VectorSet());
    Registers r{};
    r.ax = 3;
    r.cx = 700;
    int33(r);
    EXPECT_EQ(r.cx, 700);
    EXPECT_EQ(r.bx, 0);
}
