// SPDX-License-Identifier: GPL-2.0-or-later
// The level solver on small levels: the fewest pushes against a plain
// search over every position, unsolvable and invalid levels, limits, and
// the replay of solutions under the step rule.
#include "leveltools/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "leveltools/level_text.h"

namespace {

LevelGrid level(const std::string& text) {
    LevelGrid g;
    std::string error;
    EXPECT_TRUE(parseLevel(text, g, error)) << error << "\n" << text;
    return g;
}

// The fewest pushes by brute force: every position (figure cell and box
// cells) is visited, walking costs nothing and a push costs one. -1 when no
// position is solved.
int bruteForcePushes(const LevelGrid& grid) {
    struct Pos {
        int fc, fr;
        std::vector<int> boxes;  // c * boardRows + r, sorted
        bool operator<(const Pos& o) const { return std::tie(fc, fr, boxes) < std::tie(o.fc, o.fr, o.boxes); }
    };
    Pos start{-1, -1, {}};
    for (int r = 0; r < boardRows; ++r)
        for (int c = 0; c < boardColumns; ++c) {
            if (grid.floorLayer[c][r] == floorStart) start.fc = c, start.fr = r;
            if (grid.blockLayer[c][r] == blockBox) start.boxes.push_back(c * boardRows + r);
        }
    std::sort(start.boxes.begin(), start.boxes.end());
    std::map<Pos, int> best;
    std::deque<std::pair<Pos, int>> queue{{start, 0}};
    const int dc[4] = {0, 0, -1, 1}, dr[4] = {-1, 1, 0, 0};
    while (!queue.empty()) {
        // A named pair rather than a structured binding: clang 14 does not
        // let the lambdas below capture a binding.
        const std::pair<Pos, int> front = queue.front();
        queue.pop_front();
        const Pos& p = front.first;
        const int cost = front.second;
        auto it = best.find(p);
        if (it != best.end() && it->second <= cost) continue;
        best[p] = cost;
        bool solved = true;
        for (int b : p.boxes) solved &= grid.floorLayer[b / boardRows][b % boardRows] == floorStorage;
        if (solved) return cost;
        auto boxAt = [&](int c, int r) {
            return std::binary_search(p.boxes.begin(), p.boxes.end(), c * boardRows + r);
        };
        // Walls and the board as the play rules see them; the box cells of
        // the file are plain floor once their boxes have gone.
        auto block = [&](int c, int r) -> int {
            if (boxAt(c, r)) return blockBox;
            int16_t b = grid.blockLayer[c][r];
            return b == blockBox ? blockEmpty : b;
        };
        auto on = [](int c, int r) { return c >= 0 && c < boardColumns && r >= 0 && r < boardRows; };
        for (int d = 0; d < 4; ++d) {
            int tc = p.fc + dc[d], tr = p.fr + dr[d];
            if (!on(tc, tr) || block(tc, tr) == blockWall) continue;
            Pos q = p;
            q.fc = tc, q.fr = tr;
            if (block(tc, tr) == blockBox) {
                int bc = tc + dc[d], br = tr + dr[d];
                if (!on(bc, br) || block(bc, br) != blockEmpty) continue;
                for (int& b : q.boxes)
                    if (b == tc * boardRows + tr) b = bc * boardRows + br;
                std::sort(q.boxes.begin(), q.boxes.end());
                queue.push_back({q, cost + 1});
            } else {
                queue.push_front({q, cost});
            }
        }
    }
    return -1;
}

// A room drawn by next(range): w x h inside, a wall in about one cell of
// six, boxes or one box more (fewest boxes or fewest + 1), away from the
// outer wall, and one or two storage places more than boxes now and then.
template <typename Next>
std::string drawRoom(Next& next, int w, int h, int fewest) {
    std::vector<std::string> rows(h + 2, std::string(w + 2, '#'));
    for (int r = 1; r <= h; ++r)
        for (int c = 1; c <= w; ++c) rows[r][c] = next(6) == 0 ? '#' : ' ';
    int boxes = fewest + static_cast<int>(next(2)),
        places = boxes + (next(3) == 0 ? 1 + static_cast<int>(next(2)) : 0);
    // Boxes off the outer wall, where most would be stuck at once.
    auto drop = [&](char sign) {
        int edge = sign == '$' ? 1 : 0;
        for (;;) {
            int c = 1 + edge + static_cast<int>(next(w - 2 * edge));
            int r = 1 + edge + static_cast<int>(next(h - 2 * edge));
            if (rows[r][c] == ' ') {
                rows[r][c] = sign;
                return;
            }
        }
    };
    for (int i = 0; i < boxes; ++i) drop('$');
    for (int i = 0; i < places; ++i) drop('.');
    drop('@');
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

}  // namespace

TEST(Solver, FindsTheFewestPushesOfSmallLevels) {
    struct Case {
        const char* what;
        const char* text;
        int pushes;
    };
    const Case cases[] = {
        {"one push", "#####\n#@$.#\n#####\n", 1},
        {"round the corner", "#######\n#     #\n# $ @ #\n#.    #\n#######\n", 2},
        {"a stored box stays", "######\n#*@$.#\n######\n", 1},
        {"no boxes at all", "####\n#@ #\n####\n", 0},
        {"two boxes, each next to a place",
         "########\n"
         "#  .   #\n"
         "# $$ @ #\n"
         "#  .   #\n"
         "########\n",
         3},
        {"round a corner with two boxes",
         " #####\n"
         " #. .#\n"
         "## @ #\n"
         "#  $$#\n"
         "#    #\n"
         "######\n",
         5},
        {"a niche",
         "  #####\n"
         "  #   ###\n"
         "  # $ $ #\n"
         "  ## @  #\n"
         "   ## ..#\n"
         "    #####\n",
         9},
        {"three boxes",
         "  ########\n"
         "  #   .  #\n"
         " ##$    .#\n"
         " #       #\n"
         " #.@ $ $ #\n"
         " #   #####\n"
         " #####\n",
         18},
    };
    for (const Case& c : cases) {
        LevelGrid g = level(c.text);
        int oracle = bruteForcePushes(g);
        if (c.pushes >= 0) {
            EXPECT_EQ(oracle, c.pushes) << c.what;
        }
        // One thread, the searches one after the other; three, side by
        // side; four, the two searches backwards side by side as well.
        for (int threads : {1, 3, 4}) {
            SolverLimits limits;
            limits.threads = threads;
            SolveResult r = solveLevel(g, limits);
            ASSERT_EQ(r.status, SolveStatus::minimal) << c.what << ": " << r.message;
            EXPECT_EQ(r.pushes, oracle) << c.what << ", " << threads << " threads";
            int replayed = -1;
            std::string error;
            EXPECT_TRUE(replaySolution(g, r.solution, replayed, error)) << c.what << ": " << error << "\n"
                                                                        << r.solution;
            EXPECT_EQ(replayed, r.pushes) << c.what;
        }
    }
}

TEST(Solver, PushesABoxThroughATunnelInOneMoveWithTheFewestPushes) {
    // A tunnel (one wide, walls on both sides, no storage place, no way
    // round) is passed in one move of the search, its pushes all counted;
    // a box stops on a storage place inside it and, where the figure can
    // get round to its far side, on every cell.
    struct Case {
        const char* what;
        const char* text;
    };
    const Case cases[] = {
        {"a long tunnel between two rooms",
         "######\n"
         "#    #############\n"
         "#@ $             .#\n"
         "#    ########     #\n"
         "######      #######\n"},
        {"two boxes past a storage place inside the tunnel",
         "######\n"
         "#    #########\n"
         "#@ $       . .#\n"
         "# $  #########\n"
         "#    #\n"
         "######\n"},
        {"a corridor the figure can go round",
         "##########\n"
         "#        #\n"
         "# ###### #\n"
         "#.  $  @ #\n"
         "##########\n"},
        {"a corridor the box must leave the way it came",
         "##########\n"
         "#        #\n"
         "### #### #\n"
         "#.@$     #\n"
         "##########\n"},
    };
    for (const Case& c : cases) {
        LevelGrid g = level(c.text);
        int oracle = bruteForcePushes(g);
        ASSERT_GT(oracle, 0) << c.what;
        SolveResult r = solveLevel(g);
        ASSERT_EQ(r.status, SolveStatus::minimal) << c.what << ": " << r.message;
        EXPECT_EQ(r.pushes, oracle) << c.what;
        int replayed = -1;
        std::string error;
        EXPECT_TRUE(replaySolution(g, r.solution, replayed, error)) << c.what << ": " << error;
        EXPECT_EQ(replayed, r.pushes) << c.what;
    }
    // In one move: the long tunnel's eight cells cost the two searches no
    // state of their own (they store 34 states when the box stops on each).
    SolveResult r = solveLevel(level(cases[0].text));
    EXPECT_LT(r.states, 26);
}

TEST(Solver, AgreesWithBruteForceOnDrawnRooms) {
    // Rooms drawn by a fixed sequence of numbers: 6 x 5 inside, a wall in
    // about one cell of six, two or three boxes away from the outer wall and one or two storage
    // places more than boxes now and then, so the lower bound meets both
    // equal and unequal counts. The fewest pushes (or no solution) must be
    // the plain search's, and every solution must play.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    int solvedRooms = 0;
    for (int room = 0; room < 150; ++room) {
        std::string text = drawRoom(next, 6, 5, 2);
        std::vector<CollectionLevel> read = readCollection(text);
        ASSERT_EQ(read.size(), 1u) << text;
        ASSERT_TRUE(read[0].playable) << read[0].refusal << "\n" << text;
        const LevelGrid& g = read[0].grid;
        int oracle = bruteForcePushes(g);
        SolveResult r = solveLevel(g);
        if (oracle < 0) {
            EXPECT_TRUE(r.status == SolveStatus::unsolvable) << solveStatusText(r.status) << "\n" << text;
            continue;
        }
        ++solvedRooms;
        ASSERT_EQ(r.status, SolveStatus::minimal) << r.message << "\n" << text;
        EXPECT_EQ(r.pushes, oracle) << text;
        int replayed = -1;
        std::string error;
        EXPECT_TRUE(replaySolution(g, r.solution, replayed, error)) << error << "\n" << text;
        EXPECT_EQ(replayed, r.pushes) << text;
    }
    // The drawing gives solvable rooms as well as unsolvable ones.
    EXPECT_GT(solvedRooms, 40);
}

TEST(Solver, TheQuickerSearchesAloneFindASolutionWheneverThereIsOne) {
    // What the quicker searches forwards leave out (pushes other than those
    // of a PI corral's fence, a goal room's free order, stops inside a
    // tunnel) may cost pushes, never every solution; the searches
    // backwards pull a box only where some box could be pushed to from its
    // start and from where a storage place is reached; the one forwards in
    // box moves takes every single push as a move of its own too, and its
    // solutions, written out push by push from its moves, must play. Each
    // way is tried alone (backwards only with as many places as boxes). The search for
    // the fewest pushes judges whether there is a solution. First three
    // drawn rooms: in two, a
    // corral holds an empty storage place that may stay empty (more places
    // than boxes, every fence box home), so no fence box has to move; in
    // the third, the bold PI rule cuts every solution, so the safe one must
    // take over. In the fourth, played backwards, boxes stand for a while
    // so that none of them can be pulled, until a box that is not held
    // moves: only boxes held by held boxes stay held for good. Then more
    // drawn rooms.
    std::vector<std::string> rooms = {
        "##########\n"
        "## #    ##\n"
        "###. .   #\n"
        "#. # @$# #\n"
        "# ..$    #\n"
        "# ## $ $ #\n"
        "# #     ##\n"
        "##########\n",
        "##########\n"
        "#  .#  # #\n"
        "##.#  $#.#\n"
        "#   # $. #\n"
        "# @  $   #\n"
        "#..$#$   #\n"
        "# #     ##\n"
        "##########\n",
        "##########\n"
        "# .  #   #\n"
        "#  @   $##\n"
        "#  #$ $$.#\n"
        "#.     $ #\n"
        "#.    #  #\n"
        "# # .#  .#\n"
        "##########\n",
        "##########\n"
        "#        #\n"
        "#.#$@ $. #\n"
        "#   # $  #\n"
        "#        #\n"
        "#.$.# $$##\n"
        "#   ##. .#\n"
        "##########\n",
    };
    uint32_t seed = 4242;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int room = 0; room < 300; ++room) rooms.push_back(drawRoom(next, 8, 6, 4));
    int solvedRooms = 0, pulledRooms = 0;
    for (const std::string& text : rooms) {
        std::vector<CollectionLevel> read = readCollection(text);
        ASSERT_EQ(read.size(), 1u) << text;
        ASSERT_TRUE(read[0].playable) << read[0].refusal << "\n" << text;
        const LevelGrid& g = read[0].grid;
        SolveResult r = solveLevel(g);
        ASSERT_TRUE(r.status == SolveStatus::unsolvable || r.status == SolveStatus::minimal)
            << r.message << "\n"
            << text;
        bool square = std::count(text.begin(), text.end(), '$') == std::count(text.begin(), text.end(), '.');
        solvedRooms += r.status == SolveStatus::minimal;
        pulledRooms += r.status == SolveStatus::minimal && square;
        for (SearchWays way : {SearchWays::forwards, SearchWays::boxMoves, SearchWays::backwards}) {
            SolverLimits quicker;
            quicker.fewestPushes = false;
            quicker.ways = way;
            SolveResult q = solveLevel(g, quicker);
            const char* name = way == SearchWays::forwards   ? "forwards\n"
                               : way == SearchWays::boxMoves ? "box moves\n"
                                                             : "backwards\n";
            if (r.status == SolveStatus::unsolvable) {
                // (unsolvable only where the board shows it before any search)
                EXPECT_NE(q.status, SolveStatus::bestFound) << name << text;
                break;  // (backwards it would go through every state to find as much)
            }
            if (way == SearchWays::backwards && !square) {
                EXPECT_EQ(q.status, SolveStatus::notSolved) << name << text;
                continue;
            }
            EXPECT_EQ(q.status, SolveStatus::bestFound) << q.message << name << text;
            EXPECT_GE(q.pushes, r.pushes) << name << text;
        }
    }
    EXPECT_GT(solvedRooms, 50);
    EXPECT_GT(pulledRooms, 30);
}

TEST(Solver, ProvesLevelsUnsolvable) {
    struct Case {
        const char* what;
        const char* text;
    };
    const Case cases[] = {
        {"box in a corner", "#####\n#$  #\n# @.#\n#####\n"},
        {"two boxes in a corridor", "########\n#@$$ ..#\n########\n"},
        {"box along a wall with its place elsewhere", "######\n# $@ #\n#    #\n#   .#\n######\n"},
        {"more boxes than reachable places", "#######\n#@ $  #\n# $.  #\n#######\n#.#\n###\n"},
        {"figure locked in", "#######\n#@#$ .#\n#######\n"},
    };
    for (const Case& c : cases) {
        LevelGrid g = level(c.text);
        ASSERT_EQ(bruteForcePushes(g), -1) << c.what;
        SolveResult r = solveLevel(g);
        EXPECT_EQ(r.status, SolveStatus::unsolvable) << c.what;
        EXPECT_FALSE(r.message.empty()) << c.what;
    }
}

TEST(Solver, ReportsABoxStuckAtTheStartTheSameWayWhateverSearchesRun) {
    // The box starts in a corner. Forwards and backwards both see at once
    // that the level has no solution, on threads of their own, and the one
    // to end first used to give its own words; the board says it first.
    LevelGrid g = level("#####\n#$  #\n# @.#\n#####\n");
    for (SearchWays ways : {SearchWays::both, SearchWays::forwards, SearchWays::backwards}) {
        for (int threads : {1, 4}) {
            SolverLimits limits;
            limits.ways = ways;
            limits.threads = threads;
            SolveResult r = solveLevel(g, limits);
            EXPECT_EQ(r.status, SolveStatus::unsolvable) << static_cast<int>(ways) << " " << threads;
            EXPECT_EQ(r.message, "no sequence of pushes puts every box on a storage place")
                << static_cast<int>(ways) << " " << threads;
            EXPECT_EQ(r.states, 0) << static_cast<int>(ways) << " " << threads;
        }
    }
}

TEST(Solver, FindsDeadlocksOfAFewBoxesAtOnce) {
    // Unsolvable levels in which no box is frozen off a storage place and
    // the boxes can be given places of their own, so only a look at a few
    // boxes together shows the deadlock, and it shows it at the start: the
    // searches named store no more than the states given before they stop.
    struct Case {
        const char* what;
        const char* text;
        SearchWays ways;
        bool fewestPushes;
        int64_t states;
    };
    const Case cases[] = {
        // The box at the bottom left fences off the corner below it; it
        // can only be pushed into that corner or the one to its left, from
        // which no box reaches a storage place, and the figure cannot get
        // behind it. The search over every position needs thousands of
        // states; the corral's fence alone shows it at the start, so each
        // of the searches forwards stops there (the quicker one twice: it
        // tries again with the safe PI rule when it runs out). The
        // searches backwards know nothing of corrals; they are left out.
        {"a corral that can never open",
         "#########\n"
         "#   #   #\n"
         "# ..    #\n"
         "# $  @  #\n"
         "##  $$#.#\n"
         "# $     #\n"
         "#  #.   #\n"
         "#########\n",
         SearchWays::forwards, true, 5},
        // The two boxes in the corridor can only be pushed one against the
        // other: the figure never gets between them. Played backwards, the
        // two can be pulled from the places at the end of the corridor out
        // into the room and about it (some fifty states), but never both
        // onto their first cells again. As a pair of boxes alone on the
        // board they show it before any state is stored.
        {"a pair of boxes that can never both reach the end",
         "#############\n"
         "#     #######\n"
         "#      ######\n"
         "#     @$ $..#\n"
         "#############\n",
         SearchWays::backwards, false, 0},
        // The storage place at the top left lies in a corral fenced by the
        // two boxes beside it, both on places: neither can be pushed while
        // the other stands, and the figure never gets in, so the place stays
        // empty. The box below can be given a place of its own (one of the
        // fence's, which would move into the corner), no pair of the boxes
        // is stuck alone, and no box is frozen off a place, so the other
        // checks let the level be searched through (45 states).
        {"a storage place the boxes on places fence off",
         "############\n"
         "#.**       #\n"
         "#   #      #\n"
         "#####  $   #\n"
         "#         @#\n"
         "############\n",
         SearchWays::forwards, true, 5},
    };
    for (const Case& c : cases) {
        LevelGrid g = level(c.text);
        ASSERT_EQ(bruteForcePushes(g), -1) << c.what;
        EXPECT_EQ(solveLevel(g).status, SolveStatus::unsolvable) << c.what;
        SolverLimits four;
        four.threads = 4;
        EXPECT_EQ(solveLevel(g, four).status, SolveStatus::unsolvable) << c.what << " on four threads";
        SolverLimits limits;
        limits.ways = c.ways;
        limits.fewestPushes = c.fewestPushes;
        SolveResult r = solveLevel(g, limits);
        EXPECT_EQ(r.status, SolveStatus::unsolvable) << c.what << ": " << solveStatusText(r.status);
        EXPECT_LE(r.states, c.states) << c.what;
    }
}

TEST(Solver, FollowsThePlayRulesForOtherBlockCodes) {
    // A block code other than 0, 1 and 2 (as a foreign file may hold): the
    // figure walks over it, a box may not be pushed onto it.
    LevelGrid walk = level("######\n#@ $.#\n######\n");
    LevelGrid stop = walk;
    int c0 = 0, r0 = 0;
    for (int c = 0; c < boardColumns; ++c)
        for (int r = 0; r < boardRows; ++r)
            if (walk.floorLayer[c][r] == floorStart) c0 = c, r0 = r;
    walk.blockLayer[c0 + 1][r0] = 5;
    SolveResult r = solveLevel(walk);
    EXPECT_EQ(r.status, SolveStatus::minimal);
    EXPECT_EQ(r.pushes, 1);
    EXPECT_EQ(r.solution, "rR");

    stop.blockLayer[c0 + 3][r0] = 5;  // the storage place itself
    EXPECT_EQ(solveLevel(stop).status, SolveStatus::unsolvable);
    EXPECT_EQ(bruteForcePushes(stop), -1);
}

TEST(Solver, RefusesLevelsThatCannotBePlayed) {
    LevelGrid none = level("#####\n#@$.#\n#####\n");
    for (auto& col : none.floorLayer)
        for (int16_t& f : col)
            if (f == floorStart) f = floorPlain;
    SolveResult r = solveLevel(none);
    EXPECT_EQ(r.status, SolveStatus::invalid);
    EXPECT_EQ(r.message, "the level has no start");

    LevelGrid walled = level("#####\n#@$.#\n#####\n");
    for (int c = 0; c < boardColumns; ++c)
        for (int r = 0; r < boardRows; ++r)
            if (walled.floorLayer[c][r] == floorStart) walled.blockLayer[c][r] = blockWall;
    EXPECT_EQ(solveLevel(walled).status, SolveStatus::invalid);
}

// Three boxes in a small room: a few hundred states at most.
const char* const threeBoxes =
    "#########\n"
    "#@  #   #\n"
    "# $$  $ #\n"
    "#  # .  #\n"
    "#. .    #\n"
    "#########\n";

TEST(Solver, StopsAtItsLimitWithoutClaimingAMinimum) {
    LevelGrid g = level(threeBoxes);
    SolveResult full = solveLevel(g);
    ASSERT_EQ(full.status, SolveStatus::minimal);
    SolverLimits tiny;
    tiny.maxStates = 4;
    SolveResult cut = solveLevel(g, tiny);
    EXPECT_TRUE(cut.status == SolveStatus::notSolved || cut.status == SolveStatus::bestFound)
        << solveStatusText(cut.status);
    if (cut.status == SolveStatus::bestFound) {
        EXPECT_GE(cut.pushes, full.pushes);
    }
}

TEST(Solver, AQuickerSolutionIsGivenAsBestFoundWhenNoMinimumIsProven) {
    // Eight boxes in an open hall and a room with one door: far too many
    // states for the search for the fewest pushes within these limits,
    // found by the quicker search, which pushes only the fence of a
    // corral such as the room behind a box in its door.
    // The second hall has a box already home in the room (so no goal-room
    // move) and a pocket beside the door. A box in the door fences two
    // corrals then: the room, a PI corral whose fence the quicker search
    // pushes, and the pocket. The second may not take the door box out of
    // the chosen fence, or that search finds no move there and never
    // fills the room.
    const char* halls[] = {
        "###################\n"
        "#. .. #           #\n"
        "#... .#   $     $ #\n"
        "#            #    #\n"
        "#   . #   #     $ #\n"
        "#######   #   #   #\n"
        "#         # $     #\n"
        "#  $ # $      # $ #\n"
        "# $  #   ###      #\n"
        "#        #     @  #\n"
        "###################\n",
        "###################\n"
        "#* .. #           #\n"
        "#... .#   $     $ #\n"
        "# .          #    #\n"
        "#   .# #  #     $ #\n"
        "#######   #   #   #\n"
        "#         # $     #\n"
        "#  $ # $      # $ #\n"
        "# $  #   ###      #\n"
        "#        #     @  #\n"
        "###################\n",
    };
    for (const char* hall : halls) {
        LevelGrid g = level(hall);
        for (int threads : {1, 3, 4}) {
            SolverLimits limits;
            limits.maxStates = 400000;
            limits.threads = threads;
            SolveResult r = solveLevel(g, limits);
            ASSERT_EQ(r.status, SolveStatus::bestFound)
                << solveStatusText(r.status) << " " << r.message << " on " << threads << " threads\n"
                << hall;
            int pushes = 0;
            std::string error;
            EXPECT_TRUE(replaySolution(g, r.solution, pushes, error)) << error;
            EXPECT_EQ(pushes, r.pushes);
        }
    }
}

TEST(Solver, FillsAGoalRoomInOrderInTheQuickerSearch) {
    // A row of storage places behind one door: the quicker search forwards
    // takes each box from the door straight to its place, the deepest
    // first, in one move. Held to 200 states a search, the search for the
    // fewest pushes cannot finish (it needs 250), and the quicker one
    // forwards (which keeps four fifths of them) finds a solution only with
    // the goal room's moves: given as best found, and it plays. (The
    // searches backwards start with the room full and are left out.)
    LevelGrid g = level(
        "##########\n"
        "#####    #\n"
        "#....  $ #\n"
        "##### $  #\n"
        "   # $ $ #\n"
        "   #  @  #\n"
        "   #######\n");
    SolveResult full = solveLevel(g);
    ASSERT_EQ(full.status, SolveStatus::minimal) << full.message;
    SolverLimits limits;
    limits.maxStates = 200;
    limits.ways = SearchWays::forwards;
    SolveResult r = solveLevel(g, limits);
    ASSERT_EQ(r.status, SolveStatus::bestFound) << solveStatusText(r.status) << " " << r.message;
    EXPECT_GE(r.pushes, full.pushes);
    int pushes = 0;
    std::string error;
    EXPECT_TRUE(replaySolution(g, r.solution, pushes, error)) << error << "\n" << r.solution;
    EXPECT_EQ(pushes, r.pushes);
}

TEST(Solver, KeepsNoMoreStatesThanItsMemoryHolds) {
    // The budget: about 31 bytes a state and a bit for every cell a box
    // can stand on.
    SolverLimits limits;
    limits.maxMemoryBytes = 33 * 1000;
    EXPECT_EQ(stateBudget(limits, 16), 1000);
    EXPECT_LT(stateBudget(limits, 160), stateBudget(limits, 16));
    limits.maxStates = 10;
    EXPECT_EQ(stateBudget(limits, 16), 10);

    LevelGrid g = level(threeBoxes);
    SolveResult full = solveLevel(g);
    ASSERT_EQ(full.status, SolveStatus::minimal);
    ASSERT_GT(full.states, 40);
    SolverLimits small;
    small.maxMemoryBytes = full.states / 4 * 31;
    SolveResult cut = solveLevel(g, small);
    EXPECT_NE(cut.status, SolveStatus::minimal);
    EXPECT_LE(cut.stateLimit, full.states / 4);
    // Each of the searches stops at the limit: forwards over features
    // (under the bold PI rule, and under the safe one should the bold run
    // out), backwards weighted and over features, the one for the fewest
    // pushes, and all of them once more when each ran out of room.
    EXPECT_LE(cut.states, 10 * cut.stateLimit);
}

TEST(Solver, ReplayRefusesWrongSolutions) {
    LevelGrid g = level("######\n#@ $.#\n######\n");
    struct Case {
        const char* moves;
        const char* expected;
    };
    const Case cases[] = {
        {"rr", "step 2 'r' pushes a box but is written in lower case"},
        {"R", "step 1 'R' is written as a push but moves no box"},
        {"u", "step 1 'u' runs into a wall or off the board"},
        {"x", "step 1 'x' is no direction"},
        {"r", "after the last step 1 boxes stand off storage places"},
        {"rRR", "step 3 'R' pushes a box that cannot move"},
    };
    for (const Case& c : cases) {
        int pushes = 0;
        std::string error;
        EXPECT_FALSE(replaySolution(g, c.moves, pushes, error)) << c.moves;
        EXPECT_EQ(error, c.expected) << c.moves;
    }
    int pushes = 0;
    std::string error;
    EXPECT_TRUE(replaySolution(g, "rR", pushes, error)) << error;
    EXPECT_EQ(pushes, 1);
    // Published solutions in any case: a step that moves a box is a push.
    for (const char* moves : {"rr", "RR", "Rr"}) {
        EXPECT_TRUE(replayMoves(g, moves, pushes, error)) << moves << ": " << error;
        EXPECT_EQ(pushes, 1) << moves;
    }
    EXPECT_FALSE(replayMoves(g, "rru", pushes, error));
    EXPECT_EQ(error, "step 3 'u' runs into a wall or off the board");
}
