// SPDX-License-Identifier: GPL-2.0-or-later
// The level solver: A* over push states with the figure's area folded into
// one representative cell.
#include "leveltools/solver.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <queue>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/level/level_rules.h"
#include "leveltools/state_pool.h"

namespace {

constexpr int dirCount = 4;
// up, down, left, right; the opposite of d is d ^ 1.
constexpr int dirCol[dirCount] = {0, 0, -1, 1};
constexpr int dirRow[dirCount] = {-1, 1, 0, 0};
constexpr char dirLetter[dirCount] = {'u', 'd', 'l', 'r'};
constexpr uint16_t farAway = 0xFFFF;
constexpr uint16_t deadState = 0xFFFF;
constexpr int noMatch = 1 << 20;

using Clock = std::chrono::steady_clock;

// The board reduced to the cells the figure and the boxes can ever use,
// with everything that does not change during a search.
struct Board {
    int cells = 0;
    std::vector<int16_t> cellCol, cellRow;
    std::vector<std::array<int16_t, dirCount>> next;  // neighbour cell or -1
    std::vector<uint8_t> boxCanEnter;                 // block code 0 (or a box at the start)
    std::vector<uint8_t> isGoal;
    std::vector<uint8_t> live;  // a box here can still reach a goal
    std::vector<int16_t> goals;
    std::vector<std::vector<uint16_t>> goalDistance;  // [goal][cell] pushes on an empty board
    std::vector<int16_t> startBoxes;                  // sorted
    int startCell = -1;
    // The cells a box can stand on (it can enter them and reach a storage
    // place from them, or it starts there), numbered in cell order: a
    // state's boxes are stored as one bit for each.
    std::vector<int16_t> boxSlot;  // [cell] its number, or -1
    std::vector<int16_t> slotCell;
    // A tunnel cell: walls on both sides across one axis (vertical is 0,
    // horizontal 1), no storage place, and the only way between its two
    // neighbours on that axis leads through it.
    std::vector<int8_t> tunnelAxis;  // the axis, or -1
    // A goal room: every storage place lies in a room that a box enters
    // only over one cell, the entrance, pushed in direction roomDir. A box
    // pushed there is taken to the storage place roomOrder[k] when the
    // room holds the boxes of the first k places and no other, by the
    // pushes roomPaths[k] (box cell, direction), which start from the box
    // on the entrance and the figure behind it.
    int roomEntrance = -1, roomDir = -1;
    std::vector<uint8_t> inRoom;
    std::vector<int16_t> roomOrder;
    std::vector<std::vector<std::pair<int, int>>> roomPaths;
    // The order in which the storage places are best filled, in levels:
    // packLevel[goal index] 0 for the places to fill first. Found
    // backwards from the solved level, with as many boxes as places: each
    // round takes out every box that can be pulled off the places alone,
    // the others standing; those are filled last.
    std::vector<int> packLevel;
    int packLevels = 1;
    std::vector<int> levelSize;  // [level] the places in it
    // Pairs of boxes that can never both be brought to the end of the
    // search (see findPairDeadlocks), by slot numbers: pairCode[a * slots
    // + b] is pairAlways when the two can be brought there whatever part
    // of the floor the figure is in, pairNever when from none, or else the
    // number of a mixed pair, whose parts of the floor are pairPart[m *
    // cells + cell] and pairGood[m] the bits of the parts they can be
    // brought there from.
    std::vector<int32_t> pairCode;
    std::vector<uint8_t> pairPart;
    std::vector<uint8_t> pairGood;
};

constexpr int32_t pairAlways = -1, pairNever = -2;

// True when the boxes on cells x and y, the figure on cell figure, can
// still be brought to the end of the search as far as those two alone go.
bool pairFits(const Board& b, int x, int y, int figure) {
    if (b.pairCode.empty()) return true;
    int32_t code = b.pairCode[static_cast<size_t>(b.boxSlot[x]) * b.slotCell.size() + b.boxSlot[y]];
    if (code == pairAlways) return true;
    if (code == pairNever) return false;
    int part = b.pairPart[static_cast<size_t>(code) * b.cells + figure];
    return ((b.pairGood[code] >> part) & 1) != 0;
}

// The pairs of boxes that cannot reach the end of the search even with no
// other box on the board (see Board::pairCode). With other boxes about,
// the two have no more room, so a state with such a pair is dead: two
// boxes in a corridor the figure cannot get between, two in a dead end
// that only one can leave, and so on. Every pair of
// cells a box can stand on is a small level of its own, with the figure
// in one of the parts of the floor the two leave; the states from which
// its end is reached are found backwards from that end. Forwards the end
// is both boxes on storage places, the figure anywhere, and the moves
// leading there, undone, are pulls; with pulling (the level played
// backwards, see reverseBoard) the end is both boxes on the level's first
// box cells with the figure in the part of its start, and the moves
// undone are pushes. A move here is any move the searches make (onto a
// cell a box can stand on), so nothing they could reach is called dead.
void findPairDeadlocks(Board& b, bool pulling) {
    b.pairCode.clear();
    b.pairPart.clear();
    b.pairGood.clear();
    int slots = static_cast<int>(b.slotCell.size());
    if (b.startBoxes.size() < 2 || slots < 2) return;
    int cells = b.cells;
    size_t pairs = static_cast<size_t>(slots) * (slots - 1) / 2;
    // A pair's number, its cells, the parts of the floor it leaves (with
    // 255 on its own cells; the floor is one part without them, and each
    // box cuts a part into four at the most, so there are seven at the
    // most) and where its states start in the list.
    std::vector<int32_t> pairOf(static_cast<size_t>(slots) * slots, -1);
    std::vector<int16_t> first(pairs), second(pairs);
    std::vector<uint8_t> part(pairs * cells, 255);
    std::vector<int32_t> base(pairs + 1, 0);
    std::vector<int16_t> queue(cells);
    size_t p = 0;
    for (int i = 0; i < slots; ++i) {
        for (int j = i + 1; j < slots; ++j, ++p) {
            pairOf[static_cast<size_t>(i) * slots + j] = pairOf[static_cast<size_t>(j) * slots + i] =
                static_cast<int32_t>(p);
            first[p] = b.slotCell[i];
            second[p] = b.slotCell[j];
            uint8_t* parts = &part[p * cells];
            int count = 0;
            for (int c = 0; c < cells; ++c) {
                if (parts[c] != 255 || c == first[p] || c == second[p]) continue;
                int head = 0, tail = 0;
                queue[tail++] = static_cast<int16_t>(c);
                parts[c] = static_cast<uint8_t>(count);
                while (head < tail) {
                    int x = queue[head++];
                    for (int d = 0; d < dirCount; ++d) {
                        int y = b.next[x][d];
                        if (y < 0 || parts[y] != 255 || y == first[p] || y == second[p]) continue;
                        parts[y] = parts[c];
                        queue[tail++] = static_cast<int16_t>(y);
                    }
                }
                ++count;
            }
            base[p + 1] = base[p] + count;
        }
    }
    auto pairAt = [&](int x, int y) {
        return pairOf[static_cast<size_t>(b.boxSlot[x]) * slots + b.boxSlot[y]];
    };
    std::vector<uint8_t> good(static_cast<size_t>(base[pairs]), 0);
    std::vector<int32_t> open;
    auto reach = [&](int32_t q, int figure) {
        int k = part[static_cast<size_t>(q) * cells + figure];
        int32_t state = base[q] + k;
        if (k == 255 || good[state]) return;
        good[state] = 1;
        open.push_back(state);
    };
    // The ends: the goals of the board (played backwards, those are the
    // level's first box cells).
    const std::vector<int16_t>& ends = b.goals;
    for (size_t i = 0; i < ends.size(); ++i) {
        for (size_t j = i + 1; j < ends.size(); ++j) {
            int32_t q = pairAt(ends[i], ends[j]);
            if (pulling) {
                reach(q, b.startCell);
            } else {
                for (int32_t state = base[q]; state < base[q + 1]; ++state) {
                    if (!good[state]) open.push_back(state);
                    good[state] = 1;
                }
            }
        }
    }
    // Backwards from them: the state before each move that leads into a
    // state already known good is good too.
    std::vector<int32_t> pairAtState(static_cast<size_t>(base[pairs]));
    for (size_t q = 0; q < pairs; ++q) {
        for (int32_t state = base[q]; state < base[q + 1]; ++state)
            pairAtState[state] = static_cast<int32_t>(q);
    }
    while (!open.empty()) {
        int32_t state = open.back();
        open.pop_back();
        int32_t q = pairAtState[state];
        int k = state - base[q];
        const uint8_t* parts = &part[static_cast<size_t>(q) * cells];
        for (int which = 0; which < 2; ++which) {
            int box = which == 0 ? first[q] : second[q], other = which == 0 ? second[q] : first[q];
            for (int d = 0; d < dirCount; ++d) {
                int near = b.next[box][d];
                if (near < 0 || near == other) continue;
                if (pulling) {
                    // Undoing a pull in direction d^1 that took the box from
                    // near to box, the figure from box to the cell beyond.
                    int beyond = b.next[box][d ^ 1];
                    if (beyond < 0 || parts[beyond] != k || b.boxSlot[near] < 0) continue;
                    reach(pairAt(near, other), box);
                } else {
                    // Undoing a push in direction d^1 that took the box from
                    // near to box, the figure from behind near onto it.
                    int behind = b.next[near][d];
                    if (parts[near] != k || behind < 0 || behind == other || b.boxSlot[near] < 0) continue;
                    reach(pairAt(near, other), behind);
                }
            }
        }
    }
    b.pairCode.assign(static_cast<size_t>(slots) * slots, pairAlways);
    for (size_t q = 0; q < pairs; ++q) {
        int count = base[q + 1] - base[q], goodParts = 0;
        uint8_t bits = 0;
        for (int k = 0; k < count; ++k) {
            if (!good[base[q] + k]) continue;
            ++goodParts;
            bits = static_cast<uint8_t>(bits | 1 << k);
        }
        if (goodParts == count) continue;
        int32_t code = pairNever;
        if (goodParts > 0) {
            code = static_cast<int32_t>(b.pairGood.size());
            b.pairGood.push_back(bits);
            b.pairPart.insert(b.pairPart.end(), part.begin() + static_cast<ptrdiff_t>(q * cells),
                              part.begin() + static_cast<ptrdiff_t>((q + 1) * cells));
        }
        int i = b.boxSlot[first[q]], j = b.boxSlot[second[q]];
        b.pairCode[static_cast<size_t>(i) * slots + j] = b.pairCode[static_cast<size_t>(j) * slots + i] =
            code;
    }
}

// The tunnel cells (see Board::tunnelAxis), found by a flood from one
// neighbour of each narrow cell that may not pass the cell itself.
void findTunnels(Board& b) {
    b.tunnelAxis.assign(b.cells, -1);
    std::vector<uint8_t> seen;
    std::vector<int> queue;
    for (int q = 0; q < b.cells; ++q) {
        if (b.isGoal[q]) continue;
        for (int axis = 0; axis < 2; ++axis) {
            int d = axis * 2, across = 2 - d;  // the axis' first direction, one across it
            int back = b.next[q][d], ahead = b.next[q][d ^ 1];
            if (back < 0 || ahead < 0 || b.next[q][across] >= 0 || b.next[q][across ^ 1] >= 0) continue;
            seen.assign(b.cells, 0);
            seen[q] = seen[back] = 1;
            queue.assign(1, back);
            bool around = false;
            for (size_t head = 0; head < queue.size() && !around; ++head) {
                for (int e = 0; e < dirCount; ++e) {
                    int y = b.next[queue[head]][e];
                    if (y < 0 || seen[y]) continue;
                    if (y == ahead) around = true;
                    seen[y] = 1;
                    queue.push_back(y);
                }
            }
            if (!around) b.tunnelAxis[q] = static_cast<int8_t>(axis);
        }
    }
}

// The pushes that take a box from the room's entrance (the figure behind
// it) to target, with boxes on the cells marked in filled and on no other
// cell of the room; the figure stays in the room, on the entrance and on
// the cell behind it. Empty when there is no way; reached (when given)
// marks every cell of the room the box can be taken to.
std::vector<std::pair<int, int>> roomPushes(const Board& b, const std::vector<uint8_t>& filled, int target,
                                            std::vector<uint8_t>* reached) {
    int e = b.roomEntrance, behind = b.next[e][b.roomDir ^ 1];
    auto allowed = [&](int x) { return x >= 0 && (b.inRoom[x] || x == e || x == behind) && !filled[x]; };
    // Positions (box, figure), walking costing nothing and a push one.
    int n = b.cells;
    std::vector<int> cost(size_t(n) * n, -1), parent(size_t(n) * n, -1);
    std::vector<int8_t> pushDir(size_t(n) * n, -1);
    std::deque<std::pair<int, int>> queue;  // (position, cost)
    int startPos = e * n + behind;
    queue.push_back({startPos, 0});
    std::vector<int> done(size_t(n) * n, 0);
    cost[startPos] = 0;
    int found = -1;
    while (!queue.empty()) {
        auto [pos, c] = queue.front();
        queue.pop_front();
        if (done[pos]) continue;
        done[pos] = 1;
        int box = pos / n, fig = pos % n;
        if (reached && b.inRoom[box]) (*reached)[box] = 1;
        if (box == target && found < 0) {
            found = pos;
            if (!reached) break;
        }
        for (int d = 0; d < dirCount; ++d) {
            int y = b.next[fig][d];
            if (!allowed(y)) continue;
            int next = -1, nc = c;
            if (y != box) {
                next = box * n + y;
            } else {
                int z = b.next[box][d];
                if (!allowed(z) || !b.boxCanEnter[z] || !b.inRoom[z]) continue;
                next = z * n + box;
                nc = c + 1;
            }
            if (done[next] || (cost[next] >= 0 && cost[next] <= nc)) continue;
            cost[next] = nc;
            parent[next] = pos;
            pushDir[next] = static_cast<int8_t>(y == box ? d : -1);
            if (nc == c) {
                queue.push_front({next, nc});
            } else {
                queue.push_back({next, nc});
            }
        }
    }
    std::vector<std::pair<int, int>> out;
    for (int pos = found; pos >= 0 && pos != startPos; pos = parent[pos]) {
        if (pushDir[pos] >= 0) out.push_back({parent[pos] / n, pushDir[pos]});
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// Finds the goal room (see Board::roomEntrance) and the order to fill it:
// each time the place farthest from the entrance of those that leave every
// place still open reachable. No room when the storage places are not
// behind one entrance, when a box or the figure starts in the room, or
// when no order fills it.
void findGoalRoom(Board& b) {
    int best = -1, bestSize = 1 << 30;
    std::vector<uint8_t> region;
    std::vector<int> queue;
    for (int e = 0; e < b.cells; ++e) {
        if (b.isGoal[e] || !b.boxCanEnter[e] || e == b.startCell) continue;
        for (int d = 0; d < dirCount; ++d) {
            int in = b.next[e][d], out = b.next[e][d ^ 1];
            if (in < 0 || out < 0 || !b.boxCanEnter[in]) continue;
            region.assign(b.cells, 0);
            region[e] = 1;
            region[in] = 1;
            queue.assign(1, in);
            for (size_t head = 0; head < queue.size(); ++head) {
                for (int f = 0; f < dirCount; ++f) {
                    int y = b.next[queue[head]][f];
                    if (y < 0 || region[y]) continue;
                    region[y] = 1;
                    queue.push_back(y);
                }
            }
            bool room = !region[out] && !region[b.startCell];
            int goalsIn = 0;
            for (int x : queue) goalsIn += b.isGoal[x];
            for (int16_t x : b.startBoxes) room = room && !region[x];
            if (room && goalsIn == static_cast<int>(b.goals.size()) &&
                static_cast<int>(queue.size()) < bestSize) {
                bestSize = static_cast<int>(queue.size());
                best = e * dirCount + d;
            }
        }
    }
    if (best < 0 || b.goals.empty()) return;
    b.roomEntrance = best / dirCount;
    b.roomDir = best % dirCount;
    b.inRoom.assign(b.cells, 0);
    queue.assign(1, b.next[b.roomEntrance][b.roomDir]);
    b.inRoom[queue[0]] = 1;
    for (size_t head = 0; head < queue.size(); ++head) {
        for (int f = 0; f < dirCount; ++f) {
            int y = b.next[queue[head]][f];
            if (y < 0 || y == b.roomEntrance || b.inRoom[y]) continue;
            b.inRoom[y] = 1;
            queue.push_back(y);
        }
    }
    std::vector<uint8_t> filled(b.cells, 0), reached(b.cells, 0);
    std::vector<int16_t> open(b.goals.begin(), b.goals.end());
    while (!open.empty()) {
        // The open places, farthest first.
        std::vector<std::pair<size_t, int16_t>> tried;
        for (int16_t g : open) {
            std::vector<std::pair<int, int>> path = roomPushes(b, filled, g, nullptr);
            if (!path.empty()) tried.push_back({path.size(), g});
        }
        std::sort(tried.rbegin(), tried.rend());
        int chosen = -1;
        for (auto [length, g] : tried) {
            filled[g] = 1;
            std::fill(reached.begin(), reached.end(), 0);
            roomPushes(b, filled, -1, &reached);
            bool rest = true;
            for (int16_t o : open) rest = rest && (o == g || reached[o]);
            if (rest) {
                chosen = g;
                break;
            }
            filled[g] = 0;
        }
        if (chosen < 0) {
            b.roomEntrance = -1;
            b.roomOrder.clear();
            b.roomPaths.clear();
            return;
        }
        filled[chosen] = 0;
        b.roomPaths.push_back(roomPushes(b, filled, chosen, nullptr));
        filled[chosen] = 1;
        b.roomOrder.push_back(static_cast<int16_t>(chosen));
        open.erase(std::find(open.begin(), open.end(), chosen));
    }
}

// True when the box on cell box, the boxes on filled standing, can be
// pulled onto a cell that is no storage place by a figure that starts in
// the area marked in outside.
bool pullsOut(const Board& b, int box, const std::vector<uint8_t>& filled,
              const std::vector<uint8_t>& outside) {
    int n = b.cells;
    std::vector<uint8_t> seen(size_t(n) * n, 0);
    std::vector<std::pair<int, int>> queue;  // (box, figure)
    for (int d = 0; d < dirCount; ++d) {
        int y = b.next[box][d];
        if (y >= 0 && outside[y] && !filled[y]) {
            seen[size_t(box) * n + y] = 1;
            queue.push_back({box, y});
        }
    }
    std::vector<uint8_t> area(n);
    std::vector<int> flood;
    for (size_t head = 0; head < queue.size(); ++head) {
        auto [x, figure] = queue[head];
        // The figure's area with the box on x.
        std::fill(area.begin(), area.end(), 0);
        flood.assign(1, figure);
        area[figure] = 1;
        for (size_t i = 0; i < flood.size(); ++i) {
            for (int d = 0; d < dirCount; ++d) {
                int y = b.next[flood[i]][d];
                if (y < 0 || area[y] || y == x || (filled[y] && y != box)) continue;
                area[y] = 1;
                flood.push_back(y);
            }
        }
        for (int d = 0; d < dirCount; ++d) {
            int y = b.next[x][d];  // the figure there pulls the box onto y
            if (y < 0 || !area[y] || !b.boxCanEnter[y]) continue;
            int z = b.next[y][d];
            if (z < 0 || (filled[z] && z != box) || z == x) continue;
            if (!b.isGoal[y]) return true;
            size_t key = size_t(y) * n + z;
            if (seen[key]) continue;
            seen[key] = 1;
            queue.push_back({y, z});
        }
    }
    return false;
}

// The packing order (see Board::packLevel).
void findPackingOrder(Board& b) {
    int goals = static_cast<int>(b.goals.size());
    b.packLevel.assign(goals, 0);
    b.packLevels = 1;
    b.levelSize.assign(1, goals);
    if (goals != static_cast<int>(b.startBoxes.size()) || goals == 0) return;
    std::vector<uint8_t> filled(b.cells, 0), outside(b.cells, 0);
    for (int16_t g : b.goals) filled[g] = 1;
    std::vector<int> round(goals, -1);
    int rounds = 0;
    for (int left = goals; left > 0; ++rounds) {
        // Where the figure walks, from its start, with the boxes still on
        // their places.
        std::fill(outside.begin(), outside.end(), 0);
        std::vector<int> flood;
        if (!filled[b.startCell]) {
            flood.push_back(b.startCell);
            outside[b.startCell] = 1;
        }
        for (size_t i = 0; i < flood.size(); ++i) {
            for (int d = 0; d < dirCount; ++d) {
                int y = b.next[flood[i]][d];
                if (y < 0 || outside[y] || filled[y]) continue;
                outside[y] = 1;
                flood.push_back(y);
            }
        }
        std::vector<int> out;
        for (int g = 0; g < goals; ++g) {
            if (round[g] < 0 && pullsOut(b, b.goals[g], filled, outside)) out.push_back(g);
        }
        if (out.empty()) break;  // the rest is filled first, in any order
        for (int g : out) {
            round[g] = rounds;
            filled[b.goals[g]] = 0;
        }
        left -= static_cast<int>(out.size());
    }
    // The last round out is the first level in.
    for (int g = 0; g < goals; ++g) b.packLevel[g] = round[g] < 0 ? 0 : rounds - round[g];
    b.packLevels = rounds + 1;
    b.levelSize.assign(b.packLevels, 0);
    for (int level : b.packLevel) ++b.levelSize[level];
}

// The moves one box on an empty board needs from cell from to every cell
// (farAway where it cannot go), pushed or pulled: a pull takes the box
// from x to y = x + d while the figure steps from y to y + d, a push from
// x to y with the figure behind it on x - d. A cell's pulls from a goal
// are its pushes to that goal.
void boxMoves(const Board& b, int from, bool pulling, std::vector<uint16_t>& dist) {
    dist.assign(b.cells, farAway);
    std::vector<int> queue(1, from);
    dist[from] = 0;
    for (size_t head = 0; head < queue.size(); ++head) {
        int x = queue[head];
        for (int d = 0; d < dirCount; ++d) {
            int y = b.next[x][d];
            if (y < 0 || !b.boxCanEnter[y] || dist[y] != farAway) continue;
            if ((pulling ? b.next[y][d] : b.next[x][d ^ 1]) < 0) continue;
            dist[y] = static_cast<uint16_t>(dist[x] + 1);
            queue.push_back(y);
        }
    }
}

// The level played backwards: the boxes stand on the storage places and
// are pulled, and the goal is the level's start, the boxes on their first
// cells with the figure in the area of its start. A solution backwards,
// read from its end, is one forwards (each pull undone is a push). Only
// with as many storage places as boxes; false otherwise. The distances to
// the "goals" (the boxes' first cells) count pulls, which are the pushes
// from those cells; a box can be pulled only onto cells from which the
// storage places can be reached and that some box can be pushed to from
// where it starts.
bool reverseBoard(const Board& b, Board& r) {
    if (b.goals.empty() || b.goals.size() != b.startBoxes.size()) return false;
    r = b;
    r.goals = b.startBoxes;
    r.startBoxes = b.goals;
    std::sort(r.startBoxes.begin(), r.startBoxes.end());
    r.isGoal.assign(b.cells, 0);
    for (int16_t x : r.goals) r.isGoal[x] = 1;
    r.goalDistance.assign(r.goals.size(), std::vector<uint16_t>());
    std::vector<uint8_t> reached(b.cells, 0);
    for (size_t g = 0; g < r.goals.size(); ++g) {
        boxMoves(b, r.goals[g], false, r.goalDistance[g]);
        for (int i = 0; i < b.cells; ++i) reached[i] |= r.goalDistance[g][i] != farAway;
    }
    for (int i = 0; i < b.cells; ++i) r.live[i] = b.live[i] && reached[i];
    r.tunnelAxis.assign(b.cells, -1);
    r.roomEntrance = r.roomDir = -1;
    r.inRoom.clear();
    r.roomOrder.clear();
    r.roomPaths.clear();
    r.packLevel.assign(r.goals.size(), 0);
    r.packLevels = 1;
    r.levelSize.assign(1, static_cast<int>(r.goals.size()));
    findPairDeadlocks(r, true);
    return true;
}

// Sets up the board; false with a message (and the status) when the level
// cannot be searched at all.
bool buildBoard(const LevelGrid& grid, Board& b, SolveStatus& status, std::string& message) {
    int startCol = -1, startRow = -1;
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            if (grid.floorLayer[c][r] == floorStart) {
                startCol = c;
                startRow = r;
            }
        }
    }
    if (startCol < 0) {
        status = SolveStatus::invalid;
        message = "the level has no start";
        return false;
    }
    int16_t startBlock = grid.blockLayer[startCol][startRow];
    if (startBlock == blockWall || startBlock == blockBox) {
        status = SolveStatus::invalid;
        message = "the start lies under a wall or a box";
        return false;
    }

    // Every cell the figure or a box can ever occupy lies in the area that
    // is connected to the start through cells other than walls.
    int id[boardColumns][boardRows];
    for (auto& col : id)
        for (int& v : col) v = -1;
    std::vector<int> queue;
    id[startCol][startRow] = 0;
    queue.push_back(startCol * boardRows + startRow);
    for (size_t head = 0; head < queue.size(); ++head) {
        int c0 = queue[head] / boardRows, r0 = queue[head] % boardRows;
        for (int d = 0; d < dirCount; ++d) {
            int c = c0 + dirCol[d], r = r0 + dirRow[d];
            if (c < 0 || c >= boardColumns || r < 0 || r >= boardRows) continue;
            if (id[c][r] >= 0 || grid.blockLayer[c][r] == blockWall) continue;
            id[c][r] = static_cast<int>(queue.size());
            queue.push_back(c * boardRows + r);
        }
    }
    // Cell numbers in row by row order, so that the representative of an
    // area (its smallest number) is its top left cell.
    std::sort(queue.begin(), queue.end(), [](int a, int b) {
        int ra = a % boardRows, rb = b % boardRows;
        return ra != rb ? ra < rb : a / boardRows < b / boardRows;
    });
    b.cells = static_cast<int>(queue.size());
    for (int i = 0; i < b.cells; ++i) id[queue[i] / boardRows][queue[i] % boardRows] = i;
    b.cellCol.resize(b.cells);
    b.cellRow.resize(b.cells);
    b.next.resize(b.cells);
    b.boxCanEnter.assign(b.cells, 0);
    b.isGoal.assign(b.cells, 0);
    int storedElsewhere = 0, boxesElsewhere = 0;
    for (int c = 0; c < boardColumns; ++c) {
        for (int r = 0; r < boardRows; ++r) {
            int16_t block = grid.blockLayer[c][r];
            bool stored = grid.floorLayer[c][r] == floorStorage;
            int i = id[c][r];
            if (i < 0) {
                if (block == blockBox) {
                    ++boxesElsewhere;
                    storedElsewhere += stored;
                }
                continue;
            }
            b.cellCol[i] = static_cast<int16_t>(c);
            b.cellRow[i] = static_cast<int16_t>(r);
            for (int d = 0; d < dirCount; ++d) {
                int nc = c + dirCol[d], nr = r + dirRow[d];
                bool on = nc >= 0 && nc < boardColumns && nr >= 0 && nr < boardRows;
                b.next[i][d] = static_cast<int16_t>(on ? id[nc][nr] : -1);
            }
            b.boxCanEnter[i] = block == blockEmpty || block == blockBox;
            b.isGoal[i] = stored && b.boxCanEnter[i];
            if (b.isGoal[i]) b.goals.push_back(static_cast<int16_t>(i));
            if (block == blockBox) b.startBoxes.push_back(static_cast<int16_t>(i));
        }
    }
    std::sort(b.startBoxes.begin(), b.startBoxes.end());
    b.startCell = id[startCol][startRow];
    if (boxesElsewhere > storedElsewhere) {
        status = SolveStatus::unsolvable;
        message = "a box the figure can never reach stands off a storage place";
        return false;
    }
    if (b.startBoxes.size() > b.goals.size()) {
        status = SolveStatus::unsolvable;
        message = "more boxes than storage places a box can reach";
        return false;
    }

    // Pushes from every cell to every goal on an empty board, found by
    // pulling a box away from the goal.
    b.goalDistance.assign(b.goals.size(), std::vector<uint16_t>());
    b.live.assign(b.cells, 0);
    for (size_t g = 0; g < b.goals.size(); ++g) {
        boxMoves(b, b.goals[g], true, b.goalDistance[g]);
        for (int i = 0; i < b.cells; ++i) b.live[i] |= b.goalDistance[g][i] != farAway;
    }
    b.boxSlot.assign(b.cells, -1);
    for (int i = 0; i < b.cells; ++i) {
        bool start = std::binary_search(b.startBoxes.begin(), b.startBoxes.end(), static_cast<int16_t>(i));
        if ((b.boxCanEnter[i] && b.live[i]) || start) {
            b.boxSlot[i] = static_cast<int16_t>(b.slotCell.size());
            b.slotCell.push_back(static_cast<int16_t>(i));
        }
    }
    findTunnels(b);
    findGoalRoom(b);
    findPackingOrder(b);
    findPairDeadlocks(b, false);
    return true;
}

// The cheapest assignment of boxes (rows) to goals (columns), each pair
// costing the box's pushes to that goal on an empty board; noMatch or more
// when some box can be given no goal of its own.
class Matcher {
public:
    void setup(int rows, int cols) {
        n_ = rows;
        m_ = cols;
        cost_.assign((rows + 1) * (cols + 1), 0);
        u_.assign(rows + 1, 0);
        v_.assign(cols + 1, 0);
        p_.assign(cols + 1, 0);
        way_.assign(cols + 1, 0);
        minv_.assign(cols + 1, 0);
        used_.assign(cols + 1, 0);
    }
    int& cost(int row, int col) { return cost_[(row + 1) * (m_ + 1) + col + 1]; }
    int solve() {
        std::fill(u_.begin(), u_.end(), 0);
        std::fill(v_.begin(), v_.end(), 0);
        std::fill(p_.begin(), p_.end(), 0);
        for (int i = 1; i <= n_; ++i) augment(i);
        return total();
    }

    // Keeps the solution of the last solve for resolveRow.
    void keep() {
        keptU_ = u_;
        keptV_ = v_;
        keptP_ = p_;
    }

    // The cheapest assignment after the costs of one row changed since the
    // kept solution, with as many rows as columns: the row gives up its
    // column, its potential is lowered until no reduced cost of it is
    // negative, and one augmenting path takes it back in.
    int resolveRow(int row) {
        u_ = keptU_;
        v_ = keptV_;
        p_ = keptP_;
        return fixRow(row);
    }

    // The same from the solution in hand (as load gave it).
    int fixRow(int row) {
        int i = row + 1, least = inf;
        for (int j = 1; j <= m_; ++j) {
            if (p_[j] == i) p_[j] = 0;
            least = std::min(least, cost_[i * (m_ + 1) + j] - v_[j]);
        }
        u_[i] = least;
        augment(i);
        return total();
    }

    // The ints save writes: potentials of rows and columns, the row of
    // each column.
    int savedSize() const { return (n_ + 1) + 2 * (m_ + 1); }
    // Writes the kept solution (kept) or the one in hand, with the rows
    // renumbered for a list of rows in which row moved (0-based) now
    // stands at place to and the rows between moved up or down one.
    void save(int* out, bool kept, int moved, int to) const {
        const std::vector<int>& u = kept ? keptU_ : u_;
        const std::vector<int>& v = kept ? keptV_ : v_;
        const std::vector<int>& p = kept ? keptP_ : p_;
        auto renumber = [&](int r) {  // 1-based
            int x = r - 1;
            if (x == moved) return to + 1;
            if (moved < x && x <= to) return x;
            if (to <= x && x < moved) return x + 2;
            return r;
        };
        out[0] = u[0];
        for (int r = 1; r <= n_; ++r) out[renumber(r)] = u[r];
        std::copy(v.begin(), v.end(), out + n_ + 1);
        for (int j = 0; j <= m_; ++j) out[n_ + 1 + m_ + 1 + j] = p[j] > 0 ? renumber(p[j]) : p[j];
    }
    void load(const int* in) {
        std::copy(in, in + n_ + 1, u_.begin());
        std::copy(in + n_ + 1, in + n_ + 1 + m_ + 1, v_.begin());
        std::copy(in + n_ + 1 + m_ + 1, in + savedSize(), p_.begin());
    }

private:
    // One phase of the Hungarian method: row i (1-based) assigned by the
    // shortest augmenting path over reduced costs.
    void augment(int i) {
        {
            p_[0] = i;
            int j0 = 0;
            std::fill(minv_.begin(), minv_.end(), inf);
            std::fill(used_.begin(), used_.end(), 0);
            do {
                used_[j0] = 1;
                int i0 = p_[j0], delta = inf, j1 = 0;
                for (int j = 1; j <= m_; ++j) {
                    if (used_[j]) continue;
                    int cur = cost_[i0 * (m_ + 1) + j] - u_[i0] - v_[j];
                    if (cur < minv_[j]) {
                        minv_[j] = cur;
                        way_[j] = j0;
                    }
                    if (minv_[j] < delta) {
                        delta = minv_[j];
                        j1 = j;
                    }
                }
                for (int j = 0; j <= m_; ++j) {
                    if (used_[j]) {
                        u_[p_[j]] += delta;
                        v_[j] -= delta;
                    } else {
                        minv_[j] -= delta;
                    }
                }
                j0 = j1;
            } while (p_[j0] != 0);
            do {
                int j1 = way_[j0];
                p_[j0] = p_[j1];
                j0 = j1;
            } while (j0);
        }
    }

    int total() const {
        int sum = 0;
        for (int j = 1; j <= m_; ++j) {
            if (p_[j]) sum += cost_[p_[j] * (m_ + 1) + j];
        }
        return sum;
    }

public:
    // After solve: the column given to a row.
    int columnOf(int row) const {
        for (int j = 1; j <= m_; ++j) {
            if (p_[j] == row + 1) return j - 1;
        }
        return -1;
    }

private:
    static constexpr int inf = 1 << 29;
    int n_ = 0, m_ = 0;
    std::vector<int> cost_, u_, v_, p_, way_, minv_, keptU_, keptV_, keptP_;
    std::vector<uint8_t> used_;
};

// Corral deadlocks. A corral is a part of the floor the figure cannot
// reach, fenced by boxes. Take the boxes of its fence alone (every other
// box lifted off the board): if they cannot all be put on storage places
// then, they cannot with more boxes in the way either, for every solution
// of the whole level, with the other boxes' pushes read as plain steps,
// plays with the fence boxes alone. The small search over the fence boxes
// stops, the corral not dead, as soon as the figure steps into the corral
// (which is where the fence opens), or after a few thousand positions.
// Verdicts are kept by the fence and the figure's area.
// The verdicts of the corral check: keys packed one after the other in one
// string, found through an open-addressed table of their numbers, so that
// a million of them are made and let go in a few large blocks.
class VerdictStore {
public:
    // 1 dead, 0 not dead, -1 not known.
    int find(const std::string& key) const {
        size_t mask = table_.size() - 1;
        for (size_t slot = hashOf(key) & mask;; slot = (slot + 1) & mask) {
            uint32_t v = table_[slot];
            if (v == 0) return -1;
            if (keyAt(v - 1) == key) return dead_[v - 1];
        }
    }
    void add(const std::string& key, bool dead) {
        if ((size() + 1) * 2 > table_.size()) {
            std::vector<uint32_t> old(table_.size() * 2, 0);
            old.swap(table_);
            for (uint32_t e = 0; e < size(); ++e) place(e);
        }
        pool_ += key;
        offsets_.push_back(static_cast<uint32_t>(pool_.size()));
        dead_.push_back(dead ? 1 : 0);
        place(static_cast<uint32_t>(size() - 1));
    }
    size_t size() const { return dead_.size(); }

private:
    std::string pool_;
    std::vector<uint32_t> offsets_{0};
    std::vector<uint8_t> dead_;
    std::vector<uint32_t> table_ = std::vector<uint32_t>(1024, 0);  // entry + 1, 0 for none

    std::string_view keyAt(uint32_t e) const {
        return std::string_view(pool_).substr(offsets_[e], offsets_[e + 1] - offsets_[e]);
    }
    static size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
    void place(uint32_t e) {
        size_t mask = table_.size() - 1;
        size_t slot = hashOf(keyAt(e)) & mask;
        while (table_[slot]) slot = (slot + 1) & mask;
        table_[slot] = e + 1;
    }
};

class CorralCheck {
public:
    explicit CorralCheck(const Board& board) : b_(board) {
        boxAt_.assign(b_.cells, 0);
        seen_[0].assign(b_.cells, 0);
        seen_[1].assign(b_.cells, 0);
        queue_.resize(b_.cells);
    }

    // True when the boxes (cells in order) cannot all be put on storage
    // places from the figure's cell, nor the figure reach a cell marked
    // with inside in insideMark (the corral, whose smallest cell is
    // corral). With fill, the storage places of the corral must hold boxes
    // too: on a level with as many places as boxes every place is filled
    // at the end, and while the figure stays out of the corral, a box gets
    // into it only by a fence box's push. A box of the others could come
    // in only over a fence box's cell after that box left it, with the
    // figure on the far side; with the others taken off the board, the
    // figure would walk in that way, which ends the search as well.
    bool dead(const std::vector<int16_t>& boxes, int figure, const std::vector<uint32_t>& insideMark,
              uint32_t inside, int corral, bool fill) {
        for (int16_t x : boxes) boxAt_[x] = 1;
        int rep = 0;
        bool open = flood(0, figure, rep, &insideMark, inside);
        bool ended = atEnd(boxes, insideMark, inside, fill);
        for (int16_t x : boxes) boxAt_[x] = 0;
        if (open || ended) return false;
        // The same fence can close off more than one corral, and the end
        // depends on which.
        std::string key = keyOf(boxes, rep);
        int16_t c = static_cast<int16_t>(corral);
        key.append(reinterpret_cast<const char*>(&c), sizeof c);
        int known = verdicts_.find(key);
        if (known >= 0) return known == 1;
        bool result = search(key, static_cast<int>(boxes.size()), insideMark, inside, fill);
        if (verdicts_.size() < maxVerdicts) verdicts_.add(key, result);
        return result;
    }

private:
    // The end of the fence's search, boxes in boxAt_: every box on a
    // storage place, and with fill every place of the corral filled.
    bool atEnd(const std::vector<int16_t>& boxes, const std::vector<uint32_t>& insideMark, uint32_t inside,
               bool fill) const {
        for (int16_t x : boxes)
            if (!b_.isGoal[x]) return false;
        if (fill) {
            for (int16_t g : b_.goals)
                if (insideMark[g] == inside && !boxAt_[g]) return false;
        }
        return true;
    }

    static constexpr size_t maxVerdicts = size_t(1) << 20;
    static constexpr size_t maxPositions = 2000;
    const Board& b_;
    std::vector<uint8_t> boxAt_;
    std::vector<uint32_t> seen_[2];  // the area of a position, of its child
    uint32_t stamp_[2] = {0, 0};
    std::vector<int16_t> queue_;
    VerdictStore verdicts_;

    static std::string keyOf(const std::vector<int16_t>& boxes, int rep) {
        std::string key(reinterpret_cast<const char*>(boxes.data()), boxes.size() * sizeof(int16_t));
        int16_t r = static_cast<int16_t>(rep);
        key.append(reinterpret_cast<const char*>(&r), sizeof r);
        return key;
    }

    // Marks (in seen_[which]) the figure's area from start; rep its
    // smallest cell. True when it holds a cell marked inside.
    bool flood(int which, int start, int& rep, const std::vector<uint32_t>* insideMark, uint32_t inside) {
        std::vector<uint32_t>& seen = seen_[which];
        uint32_t id = ++stamp_[which];
        int head = 0, tail = 0;
        rep = start;
        queue_[tail++] = static_cast<int16_t>(start);
        seen[start] = id;
        bool reached = false;
        while (head < tail) {
            int x = queue_[head++];
            rep = std::min(rep, x);
            reached = reached || (insideMark && (*insideMark)[x] == inside);
            for (int d = 0; d < dirCount; ++d) {
                int y = b_.next[x][d];
                if (y < 0 || seen[y] == id || boxAt_[y]) continue;
                seen[y] = id;
                queue_[tail++] = static_cast<int16_t>(y);
            }
        }
        return reached;
    }

    // Breadth first over the positions of the fence boxes; true when none
    // reaches the end (see atEnd), nor lets the figure inside.
    bool search(const std::string& startKey, int n, const std::vector<uint32_t>& insideMark, uint32_t inside,
                bool fill) {
        std::unordered_set<std::string> known{startKey};
        std::vector<std::string> open{startKey};
        std::vector<int16_t> boxes(n), child(n);
        bool done = false;
        for (size_t head = 0; head < open.size() && !done; ++head) {
            if (open.size() > maxPositions) return false;
            std::memcpy(boxes.data(), open[head].data(), n * sizeof(int16_t));
            int16_t figure = 0;
            std::memcpy(&figure, open[head].data() + n * sizeof(int16_t), sizeof figure);
            for (int16_t x : boxes) boxAt_[x] = 1;
            int rep = 0;
            flood(0, figure, rep, nullptr, 0);
            uint32_t reach = stamp_[0];
            for (int i = 0; i < n && !done; ++i) {
                int box = boxes[i];
                for (int d = 0; d < dirCount && !done; ++d) {
                    int to = b_.next[box][d], from = b_.next[box][d ^ 1];
                    if (to < 0 || from < 0 || seen_[0][from] != reach) continue;
                    if (!b_.boxCanEnter[to] || boxAt_[to] || !b_.live[to]) continue;
                    boxAt_[box] = 0;
                    boxAt_[to] = 1;
                    child = boxes;
                    child[i] = static_cast<int16_t>(to);
                    std::sort(child.begin(), child.end());
                    int childRep = 0;
                    if (atEnd(child, insideMark, inside, fill) ||
                        flood(1, box, childRep, &insideMark, inside)) {
                        done = true;
                    } else {
                        std::string key = keyOf(child, childRep);
                        if (known.insert(key).second) open.push_back(std::move(key));
                    }
                    boxAt_[to] = 0;
                    boxAt_[box] = 1;
                }
            }
            for (int16_t x : boxes) boxAt_[x] = 0;
        }
        return !done;
    }
};

class Search {
public:
    // The search keeps share states of the pool's, and more as the pool
    // has them. stop (when given) ends the search early once it is set.
    Search(const Board& board, StatePool& pool, int64_t share, Clock::time_point deadline,
           const std::atomic<bool>* stop = nullptr)
        : b_(board), pool_(pool), maxStates_(pool.take(share)), deadline_(deadline), stop_(stop) {
        k_ = static_cast<int>(b_.startBoxes.size());
        keyBytes_ = keyBytes(static_cast<int>(b_.slotCell.size()));
        // Room for every state the pool holds up front, so that no store
        // grows past its budget by doubling (the pages are taken only when
        // used).
        size_t n = static_cast<size_t>(std::min<int64_t>(pool.all(), int64_t(1) << 28)) + 1;
        keys_.reserve(n * keyBytes_);
        parent_.reserve(n);
        g_.reserve(n);
        h_.reserve(n);
        push_.reserve(n);
        closed_.reserve(n);
        boxAt_.assign(b_.cells, 0);
        seen_.assign(b_.cells, 0);
        queue_.resize(b_.cells);
        matcher_.setup(k_, static_cast<int>(b_.goals.size()));
        square_ = k_ == static_cast<int>(b_.goals.size());
        table_.assign(1 << 16, 0);
        while (stateBits_ < 32 && (uint64_t(1) << stateBits_) <= n) ++stateBits_;
        stateMask_ = stateBits_ >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << stateBits_) - 1;
        fitTable();
    }
    // The table grows to about 1.25 slots a state of those taken from the
    // pool at most (and further as more are taken), so that the tables of
    // the searches side by side hold no more than one such table would.
    void fitTable() {
        maxTable_ = size_t(1) << 16;
        while (static_cast<double>(maxTable_) < 1.25 * static_cast<double>(keeps() + 1)) maxTable_ *= 2;
    }
    // The states the search keeps for those it has taken from the pool. A
    // state of the search over features costs a fifth more (a weight of its
    // own, and queue entries of 8 bytes in place of 4), so it keeps four
    // fifths of them: with two such searches side by side the memory held
    // stays within the budget.
    int64_t keeps() const { return features_ ? maxStates_ - maxStates_ / 5 : maxStates_; }
    // The memory is let go before the states go back to the pool, so that
    // the searches still running never hold more between them.
    ~Search() {
        keys_ = {};
        parent_ = {};
        g_ = {};
        h_ = {};
        push_ = {};
        closed_ = {};
        table_ = {};
        w_ = {};
        featureQueues_ = {};
        chunks_ = {};
        pool_.give(maxStates_);
        if (rank_ != StatePool::finding) pool_.leaveGivingWay(rank_);
    }
    // This search ends when a search of a higher rank beside it finds the
    // pool empty (see StatePool::claim). Called once, before run.
    void giveWay(StatePool::Rank rank) {
        rank_ = rank;
        pool_.enterGivingWay(rank);
    }
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // The bytes of a state's key: a bit for each cell a box can stand on,
    // and two for the figure's area.
    static int keyBytes(int boxCells) { return (boxCells + 7) / 8 + 2; }

    // How PI corrals prune (see examineCorrals): not at all (the search
    // for the fewest pushes), boldly (a corral counts as PI even when a
    // push of its fence may become possible later, after other boxes
    // moved: more pruning, which may cut every solution), or safely.
    enum class Pi { none, bold, safe };

    // Runs the search; weight 1 finds the fewest pushes, a greater weight
    // trusts the lower bound more and finds some solution sooner.
    // corrals (the quicker search only): in a state with a PI corral
    // only the boxes around it are pushed. Returns the goal state, or -1.
    // goalRoom (the quicker search only): the goal-room macro, which may
    // cost pushes.
    // features: the search over the feature space instead (the quicker
    // searches only, see enqueueFeature).
    // pulls: the board is a level played backwards (see reverseBoard), the
    // boxes are pulled, the search starts with the figure in every part of
    // the floor, and the goal is the start of the level forwards (whose
    // boxes stand on the storage places of this board, its figure on
    // startCell).
    int64_t run(int weight, Pi corrals, bool goalRoom, bool& exhausted, bool features = false,
                bool pulls = false) {
        weight_ = weight;
        features_ = features;
        fitTable();
        pulls_ = pulls;
        corralPruning_ = corrals != Pi::none;
        strictPi_ = corrals == Pi::safe;
        goalRoom_ = goalRoom && b_.roomEntrance >= 0;
        exhausted = false;
        std::vector<uint8_t> key(keyBytes_, 0);
        std::vector<uint16_t> boxes(b_.startBoxes.begin(), b_.startBoxes.end());
        for (int16_t x : b_.startBoxes) {
            boxAt_[x] = 1;
            setBit(key.data(), b_.boxSlot[x]);
        }
        int h = lowerBound(boxes.data());
        if (h >= noMatch) {
            for (int16_t x : b_.startBoxes) boxAt_[x] = 0;
            exhausted = true;
            return -1;
        }
        // The starts: forwards the figure's area; backwards the figure in
        // each part of the floor the boxes leave free.
        std::vector<int> starts;  // the areas' representatives
        if (pulls_) {
            std::vector<uint8_t> covered(b_.cells, 0);
            for (int c = 0; c < b_.cells; ++c) {
                if (boxAt_[c] || covered[c]) continue;
                starts.push_back(areaRepresentative(c));
                for (int x = 0; x < b_.cells; ++x) covered[x] |= seen_[x] == stamp_;
            }
        } else {
            starts.push_back(areaRepresentative(b_.startCell));
        }
        // A start with a pair of boxes that can never both be brought to
        // the end is left out (a move checks only the pairs of the box it
        // moved).
        auto pairsFitAt = [&](int figure) {
            for (int i = 0; i < k_; ++i)
                if (!pairsFit(boxes.data(), i, boxes[i], figure)) return false;
            return true;
        };
        starts.erase(
            std::remove_if(starts.begin(), starts.end(), [&](int start) { return !pairsFitAt(start); }),
            starts.end());
        if (starts.empty()) {
            for (int16_t x : b_.startBoxes) boxAt_[x] = 0;
            exhausted = true;
            return -1;
        }
        for (int start : starts) {
            setArea(key.data(), start);
            uint32_t root =
                insert(key.data(), hashKey(key.data()), 0xFFFFFFFFu, 0, static_cast<uint16_t>(h), 0);
            if (features_) {
                enqueueFeature(root, 0, packedBoxes(), regions());
            } else {
                enqueue(root, 0);
            }
        }
        for (int16_t x : b_.startBoxes) boxAt_[x] = 0;
        if (pulls_) {
            for (int16_t x : b_.goals) boxAt_[x] = 1;
            targetArea_ = areaRepresentative(b_.startCell);
            for (int16_t x : b_.goals) boxAt_[x] = 0;
        }

        std::vector<uint8_t> child(keyBytes_);
        while (true) {
            uint32_t s = 0;
            if (!(features_ ? popFeature(s) : popBest(s))) {
                exhausted = true;
                return -1;
            }
            // A state is queued again when a cheaper way to it is found;
            // the cheaper entry comes out first (same bound, fewer pushes),
            // so any later one finds it closed.
            if (closed_[s]) continue;
            closed_[s] = 1;
            if (h_[s] == 0 && (!pulls_ || areaOf(keyOf(s)) == targetArea_)) return s;
            // An expansion takes microseconds (a corral's small search up to
            // some milliseconds), so the clock is read at each.
            if (Clock::now() > deadline_ || (stop_ && stop_->load())) return -1;
            if (rank_ != StatePool::finding && pool_.wanted(rank_)) return -1;
            if (!(boxMoves_ ? expandBoxMoves(s, child) : expand(s, child))) return -1;
        }
    }

    int64_t stateCount() const { return static_cast<int64_t>(g_.size()); }
    // Before run: the search over features moves whole box ways (see
    // expandBoxMoves).
    void useBoxMoves() { boxMoves_ = true; }

    // The pushes from the start to a state, as (box cell, direction), in order.
    // Backwards, the pulls undone from the last: the pull of the box on x
    // in direction d is the push of the box on x + d in the other one.
    std::vector<std::pair<int, int>> pushesTo(int64_t state) const {
        std::vector<std::pair<int, int>> out;
        if (pulls_) {
            for (uint32_t s = static_cast<uint32_t>(state); parent_[s] != 0xFFFFFFFFu; s = parent_[s]) {
                int box = (push_[s] >> 2) & cellMask, d = push_[s] & 3;
                out.push_back({b_.next[box][d], d ^ 1});
            }
            return out;
        }
        for (uint32_t s = static_cast<uint32_t>(state); parent_[s] != 0xFFFFFFFFu; s = parent_[s]) {
            auto room = roomMoves_.find(s);
            if (room != roomMoves_.end()) {
                out.insert(out.end(), room->second.rbegin(), room->second.rend());
                continue;
            }
            if (boxMoves_) {
                boxMovePushes(parent_[s], s, out);
                continue;
            }
            // A run of pushes through a tunnel, written last push first.
            int box = (push_[s] >> 2) & cellMask, d = push_[s] & 3, run = push_[s] >> runShift;
            for (int i = 1; i < run; ++i) box = b_.next[box][d];
            for (int i = 0; i < run; ++i, box = b_.next[box][d ^ 1]) out.push_back({box, d});
        }
        std::reverse(out.begin(), out.end());
        return out;
    }

private:
    const Board& b_;
    StatePool& pool_;
    int64_t maxStates_;  // the states taken from the pool
    Clock::time_point deadline_;
    const std::atomic<bool>* stop_;
    StatePool::Rank rank_ = StatePool::finding;  // how far it gives way to the others
    int k_ = 0, keyBytes_ = 2, weight_ = 1;
    bool corralPruning_ = false, strictPi_ = false, goalRoom_ = false, pulls_ = false;
    int targetArea_ = -1;  // backwards: the figure's area at the goal
    // The states entered by a goal-room move, with its pushes.
    std::unordered_map<uint32_t, std::vector<std::pair<int, int>>> roomMoves_;
    // A corral is an area the figure cannot reach, fenced by boxes. Every
    // corral of the state (boxes in boxAt_, the figure's area marked reach)
    // that holds work still to do (a box off a storage place in the fence,
    // an empty storage place inside) is looked at once:
    // - Whether it is a deadlock (see CorralCheck): true when one is.
    // - With pi (the quicker searches), whether it is a PI corral: every
    //   push of a fence box onto a live square goes into the corral, and
    //   the figure can make each of them now. Some fence box must move
    //   sooner or later (one stands off its storage place, or with as many
    //   places as boxes one place inside is empty), and the pushes of the
    //   other boxes before the first such push leave the corral shut, so
    //   that push can be made first. That holds only if no push of a fence
    //   box can become possible through those other pushes: one blocked by
    //   a box that is not of the fence, or made from a cell the figure
    //   cannot reach now but outside the corral, spoils it (a push from
    //   inside the corral waits for the corral to open). So runs the safe
    //   rule (strictPi_). The bold one looks only at the pushes the figure
    //   could make now, and prunes more: it finds more solutions in the
    //   larger levels, and may cut every solution of a level, hence the
    //   safe rule when a bold search runs out. The quicker searches push
    //   only the fence of a PI corral (searches that claim no minimum, and
    //   whose running out proves nothing). restricted tells whether there
    //   is one; chosenMark_ then marks in chosen_ the fence of the one with
    //   the fewest pushes into it. (A box can stand in the fences of two
    //   corrals, so the marks of the fences met later may not overwrite the
    //   chosen one's.)
    bool examineCorrals(uint32_t reach, int figure, bool pi, bool& restricted) {
        if (!corralCheck_) {
            corralCheck_ = std::make_unique<CorralCheck>(b_);
            corralSeen_.assign(b_.cells, 0);
            boxMark_.assign(b_.cells, 0);
            chosen_.assign(b_.cells, 0);
        }
        restricted = false;
        int bestPushes = 1 << 30;
        uint32_t first = corralStamp_ + 1;
        for (int start = 0; start < b_.cells; ++start) {
            if (seen_[start] == reach || boxAt_[start] || corralSeen_[start] >= first) continue;
            uint32_t id = ++corralStamp_;
            region_.assign(1, static_cast<int16_t>(start));
            corralSeen_[start] = id;
            bool goalInside = false, fenceOff = false;
            for (size_t head = 0; head < region_.size(); ++head) {
                int x = region_[head];
                goalInside = goalInside || b_.isGoal[x];
                for (int d = 0; d < dirCount; ++d) {
                    int y = b_.next[x][d];
                    if (y < 0 || boxAt_[y] || corralSeen_[y] == id) continue;
                    corralSeen_[y] = id;
                    region_.push_back(static_cast<int16_t>(y));
                }
            }
            uint32_t fence = ++boxStamp_;
            fence_.clear();
            for (int16_t x : region_) {
                for (int d = 0; d < dirCount; ++d) {
                    int y = b_.next[x][d];
                    if (y < 0 || !boxAt_[y] || boxMark_[y] == fence) continue;
                    boxMark_[y] = fence;
                    fence_.push_back(static_cast<int16_t>(y));
                    fenceOff = fenceOff || !b_.isGoal[y];
                }
            }
            if (!goalInside && !fenceOff) continue;
            std::sort(fence_.begin(), fence_.end());
            if (corralCheck_->dead(fence_, figure, corralSeen_, id, start, square_ && goalInside))
                return true;
            // With more storage places than boxes, one inside may stay
            // empty: then only a fence box off its place must move.
            if (!pi || (!fenceOff && !square_)) continue;
            int pushes = 0;
            bool isPi = true;
            for (size_t i = 0; i < fence_.size() && isPi; ++i) {
                int x = fence_[i];
                for (int d = 0; d < dirCount && isPi; ++d) {
                    int to = b_.next[x][d], from = b_.next[x][d ^ 1];
                    if (to < 0 || from < 0 || !b_.boxCanEnter[to] || !b_.live[to]) continue;
                    bool inward = corralSeen_[to] == id;
                    if (strictPi_) {
                        if (corralSeen_[from] == id) continue;  // waits for the corral to open
                        // Fence boxes stand where they are until the first push of one.
                        if ((boxAt_[from] && boxMark_[from] == fence) ||
                            (boxAt_[to] && boxMark_[to] == fence))
                            continue;
                        if (seen_[from] != reach || boxAt_[to] || !inward) isPi = false;
                    } else {
                        // Boldly: only what the figure could push now.
                        if (boxAt_[from] || boxAt_[to]) continue;
                        bool figureThere = seen_[from] == reach;
                        if (inward != figureThere) isPi = false;
                    }
                    pushes += inward;
                }
            }
            if (isPi && pushes > 0 && pushes < bestPushes) {
                bestPushes = pushes;
                chosenFence_ = fence_;
                restricted = true;
            }
        }
        if (restricted) {
            ++chosenMark_;
            for (int16_t x : chosenFence_) chosen_[x] = chosenMark_;
        }
        return false;
    }
    std::unique_ptr<CorralCheck> corralCheck_;
    std::vector<uint32_t> corralSeen_, boxMark_, chosen_;
    uint32_t corralStamp_ = 0, boxStamp_ = 0, chosenMark_ = 0;
    std::vector<int16_t> region_, fence_, chosenFence_;

    std::vector<uint8_t> keys_;  // keyBytes_ a state
    std::vector<uint32_t> parent_;
    // push_: the move into a state, its direction in bits 0-1, the box's
    // cell in bits 2-10 (a board has at most 320 cells), and in bits 11-15
    // its pushes: 1, or more through a tunnel.
    std::vector<uint16_t> g_, h_, push_;
    static constexpr int cellMask = 0x1FF, runShift = 11, maxRun = 31;
    std::vector<uint8_t> closed_;
    std::vector<uint32_t> table_;  // state + 1 and its tag, 0 for an empty slot
    size_t maxTable_ = 0;
    int stateBits_ = 1;  // the bits of a slot that hold the state + 1
    uint32_t stateMask_ = 1;

    // The open states by pushes plus weighted bound, each a stack of
    // chunks taken from one pool, so the queue holds 4 bytes an entry and
    // never doubles.
    struct Chunk {
        static constexpr int size = 1020;
        uint32_t below = 0;  // the chunk under it + 1, 0 for none
        uint32_t count = 0;
        uint32_t item[size];
    };
    std::deque<Chunk> chunks_;
    std::vector<uint32_t> freeChunks_;
    std::vector<uint32_t> buckets_;  // top chunk + 1, 0 for an empty bucket
    size_t lowest_ = 0;

    std::vector<uint8_t> boxAt_;
    std::vector<uint32_t> seen_;
    uint32_t stamp_ = 0;
    std::vector<int16_t> queue_;
    std::vector<int16_t> frozenChain_;
    std::vector<uint16_t> pullBoxes_;
    std::vector<uint8_t> pullStuck_;
    std::vector<uint8_t> solid_;
    Matcher matcher_;

    static void setBit(uint8_t* key, int slot) { key[slot >> 3] |= static_cast<uint8_t>(1 << (slot & 7)); }
    static void clearBit(uint8_t* key, int slot) {
        key[slot >> 3] &= static_cast<uint8_t>(~(1 << (slot & 7)));
    }
    void setArea(uint8_t* key, int cell) const {
        key[keyBytes_ - 2] = static_cast<uint8_t>(cell & 0xFF);
        key[keyBytes_ - 1] = static_cast<uint8_t>(cell >> 8);
    }
    int areaOf(const uint8_t* key) const { return key[keyBytes_ - 2] | (key[keyBytes_ - 1] << 8); }
    // The boxes of a key, in cell order.
    void boxesOf(const uint8_t* key, uint16_t* boxes) const {
        int n = 0;
        for (int byte = 0; byte < keyBytes_ - 2; ++byte) {
            for (unsigned bits = key[byte]; bits; bits &= bits - 1) {
                int bit = __builtin_ctz(bits);
                boxes[n++] = static_cast<uint16_t>(b_.slotCell[byte * 8 + bit]);
            }
        }
    }
    const uint8_t* keyOf(uint32_t s) const { return &keys_[size_t(s) * keyBytes_]; }

    uint32_t hashKey(const uint8_t* key) const {
        uint64_t h = 0x9E3779B97F4A7C15ull;
        int i = 0;
        for (; i + 8 <= keyBytes_; i += 8) {
            uint64_t w = 0;
            std::memcpy(&w, key + i, 8);
            h = (h ^ w) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        for (; i < keyBytes_; ++i) {
            h = (h ^ key[i]) * 0xFF51AFD7ED558CCDull;
            h ^= h >> 29;
        }
        return static_cast<uint32_t>(h ^ (h >> 32));
    }

    // A slot holds the state + 1 in its low stateBits_ bits and the top
    // bits of the state's hash above them, so that a probe of another
    // state's slot is told apart without reading that state's key (a miss
    // in the cache, the search's most costly step).
    uint32_t tagOf(uint32_t hash) const { return stateBits_ >= 32 ? 0 : hash >> stateBits_ << stateBits_; }

    int64_t find(const uint8_t* key, uint32_t hash) const {
        size_t mask = table_.size() - 1;
        uint32_t tag = tagOf(hash);
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            uint32_t v = table_[slot];
            if (v == 0) return -1;
            if ((v & ~stateMask_) != tag) continue;
            uint32_t s = (v & stateMask_) - 1;
            if (std::memcmp(key, keyOf(s), keyBytes_) == 0) return s;
        }
    }

    void place(uint32_t s, uint32_t hash) {
        size_t mask = table_.size() - 1;
        size_t slot = hash & mask;
        while (table_[slot]) slot = (slot + 1) & mask;
        table_[slot] = tagOf(hash) | (s + 1);
    }

    uint32_t insert(const uint8_t* key, uint32_t hash, uint32_t parent, uint16_t g, uint16_t h,
                    uint16_t push) {
        uint32_t s = static_cast<uint32_t>(g_.size());
        keys_.insert(keys_.end(), key, key + keyBytes_);
        parent_.push_back(parent);
        g_.push_back(g);
        h_.push_back(h);
        push_.push_back(push);
        closed_.push_back(0);
        if (features_) w_.push_back(0);
        // Half full at most until the table reaches its largest size, then
        // up to the budget (about four fifths).
        if (growsTable(g_.size()) && growthFits()) {
            Clock::time_point started = Clock::now();
            size_t size = table_.size() * 2;
            table_ = std::vector<uint32_t>();
            table_.assign(size, 0);
            for (uint32_t t = 0; t < g_.size(); ++t) place(t, hashKey(keyOf(t)));
            lastGrowth_ = Clock::now() - started;
        } else {
            place(s, hash);
        }
        return s;
    }

    // More states from the pool, a sixty-fourth of it at a time.
    bool takeMore() {
        int64_t want = std::max<int64_t>(1, pool_.all() / 64);
        int64_t got = pool_.take(want);
        if (got == 0 && pool_.claim(rank_, deadline_)) got = pool_.take(want);
        maxStates_ += got;
        fitTable();
        return got > 0;
    }

    bool growsTable(size_t states) const { return states * 2 > table_.size() && table_.size() < maxTable_; }
    // Growing the table takes time in proportion to the states (some tenths
    // of a second for millions): it is not grown when twice the last growth
    // would run past the deadline. The table then fills up to four fifths,
    // and only then does the search stop.
    bool growthFits() const { return Clock::now() + 2 * lastGrowth_ < deadline_; }
    bool growthInTime() const {
        size_t next = g_.size() + 1;
        return !growsTable(next) || growthFits() || next * 5 <= table_.size() * 4;
    }
    Clock::duration lastGrowth_{};

    void enqueue(uint32_t s, uint16_t g) {
        size_t f = size_t(g) + size_t(weight_) * h_[s];
        if (f >= buckets_.size()) buckets_.resize(f + 1, 0);
        uint32_t top = buckets_[f];
        if (top == 0 || chunks_[top - 1].count == Chunk::size) {
            uint32_t c = 0;
            if (!freeChunks_.empty()) {
                c = freeChunks_.back();
                freeChunks_.pop_back();
            } else {
                chunks_.emplace_back();
                c = static_cast<uint32_t>(chunks_.size() - 1);
            }
            chunks_[c].below = top;
            chunks_[c].count = 0;
            top = buckets_[f] = c + 1;
        }
        Chunk& chunk = chunks_[top - 1];
        chunk.item[chunk.count++] = s;
        lowest_ = std::min(lowest_, f);
    }

    bool popBest(uint32_t& s) {
        while (lowest_ < buckets_.size() && buckets_[lowest_] == 0) ++lowest_;
        if (lowest_ >= buckets_.size()) return false;
        uint32_t top = buckets_[lowest_];
        Chunk& chunk = chunks_[top - 1];
        s = chunk.item[--chunk.count];
        if (chunk.count == 0) {
            buckets_[lowest_] = chunk.below;
            freeChunks_.push_back(top - 1);
        }
        return true;
    }

    // The search over the feature space. States are sorted into cells by
    // three features: the boxes packed in the packing order, the parts the
    // boxes cut the free floor into, and the boxes on storage places out of
    // that order (which will have to move again). Each round takes from
    // every cell in turn its state of least weight (the moves on its way
    // that packed no box, joined no parts and brought the boxes no nearer
    // the storage places by the lower bound), the lower bound breaking
    // ties, and expands it.
    // Progress in any feature is so followed at once, and no cell starves
    // the others: a search far from the lower bound's idea of the goal
    // still gets its turn.
    struct FeatureEntry {
        uint32_t order, state;
        bool operator>(const FeatureEntry& o) const {
            return order != o.order ? order > o.order : state > o.state;
        }
    };
    using FeatureQueue =
        std::priority_queue<FeatureEntry, std::vector<FeatureEntry>, std::greater<FeatureEntry>>;
    bool features_ = false;
    std::vector<uint16_t> w_;                             // the weight of each state
    std::unordered_map<uint32_t, uint32_t> featureCell_;  // the features, to a queue
    std::vector<FeatureQueue> featureQueues_;
    size_t nextCell_ = 0;

    void enqueueFeature(uint32_t s, uint16_t w, int packed, int parts) {
        w_[s] = w;
        int onGoals = 0;
        for (int16_t g : b_.goals) onGoals += boxAt_[g];
        uint32_t id = (static_cast<uint32_t>(packed) * 512 + static_cast<uint32_t>(parts)) * 32 +
                      static_cast<uint32_t>(onGoals - packed);
        auto [it, added] = featureCell_.try_emplace(id, static_cast<uint32_t>(featureQueues_.size()));
        if (added) featureQueues_.emplace_back();
        featureQueues_[it->second].push({static_cast<uint32_t>(w) << 16 | h_[s], s});
    }

    bool popFeature(uint32_t& s) {
        for (size_t tried = 0; tried < featureQueues_.size(); ++tried) {
            FeatureQueue& q = featureQueues_[nextCell_++ % featureQueues_.size()];
            while (!q.empty()) {
                FeatureEntry e = q.top();
                q.pop();
                if (closed_[e.state] || e.order >> 16 != w_[e.state]) continue;
                s = e.state;
                return true;
            }
        }
        return false;
    }

    // The boxes (in boxAt_) packed in order: the storage places filled
    // level by level of the packing order, up to the first level not
    // filled whole.
    int packedBoxes() {
        packCount_.assign(b_.packLevels, 0);
        for (size_t g = 0; g < b_.goals.size(); ++g) packCount_[b_.packLevel[g]] += boxAt_[b_.goals[g]];
        int packed = 0;
        for (int level = 0; level < b_.packLevels; ++level) {
            packed += packCount_[level];
            if (packCount_[level] < b_.levelSize[level]) break;
        }
        return packed;
    }
    std::vector<int> packCount_;

    // The parts of the floor the boxes (in boxAt_) leave free.
    int regions() {
        if (partSeen_.empty()) partSeen_.assign(b_.cells, 0);
        uint32_t id = ++partStamp_;
        int parts = 0;
        for (int start = 0; start < b_.cells; ++start) {
            if (boxAt_[start] || partSeen_[start] == id) continue;
            ++parts;
            int head = 0, tail = 0;
            queue_[tail++] = static_cast<int16_t>(start);
            partSeen_[start] = id;
            while (head < tail) {
                int x = queue_[head++];
                for (int d = 0; d < dirCount; ++d) {
                    int y = b_.next[x][d];
                    if (y < 0 || partSeen_[y] == id || boxAt_[y]) continue;
                    partSeen_[y] = id;
                    queue_[tail++] = static_cast<int16_t>(y);
                }
            }
        }
        return parts;
    }
    std::vector<uint32_t> partSeen_;
    uint32_t partStamp_ = 0;

    // Marks the figure's area from cell start (boxes in boxAt_) with a new
    // stamp; returns its smallest cell.
    int areaRepresentative(int start) {
        ++stamp_;
        int head = 0, tail = 0, best = start;
        queue_[tail++] = static_cast<int16_t>(start);
        seen_[start] = stamp_;
        while (head < tail) {
            int x = queue_[head++];
            if (x < best) best = x;
            for (int d = 0; d < dirCount; ++d) {
                int y = b_.next[x][d];
                if (y < 0 || seen_[y] == stamp_ || boxAt_[y]) continue;
                seen_[y] = stamp_;
                queue_[tail++] = static_cast<int16_t>(y);
            }
        }
        return best;
    }

    // Lately made states' assignments (see keepSolution), by state number.
    static constexpr uint32_t solutionSlots = 1 << 12;
    std::vector<uint32_t> solutionState_;  // state + 1, 0 for none
    std::vector<int8_t> solutionDirty_;
    std::vector<int> solutionData_;

    // Keeps for state t what solves its lower bound again quickly when it
    // is expanded, with as many goals as boxes: its own assignment (solved)
    // or its parent's with the row of the box that moved to be solved
    // again; rows in t's order of boxes, where the moved box (row moved of
    // the parent) stands at place.
    void keepSolution(uint32_t t, bool solved, int moved, int place) {
        int size = matcher_.savedSize();
        if (solutionState_.empty()) {
            solutionState_.assign(solutionSlots, 0);
            solutionDirty_.assign(solutionSlots, -1);
            solutionData_.assign(size_t(solutionSlots) * size, 0);
        }
        uint32_t slot = t % solutionSlots;
        solutionState_[slot] = t + 1;
        solutionDirty_[slot] = static_cast<int8_t>(solved ? -1 : place);
        matcher_.save(&solutionData_[size_t(slot) * size], !solved, moved, place);
    }

    // The cheapest assignment of state s (boxes in cell order) in the
    // matcher: from what keepSolution kept when there is one, else solved
    // afresh.
    void parentBound(uint32_t s, const uint16_t* boxes) {
        uint32_t slot = s % solutionSlots;
        if (solutionState_.empty() || solutionState_[slot] != s + 1) {
            lowerBound(boxes);
            return;
        }
        setCosts(boxes);
        matcher_.load(&solutionData_[size_t(slot) * matcher_.savedSize()]);
        if (solutionDirty_[slot] >= 0) matcher_.fixRow(solutionDirty_[slot]);
    }

    void setCosts(const uint16_t* boxes) {
        int goals = static_cast<int>(b_.goals.size());
        for (int i = 0; i < k_; ++i) {
            for (int j = 0; j < goals; ++j) {
                uint16_t dist = b_.goalDistance[j][boxes[i]];
                matcher_.cost(i, j) = dist == farAway ? noMatch : dist;
            }
        }
    }

    int lowerBound(const uint16_t* boxes) {
        int goals = static_cast<int>(b_.goals.size());
        for (int i = 0; i < k_; ++i) {
            for (int j = 0; j < goals; ++j) {
                uint16_t dist = b_.goalDistance[j][boxes[i]];
                matcher_.cost(i, j) = dist == farAway ? noMatch : dist;
            }
        }
        return matcher_.solve();
    }

    // A box that can never move again along one axis: a wall on either
    // side, no usable square on either side, or a neighbouring box that is
    // itself frozen (this box counting as a wall meanwhile).
    bool axisBlocked(int x, int d) {
        int a = b_.next[x][d], c = b_.next[x][d ^ 1];
        if (a < 0 || c < 0 || solid_[a] || solid_[c]) return true;
        bool aUsable = b_.boxCanEnter[a] && b_.live[a];
        bool cUsable = b_.boxCanEnter[c] && b_.live[c];
        if (!aUsable && !cUsable) return true;
        if (boxAt_[a] && frozen(a)) return true;
        if (boxAt_[c] && frozen(c)) return true;
        return false;
    }

    bool frozen(int x) {
        size_t mark = frozenChain_.size();
        solid_[x] = 1;
        bool result = axisBlocked(x, 2) && axisBlocked(x, 0);
        solid_[x] = 0;
        if (result) {
            frozenChain_.push_back(static_cast<int16_t>(x));
        } else {
            frozenChain_.resize(mark);
        }
        return result;
    }

    // True when the box moved to cell to (boxes[moved] before) fits with
    // every other box as a pair, the figure on cell figure (see
    // findPairDeadlocks); pairs without it fitted before the move.
    bool pairsFit(const uint16_t* boxes, int moved, int to, int figure) const {
        for (int j = 0; j < k_; ++j) {
            if (j != moved && !pairFits(b_, to, boxes[j], figure)) return false;
        }
        return true;
    }

    // Backwards: true when the pull that took box i of cur to cell to (the
    // boxes now in boxAt_) leaves a set of boxes, one of them off its first
    // cell, that can never be pulled again: each has in every direction a
    // wall, or one of the set, on the cell it would be pulled onto or on the
    // one the figure would step back onto (the figure's way there left
    // aside). Such a set stands for good and the start is never reached.
    // The largest such set is found by taking every box as held and setting
    // free, round by round, each box with a way out that no held box blocks.
    bool pullFrozen(const uint16_t* cur, int i, int to) {
        // A set without the box just pulled stood so in the parent as well;
        // and where that box has a way out with no box in it, it is free
        // whatever the others do.
        auto wayOut = [&](int x, int d, const std::vector<uint8_t>& blocking) {
            int y = b_.next[x][d];
            if (y < 0 || !b_.boxCanEnter[y] || !b_.live[y] || blocking[y]) return false;
            int z = b_.next[y][d];
            return z >= 0 && !blocking[z];
        };
        for (int d = 0; d < dirCount; ++d)
            if (wayOut(to, d, boxAt_)) return false;
        pullBoxes_.assign(cur, cur + k_);
        pullBoxes_[i] = static_cast<uint16_t>(to);
        if (pullStuck_.empty()) pullStuck_.assign(b_.cells, 0);
        for (uint16_t x : pullBoxes_) pullStuck_[x] = 1;
        for (bool freed = true; freed;) {
            freed = false;
            for (uint16_t x : pullBoxes_) {
                if (!pullStuck_[x]) continue;
                for (int d = 0; d < dirCount && pullStuck_[x]; ++d) {
                    if (!wayOut(x, d, pullStuck_)) continue;
                    pullStuck_[x] = 0;
                    freed = true;
                }
            }
        }
        bool dead = false;
        for (uint16_t x : pullBoxes_) {
            dead = dead || (pullStuck_[x] && !b_.isGoal[x]);
            pullStuck_[x] = 0;
        }
        return dead;
    }

    // True when the box just pushed to x is frozen together with a box that
    // stands off a goal.
    bool freezeDeadlock(int x) {
        if (solid_.empty()) solid_.assign(b_.cells, 0);
        frozenChain_.clear();
        if (!frozen(x)) return false;
        for (int16_t y : frozenChain_) {
            if (!b_.isGoal[y]) return true;
        }
        return false;
    }

    // The lower bound of the child of state s (its boxes in current_) in
    // which box i moved to cell to by moved pushes, or deadState.
    // A box that came the pushes it made nearer the goal the parent's
    // cheapest assignment gave it leaves that assignment cheapest: no box's
    // pushes to any goal fall by more than the pushes it made (straight:
    // the move took the box by pushes alone, not by a goal-room fill step).
    // With as many goals as boxes, the parent's assignment is solved again
    // for the one box that moved; solved then says that the matcher holds
    // the child's own assignment.
    uint16_t movedBound(uint32_t s, int i, int to, int moved, bool straight, bool& solved) {
        const std::vector<uint16_t>& cur = current_;
        int box = cur[i];
        if (boxGoal_.empty()) {
            parentBound(s, cur.data());
            matcher_.keep();
            boxGoal_.resize(k_);
            for (int r = 0; r < k_; ++r) boxGoal_[r] = matcher_.columnOf(r);
        }
        const std::vector<uint16_t>& dist = b_.goalDistance[boxGoal_[i]];
        if (straight && dist[to] + moved == dist[box]) return static_cast<uint16_t>(h_[s] - moved);
        int bound = noMatch;
        if (square_) {
            for (size_t j = 0; j < b_.goals.size(); ++j) {
                uint16_t far = b_.goalDistance[j][to];
                matcher_.cost(i, static_cast<int>(j)) = far == farAway ? noMatch : far;
            }
            bound = matcher_.resolveRow(i);
            solved = true;
            for (size_t j = 0; j < b_.goals.size(); ++j) {
                uint16_t far = b_.goalDistance[j][box];
                matcher_.cost(i, static_cast<int>(j)) = far == farAway ? noMatch : far;
            }
        } else {
            std::copy(cur.begin(), cur.end(), childBoxes_.begin());
            childBoxes_[i] = static_cast<uint16_t>(to);
            bound = lowerBound(childBoxes_.data());
        }
        return bound < noMatch ? static_cast<uint16_t>(bound) : deadState;
    }

    // The start of an expansion of state s: its boxes in current_ and
    // boxAt_, the figure's area marked with stamp reach. True when a
    // corral of it is dead (forwards), boxAt_ cleared again; restricted
    // then says whether only the boxes chosen_ may move.
    bool deadOnExpansion(uint32_t s, uint32_t& reach, bool& restricted) {
        const uint8_t* key = keyOf(s);
        std::vector<uint16_t>& cur = current_;
        cur.resize(k_);
        boxesOf(key, cur.data());
        childBoxes_.resize(k_);
        boxGoal_.clear();
        for (int i = 0; i < k_; ++i) boxAt_[cur[i]] = 1;
        areaRepresentative(areaOf(key));
        reach = stamp_;
        restricted = false;
        if (!pulls_ && examineCorrals(reach, areaOf(key), corralPruning_, restricted)) {
            for (int i = 0; i < k_; ++i) boxAt_[cur[i]] = 0;
            return true;
        }
        return false;
    }

    bool expand(uint32_t s, std::vector<uint8_t>& child) {
        const uint8_t* key = keyOf(s);
        std::vector<uint16_t>& cur = current_;
        uint32_t reach = 0;
        bool restricted = false;
        if (deadOnExpansion(s, reach, restricted)) return true;
        int packed = 0, parentRegions = 0;
        if (features_) {
            packed = packedBoxes();
            parentRegions = regions();
        }
        bool ok = true;
        for (int i = 0; i < k_ && ok; ++i) {
            int box = cur[i];
            if (restricted && chosen_[box] != chosenMark_) continue;
            for (int d = 0; d < dirCount; ++d) {
                int to = b_.next[box][d], from = b_.next[box][d ^ 1];
                int run = 1, figure = -1;
                if (pulls_) {
                    // The figure on to steps on to from and pulls the box after it.
                    from = to < 0 ? -1 : b_.next[to][d];
                    if (to < 0 || from < 0 || seen_[to] != reach || boxAt_[from]) continue;
                    if (!b_.boxCanEnter[to] || !b_.live[to]) continue;
                    figure = from;
                } else {
                    if (to < 0 || from < 0 || seen_[from] != reach) continue;
                    if (!b_.boxCanEnter[to] || boxAt_[to] || !b_.live[to]) continue;
                    run = tunnelRun(to, d);
                    for (int step = 1; step < run; ++step) to = b_.next[to][d];
                    figure = b_.next[to][d ^ 1];
                }
                const std::vector<std::pair<int, int>>* roomPath = nullptr;
                if (goalRoom_ && to == b_.roomEntrance && d == b_.roomDir) {
                    roomPath = fillStep(cur.data());
                    if (roomPath) {
                        to = b_.roomOrder[roomPath - b_.roomPaths.data()];
                        figure = b_.next[to][roomPath->back().second ^ 1];
                    }
                }
                int moved = run + (roomPath ? static_cast<int>(roomPath->size()) : 0);
                uint16_t g = static_cast<uint16_t>(g_[s] + moved);
                // The child: the box moved.
                std::memcpy(child.data(), key, keyBytes_);
                clearBit(child.data(), b_.boxSlot[box]);
                setBit(child.data(), b_.boxSlot[to]);
                boxAt_[box] = 0;
                boxAt_[to] = 1;
                // When the box moved only onto cells outside the figure's
                // area, that area stays whole and grows by what the cell it
                // left opens up; otherwise the area is flooded afresh.
                bool grows = roomPath == nullptr;
                for (int x = b_.next[box][d]; grows; x = b_.next[x][d]) {
                    grows = seen_[x] != reach;
                    if (x == to) break;
                }
                setArea(child.data(), grows ? grownArea(box, areaOf(key), reach) : childArea(figure));
                uint32_t hash = hashKey(child.data());
                int64_t found = find(child.data(), hash);
                uint16_t pushCode = static_cast<uint16_t>((run << runShift) | (box << 2) | d);
                // In the feature space: the child's cell, and its weight,
                // which grows by one for a move that neither packs a box,
                // nor joins parts of the free floor, nor brings the boxes
                // nearer the storage places by the lower bound.
                // The features are counted only for a child that is queued
                // (a flood of the floor each).
                int childPacked = 0, childRegions = 0;
                auto weight = [&](uint16_t childBound) {
                    childPacked = packedBoxes();
                    childRegions = regions();
                    bool advised = childPacked > packed || childRegions < parentRegions;
                    bool nearer = childBound < h_[s];
                    return static_cast<uint16_t>(std::min(0xFFFF, w_[s] + (advised || nearer ? 0 : 1)));
                };
                if (found >= 0 && features_) {
                    uint32_t f = static_cast<uint32_t>(found);
                    uint16_t w = h_[f] != deadState && !closed_[f] && w_[s] < w_[f] ? weight(h_[f]) : w_[f];
                    if (w < w_[f]) {
                        g_[f] = g;
                        parent_[f] = s;
                        push_[f] = pushCode;
                        noteRoomMove(f, roomPath, box, d, run);
                        enqueueFeature(f, w, childPacked, childRegions);
                    }
                } else if (found >= 0) {
                    uint32_t f = static_cast<uint32_t>(found);
                    if (h_[f] != deadState && !closed_[f] && g < g_[f]) {
                        g_[f] = g;
                        parent_[f] = s;
                        push_[f] = pushCode;
                        noteRoomMove(f, roomPath, box, d, run);
                        enqueue(f, g);
                    }
                } else if ((static_cast<int64_t>(g_.size()) >= keeps() && !takeMore()) || !growthInTime()) {
                    ok = false;
                } else {
                    uint16_t h = deadState;
                    bool solved = false;  // the matcher holds the child's own assignment
                    if (!(pulls_ ? pullFrozen(cur.data(), i, to) : freezeDeadlock(to)) &&
                        pairsFit(cur.data(), i, to, figure)) {
                        h = movedBound(s, i, to, moved, !roomPath, solved);
                    }
                    uint32_t t = insert(child.data(), hash, s, g, h, pushCode);
                    if (square_ && h != deadState) {
                        // The moved box's place in the child's list of boxes.
                        int place = 0;
                        for (int r = 0; r < k_; ++r) place += r != i && cur[r] < to;
                        keepSolution(t, solved, i, place);
                    }
                    noteRoomMove(t, roomPath, box, d, run);
                    if (h != deadState && features_) {
                        uint16_t w = weight(h);
                        enqueueFeature(t, w, childPacked, childRegions);
                    } else if (h != deadState) {
                        enqueue(t, g);
                    }
                }
                boxAt_[to] = 0;
                boxAt_[box] = 1;
                if (!ok) break;
            }
        }
        for (int i = 0; i < k_; ++i) boxAt_[cur[i]] = 0;
        return ok;
    }

    // Goal-room macro: the path of the next fill step when the room holds
    // exactly the boxes of the steps before it (boxes as in key); null
    // otherwise. The quicker search only: a box taken straight to its place
    // in a fixed order may cost pushes a free choice would save.
    const std::vector<std::pair<int, int>>* fillStep(const uint16_t* key) const {
        size_t k = 0;
        for (int i = 0; i < k_; ++i) k += b_.inRoom[key[i]];
        if (k >= b_.roomOrder.size() || b_.roomPaths[k].empty()) return nullptr;
        for (size_t i = 0; i < k; ++i) {
            if (!boxAt_[b_.roomOrder[i]]) return nullptr;
        }
        return &b_.roomPaths[k];
    }

    // Box moves (the search over features forwards only): the children of
    // a state are every place a box can be taken to by pushes of its own,
    // the others standing, with the figure on each side of it that it can
    // reach there: a box's whole way is one move, as in the strongest
    // published solver over features. A move then weighs one unless it
    // packs a box or joins parts of the floor (a box brought nearer its
    // storage place, free where moves are single pushes, would make nearly
    // every move free: on the 59 XSokoban levels, 20 s each, the search
    // alone solved 14 so against 29). The pushes of a move are found again
    // from its two states when the solution is written (boxMovePushes), so
    // a state takes no more memory than one of single pushes. A box's way
    // is searched by breadth over (cell, side of the figure) nodes; the
    // sides the figure can reach from one of them make the same state and
    // are passed over.
    bool boxMoves_ = false;
    std::vector<uint32_t> boxWaySeen_;  // (cell, side) nodes, by stamp
    uint32_t boxWayStamp_ = 0;
    struct BoxWayNode {
        int16_t cell;
        uint8_t dir;
        uint16_t pushes;
    };
    std::vector<BoxWayNode> boxWay_;

    bool expandBoxMoves(uint32_t s, std::vector<uint8_t>& child) {
        const uint8_t* key = keyOf(s);
        std::vector<uint16_t>& cur = current_;
        uint32_t reach = 0;
        bool restricted = false;
        if (deadOnExpansion(s, reach, restricted)) return true;
        int packed = packedBoxes(), parentRegions = regions();
        if (boxWaySeen_.empty()) boxWaySeen_.assign(size_t(b_.cells) * dirCount, 0);
        bool ok = true;
        for (int i = 0; i < k_ && ok; ++i) {
            int box = cur[i];
            if (restricted && chosen_[box] != chosenMark_) continue;
            ++boxWayStamp_;
            boxWay_.clear();
            boxAt_[box] = 0;
            for (int d = 0; d < dirCount; ++d) {
                int to = b_.next[box][d], from = b_.next[box][d ^ 1];
                if (to < 0 || from < 0 || seen_[from] != reach) continue;
                if (!b_.boxCanEnter[to] || boxAt_[to] || !b_.live[to]) continue;
                if (boxWaySeen_[size_t(to) * dirCount + d] == boxWayStamp_) continue;
                boxWaySeen_[size_t(to) * dirCount + d] = boxWayStamp_;
                boxWay_.push_back({static_cast<int16_t>(to), static_cast<uint8_t>(d), 1});
            }
            for (size_t head = 0; head < boxWay_.size() && ok; ++head) {
                BoxWayNode n = boxWay_[head];
                int to = n.cell, d = n.dir, figure = b_.next[to][d ^ 1];
                boxAt_[to] = 1;
                int rep = childArea(figure);
                uint32_t flood = childStamp_;
                // The same box cell with the figure on another side it can
                // reach is the same state.
                for (int e = 0; e < dirCount; ++e) {
                    int side = b_.next[to][e ^ 1];
                    if (side >= 0 && childSeen_[side] == flood)
                        boxWaySeen_[size_t(to) * dirCount + e] = boxWayStamp_;
                }
                for (int e = 0; e < dirCount; ++e) {
                    int side = b_.next[to][e ^ 1], on = b_.next[to][e];
                    if (side < 0 || on < 0 || childSeen_[side] != flood) continue;
                    if (!b_.boxCanEnter[on] || boxAt_[on] || !b_.live[on] || on == box) continue;
                    size_t node = size_t(on) * dirCount + e;
                    if (boxWaySeen_[node] == boxWayStamp_) continue;
                    boxWaySeen_[node] = boxWayStamp_;
                    boxWay_.push_back({static_cast<int16_t>(on), static_cast<uint8_t>(e),
                                       static_cast<uint16_t>(n.pushes + 1)});
                }
                uint16_t g = static_cast<uint16_t>(std::min(0xFFFF, g_[s] + n.pushes));
                std::memcpy(child.data(), key, keyBytes_);
                clearBit(child.data(), b_.boxSlot[box]);
                setBit(child.data(), b_.boxSlot[to]);
                setArea(child.data(), rep);
                uint32_t hash = hashKey(child.data());
                int64_t found = find(child.data(), hash);
                uint16_t pushCode = static_cast<uint16_t>((box << 2) | d);
                int childPacked = 0, childRegions = 0;
                auto weight = [&] {
                    childPacked = packedBoxes();
                    childRegions = regions();
                    bool advised = childPacked > packed || childRegions < parentRegions;
                    return static_cast<uint16_t>(std::min(0xFFFF, w_[s] + (advised ? 0 : 1)));
                };
                if (found >= 0) {
                    uint32_t f = static_cast<uint32_t>(found);
                    uint16_t w = h_[f] != deadState && !closed_[f] && w_[s] < w_[f] ? weight() : w_[f];
                    if (w < w_[f]) {
                        g_[f] = g;
                        parent_[f] = s;
                        push_[f] = pushCode;
                        enqueueFeature(f, w, childPacked, childRegions);
                    }
                } else if ((static_cast<int64_t>(g_.size()) >= keeps() && !takeMore()) || !growthInTime()) {
                    ok = false;
                } else {
                    uint16_t h = deadState;
                    bool solved = false;
                    if (!freezeDeadlock(to) && pairsFit(cur.data(), i, to, figure)) {
                        h = movedBound(s, i, to, n.pushes, true, solved);
                    }
                    uint32_t t = insert(child.data(), hash, s, g, h, pushCode);
                    if (square_ && h != deadState) {
                        int place = 0;
                        for (int r = 0; r < k_; ++r) place += r != i && cur[r] < to;
                        keepSolution(t, solved, i, place);
                    }
                    if (h != deadState) enqueueFeature(t, weight(), childPacked, childRegions);
                }
                boxAt_[to] = 0;
            }
            boxAt_[box] = 1;
        }
        for (int i = 0; i < k_; ++i) boxAt_[cur[i]] = 0;
        return ok;
    }

    // The pushes of the box move from state parent into state s (see
    // expandBoxMoves): the shortest way of the box that moved onto the cell
    // it stands on in s, the figure last pushing in the direction kept.
    void boxMovePushes(uint32_t parent, uint32_t s, std::vector<std::pair<int, int>>& out) const {
        std::vector<uint16_t> before(k_), after(k_);
        boxesOf(keyOf(parent), before.data());
        boxesOf(keyOf(s), after.data());
        int from = (push_[s] >> 2) & cellMask, last = push_[s] & 3, target = -1;
        for (uint16_t x : after)
            if (std::find(before.begin(), before.end(), x) == before.end()) target = x;
        if (target < 0) return;  // (no box moved: the replay refuses what is written)
        std::vector<uint8_t> boxAt(b_.cells, 0);
        for (uint16_t x : before) boxAt[x] = 1;
        auto area = [&](int start, std::vector<uint8_t>& mark) {
            mark.assign(b_.cells, 0);
            std::vector<int> queue{start};
            mark[start] = 1;
            for (size_t head = 0; head < queue.size(); ++head) {
                for (int d = 0; d < dirCount; ++d) {
                    int y = b_.next[queue[head]][d];
                    if (y < 0 || mark[y] || boxAt[y]) continue;
                    mark[y] = 1;
                    queue.push_back(y);
                }
            }
        };
        std::vector<uint8_t> mark;
        area(areaOf(keyOf(parent)), mark);
        boxAt[from] = 0;
        // Nodes (cell, direction of the push onto it), with the node they
        // came from.
        std::vector<int> cameFrom(size_t(b_.cells) * dirCount, -2);
        std::vector<int> queue;
        for (int d = 0; d < dirCount; ++d) {
            int to = b_.next[from][d], behind = b_.next[from][d ^ 1];
            if (to < 0 || behind < 0 || !mark[behind] || boxAt[to] || !b_.boxCanEnter[to]) continue;
            cameFrom[size_t(to) * dirCount + d] = -1;
            queue.push_back(to * dirCount + d);
        }
        int goal = target * dirCount + last;
        for (size_t head = 0; head < queue.size() && cameFrom[goal] == -2; ++head) {
            int node = queue[head], at = node / dirCount;
            boxAt[at] = 1;
            area(b_.next[at][(node % dirCount) ^ 1], mark);
            boxAt[at] = 0;
            for (int e = 0; e < dirCount; ++e) {
                int side = b_.next[at][e ^ 1], on = b_.next[at][e];
                if (side < 0 || on < 0 || !mark[side] || boxAt[on] || !b_.boxCanEnter[on]) continue;
                int next = on * dirCount + e;
                if (cameFrom[next] != -2) continue;
                cameFrom[next] = node;
                queue.push_back(next);
            }
        }
        // Written last push first, as pushesTo gathers them.
        for (int node = goal; node >= 0; node = cameFrom[node]) {
            int at = node / dirCount, d = node % dirCount;
            out.push_back({b_.next[at][d ^ 1], d});
        }
    }

    // Records (or forgets) the pushes of a goal-room move into state t:
    // the run onto the entrance, then the fill step.
    void noteRoomMove(uint32_t t, const std::vector<std::pair<int, int>>* path, int box, int d, int run) {
        if (!path) {
            if (goalRoom_) roomMoves_.erase(t);
            return;
        }
        std::vector<std::pair<int, int>>& pushes = roomMoves_[t];
        pushes.clear();
        for (int i = 0; i < run; ++i, box = b_.next[box][d]) pushes.push_back({box, d});
        pushes.insert(pushes.end(), path->begin(), path->end());
    }

    // Tunnel macro: the pushes that take a box just pushed in direction d
    // to cell x on through a tunnel, this push counted (1 when x is no
    // tunnel cell along d). Stopping inside gains nothing, in the search for
    // the fewest pushes too: with the box on a tunnel cell x and the figure
    // behind it at x - d, the figure cannot reach x + d (every way there
    // leads through x), so the box can never be pushed back and no box on
    // the far side can move before it; it stands off a storage place, so a
    // solution pushes it on some time, and every push made before that
    // stays on the figure's side and plays just as well with the box one
    // cell further on. Pushing it on at once thus loses no push, and the
    // lower bound, which falls by at most one a push, stays consistent
    // over the whole run. The run ends where the box leaves the tunnel or
    // cannot go on.
    int tunnelRun(int x, int d) const {
        int axis = d >> 1, run = 1;
        while (b_.tunnelAxis[x] == axis && run < maxRun) {
            int y = b_.next[x][d];
            if (y < 0 || !b_.boxCanEnter[y] || boxAt_[y] || !b_.live[y]) break;
            x = y;
            ++run;
        }
        return run;
    }

    // The smallest cell of the figure's area after a push that left the
    // parent's area (marked reach, smallest cell representative) whole: it
    // grows by the cells that the cell the box left (opened) joins to it.
    int grownArea(int opened, int representative, uint32_t reach) {
        if (childSeen_.empty()) childSeen_.assign(b_.cells, 0);
        ++childStamp_;
        int head = 0, tail = 0, best = std::min(representative, opened);
        queue_[tail++] = static_cast<int16_t>(opened);
        childSeen_[opened] = childStamp_;
        while (head < tail) {
            int x = queue_[head++];
            if (x < best) best = x;
            for (int d = 0; d < dirCount; ++d) {
                int y = b_.next[x][d];
                if (y < 0 || childSeen_[y] == childStamp_ || boxAt_[y] || seen_[y] == reach) continue;
                childSeen_[y] = childStamp_;
                queue_[tail++] = static_cast<int16_t>(y);
            }
        }
        return best;
    }

    // The smallest cell of the figure's area after a push that left the
    // figure at start. The flood has marks of its own, so the parent's area
    // stays marked while its pushes are tried.
    int childArea(int start) {
        if (childSeen_.empty()) childSeen_.assign(b_.cells, 0);
        ++childStamp_;
        int head = 0, tail = 0, best = start;
        queue_[tail++] = static_cast<int16_t>(start);
        childSeen_[start] = childStamp_;
        while (head < tail) {
            int x = queue_[head++];
            if (x < best) best = x;
            for (int d = 0; d < dirCount; ++d) {
                int y = b_.next[x][d];
                if (y < 0 || childSeen_[y] == childStamp_ || boxAt_[y]) continue;
                childSeen_[y] = childStamp_;
                queue_[tail++] = static_cast<int16_t>(y);
            }
        }
        return best;
    }
    std::vector<uint32_t> childSeen_;
    uint32_t childStamp_ = 0;
    std::vector<uint16_t> current_, childBoxes_;
    std::vector<int> boxGoal_;
    bool square_ = false;  // the goal of each box of the state expanded, once asked for
};

// The walk from the figure's cell to target around the boxes, appended in
// lower-case letters; false when there is none.
bool appendWalk(const Board& b, const std::vector<uint8_t>& boxAt, int from, int target, std::string& out) {
    if (from == target) return true;
    std::vector<int> cameBy(b.cells, -1);
    std::vector<int> queue{from};
    cameBy[from] = dirCount;
    for (size_t head = 0; head < queue.size(); ++head) {
        int x = queue[head];
        if (x == target) break;
        for (int d = 0; d < dirCount; ++d) {
            int y = b.next[x][d];
            if (y < 0 || cameBy[y] >= 0 || boxAt[y]) continue;
            cameBy[y] = d;
            queue.push_back(y);
        }
    }
    if (cameBy[target] < 0) return false;
    std::string path;
    for (int x = target; x != from; x = b.next[x][cameBy[x] ^ 1]) path += dirLetter[cameBy[x]];
    out.append(path.rbegin(), path.rend());
    return true;
}

bool writeSolution(const Board& b, const std::vector<std::pair<int, int>>& pushes, std::string& out) {
    std::vector<uint8_t> boxAt(b.cells, 0);
    for (int16_t x : b.startBoxes) boxAt[x] = 1;
    int figure = b.startCell;
    for (auto [box, d] : pushes) {
        if (!appendWalk(b, boxAt, figure, b.next[box][d ^ 1], out)) return false;
        out += static_cast<char>(dirLetter[d] - 'a' + 'A');
        boxAt[box] = 0;
        boxAt[b.next[box][d]] = 1;
        figure = box;
    }
    return true;
}

}  // namespace

int64_t stateBudget(const SolverLimits& limits, int boxCells) {
    // Per state: the key (a bit for each cell a box can stand on, two bytes
    // for the figure's area), parent, pushes, bound, push and closed mark
    // (11 bytes), up to 2.5 table slots of 4 bytes and about two queue
    // entries of 4.
    int64_t perState = Search::keyBytes(boxCells) + 11 + 10 + 8;
    return std::max<int64_t>(1, std::min(limits.maxStates, limits.maxMemoryBytes / perState));
}

const char* solveStatusText(SolveStatus status) {
    switch (status) {
        case SolveStatus::minimal:
            return "minimal";
        case SolveStatus::bestFound:
            return "best found";
        case SolveStatus::notSolved:
            return "not solved within limit";
        case SolveStatus::unsolvable:
            return "unsolvable";
        case SolveStatus::invalid:
            return "invalid";
    }
    return "?";
}

SolveResult solveLevel(const LevelGrid& grid, const SolverLimits& limits) {
    SolveResult result;
    Clock::time_point started = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
    Board board;
    if (!buildBoard(grid, board, result.status, result.message)) {
        result.seconds = seconds();
        return result;
    }
    const char* noPushes = "no sequence of pushes puts every box on a storage place";
    // A box that starts where it could reach no storage place even alone
    // on the board: said before any search starts, so that the report
    // does not depend on whether the search forwards or one backwards
    // (which both see it at once, on threads of their own) ends first.
    for (int16_t x : board.startBoxes) {
        if (!board.live[x]) {
            result.status = SolveStatus::unsolvable;
            result.message = noPushes;
            result.seconds = seconds();
            return result;
        }
    }
    auto deadline = started + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(limits.maxSeconds));

    int boxCells = static_cast<int>(board.slotCell.size());
    int threads = std::clamp(limits.threads, 1, 4);
    // The memory is shared out: the search for the fewest pushes gets half
    // of it when the quicker searches run beside it, and a search that
    // fills its share takes on what the searches that ended gave back.
    // When none is left, a quicker search that fills its share ends the
    // search for the fewest pushes and takes on its memory: on a level so
    // big, that search would not have proven a minimum in time, and the
    // quicker ones ran out of memory before they ran out of time (with
    // twice the memory, 4 of the 57 public levels left unsolved in 20 s
    // were solved).
    int64_t all = stateBudget(limits, boxCells);
    StatePool pool(all);
    auto share = [&](double fraction) {
        return std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(all) * fraction));
    };
    int64_t budget = threads == 1 ? all : share(0.5);
    result.stateLimit = all;
    auto part = [&](double fraction) {
        return std::min(deadline,
                        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(limits.maxSeconds * fraction)));
    };
    // The quicker searches give up the proof for a solution sooner. Forwards,
    // the search over features prunes with PI corrals; backwards (the level
    // played from its solved end, pulling the boxes) the weighted search
    // and the one over features. They find solutions on different levels
    // (with the backward weighted search trusting the bound 3 times over):
    // of the 164 public levels the searches had left unsolved or only
    // "best found", the forward weighted search alone solved 47 in 20 s,
    // the forward one over features 67, the backward ones 85 and 81, and
    // the last three between them every level any of the four solved. Their
    // solutions may take more pushes than needed; the shortest is kept.
    std::mutex found;
    std::string quickSolution;
    int quickPushes = -1;
    std::atomic<int64_t> states{0};
    std::atomic<bool> stop{false};
    Board backwards;
    bool forwards = limits.ways != SearchWays::backwards;
    bool pulls = (limits.ways == SearchWays::both || limits.ways == SearchWays::backwards) &&
                 reverseBoard(board, backwards);
    auto keep = [&](const std::vector<std::pair<int, int>>& pushes) {
        std::string written;
        writeSolution(board, pushes, written);
        std::lock_guard<std::mutex> lock(found);
        if (quickPushes < 0 || static_cast<int>(pushes.size()) < quickPushes) {
            quickSolution = written;
            quickPushes = static_cast<int>(pushes.size());
        }
    };
    // Forwards over features, pruning with PI corrals boldly first; if that
    // leaves it with no state to go on with, it tries again pruning safely.
    // Its moves are single pushes (with the goal-room moves), or whole box
    // ways (boxMoves).
    auto forward = [&](Clock::time_point until, int64_t limit, bool boxMoves = false) {
        if (!forwards) return false;
        boxMoves = boxMoves || limits.ways == SearchWays::boxMoves;
        for (Search::Pi pi : {Search::Pi::bold, Search::Pi::safe}) {
            Search search(board, pool, limit, until, &stop);
            if (boxMoves) search.useBoxMoves();
            bool exhausted = false;
            int64_t goal = search.run(3, pi, !boxMoves, exhausted, true);
            states += search.stateCount();
            if (goal >= 0) {
                keep(search.pushesTo(goal));
                return true;
            }
            if (!exhausted || Clock::now() >= until) return false;
        }
        return false;
    };
    // Backwards: the weighted search for a fifth of the time given (it finds
    // its solutions within seconds or not at all), then the one over features
    // for the rest. The weighted one trusts the lower bound 64 times over,
    // all but greedily: of 87 hard public levels (the 53 left unsolved in
    // 20 s and 34 solved by the searches backwards since they came) the
    // default schedule solved 34 with it 3 times over, 36 with 5, 38 with 8,
    // 39 with 16 and 41 with 64, and with 64 none of the 34 was lost
    // (XSokoban 13, 15, 19 and 37 came); with a third of the time for it,
    // 40. They drop only pulls onto cells no box could be pushed to,
    // states with a pair of boxes that could never both be pulled back to
    // the start and states with boxes that can never be pulled again, one
    // off its first cell (pullFrozen), so one that runs through every
    // state it reaches proves that the level has no solution, and every
    // search stops.
    std::atomic<bool> none{false};
    constexpr int backwardWeight = 64;
    // One search backwards, the weighted one or the one over features
    // (none on a level it cannot be played backwards on): true when it
    // found a solution. One that runs through every state it reaches proves
    // that the level has none, and stops every search.
    auto backOne = [&](bool features, Clock::time_point until, int64_t limit) {
        if (!pulls) return false;
        Search search(backwards, pool, limit, until, &stop);
        bool exhausted = false;
        int64_t goal = search.run(backwardWeight, Search::Pi::none, false, exhausted, features, true);
        states += search.stateCount();
        if (goal >= 0) {
            keep(search.pushesTo(goal));
            return true;
        }
        if (exhausted) {
            none = true;
            stop = true;
        }
        return false;
    };
    // A solution found so greedily often takes many more pushes than
    // needed (at 20 s, 54 of the public levels got longer ones than with
    // the bound trusted 3 times over). On a thread of its own, the search
    // backwards then goes on for the rest of its time (improve) trusting
    // the bound 3 times over, for a shorter one; it gives way to every
    // other search, the search for the fewest pushes too (see
    // StatePool::Rank).
    auto improve = [&](Clock::time_point until, int64_t limit) {
        Search search(backwards, pool, limit, until, &stop);
        search.giveWay(StatePool::improving);
        bool exhausted = false;
        int64_t goal = search.run(3, Search::Pi::none, false, exhausted, false, true);
        states += search.stateCount();
        if (goal >= 0) keep(search.pushesTo(goal));
    };
    auto backward = [&](Clock::time_point until, int64_t limit, bool improving = false) {
        Clock::time_point now = Clock::now();
        bool solved = backOne(false, std::min(until, now + (until - now) / 5), limit) ||
                      (!none && backOne(true, until, limit));
        if (solved && improving) improve(until, limit);
        return solved;
    };
    // On one processor they run first, half the time between them, and
    // most levels are solved by the first within a second; on more, beside
    // the search for the fewest pushes for the whole time.
    std::vector<std::thread> helpers;
    if (!limits.fewestPushes) {
        // Some solution, sooner: the quicker searches alone, for the whole
        // time, until the first of them has one.
        if (threads == 1) {
            if (!forward(pulls ? part(0.5) : deadline, all)) backward(deadline, all);
        } else {
            std::thread other([&, b = share(0.5)] {
                if (backward(deadline, b)) stop = true;
            });
            if (forward(deadline, share(0.5))) stop = true;
            other.join();
        }
    } else if (threads == 1) {
        if (!forward(part(0.25), budget)) backward(part(0.25), budget);
    } else if (threads == 2) {
        helpers.emplace_back([&, b = share(0.5)] {
            if (!forward(part(0.5), b)) backward(deadline, b, true);
        });
    } else if (threads == 3) {
        helpers.emplace_back([&, b = share(0.25)] { forward(deadline, b); });
        helpers.emplace_back([&, b = share(0.25)] { backward(deadline, b, true); });
    } else {
        // On four, the two searches backwards side by side too, each for
        // the whole time. Of the 87 hard public levels (20 s each, on the
        // same 12 cores: three levels at once instead of four) this solved
        // 44 against 41 on three, and none of the 41 was lost.
        helpers.emplace_back([&, b = share(1.0 / 6)] { forward(deadline, b); });
        helpers.emplace_back([&, b = share(1.0 / 6)] {
            if (backOne(false, deadline, b)) improve(deadline, b);
        });
        helpers.emplace_back([&, b = share(1.0 / 6)] { backOne(true, deadline, b); });
    }

    // The search for the fewest pushes, which alone proves a minimum or
    // that there is no solution.
    bool exhausted = false;
    int64_t goal = -1;
    auto fewest = [&](int64_t limit, bool givingWay) {
        Search search(board, pool, limit, deadline, &stop);
        if (givingWay) search.giveWay(StatePool::proving);
        goal = search.run(1, Search::Pi::none, false, exhausted);
        states += search.stateCount();
        if (goal >= 0) {
            std::vector<std::pair<int, int>> pushes = search.pushesTo(goal);
            result.solution.clear();
            writeSolution(board, pushes, result.solution);
            result.pushes = static_cast<int>(pushes.size());
            result.status = SolveStatus::minimal;
        } else if (exhausted) {
            result.status = SolveStatus::unsolvable;
            result.message = noPushes;
        }
    };
    if (limits.fewestPushes && !none) fewest(budget, threads > 1);
    // Proven either way: the quicker searches are not needed any more.
    if (goal >= 0 || exhausted) stop = true;
    // On four, where the search for the fewest pushes gave way before the
    // time was up (a level so big that the quicker searches fill the
    // memory), its thread searches forwards in box moves for the rest of
    // it. That search finds solutions where single pushes find none
    // (XSokoban 24, 25, 31, 32 and 47 of the hard public levels, at 0.3
    // to 12 s alone), and single pushes where it finds none (XSokoban 9,
    // 11, 12, 21 and 27), so it runs beside them, not instead.
    if (threads >= 4 && limits.fewestPushes && !stop && Clock::now() < deadline) {
        forward(deadline, share(1.0 / 6), true);
    }
    for (std::thread& t : helpers) t.join();
    if (limits.fewestPushes && goal < 0 && !exhausted && !none && quickPushes < 0 &&
        Clock::now() < deadline) {
        // Every search stopped before the time was up without a solution
        // (out of room, or out of room to grow in time, or the quicker
        // ones through every state their pruning leaves): the quicker
        // searches once more with all the memory, and if they end early
        // too, the search for the fewest pushes with all of it.
        if (!forward(deadline, all)) backward(deadline, all);
        if (quickPushes < 0 && threads > 1 && Clock::now() < deadline) fewest(all, false);
    }
    if (goal < 0 && !exhausted && none && quickPushes < 0) {
        result.status = SolveStatus::unsolvable;
        result.message = "no sequence of pulls from the solved level leads back to the start";
    } else if (goal < 0 && !exhausted) {
        if (quickPushes >= 0) {
            result.solution = quickSolution;
            result.pushes = quickPushes;
            result.status = SolveStatus::bestFound;
        } else {
            result.status = SolveStatus::notSolved;
        }
    }
    result.states = states;
    // A solution is handed out only when it plays under the step rule.
    if (result.status == SolveStatus::minimal || result.status == SolveStatus::bestFound) {
        int played = 0;
        std::string why;
        if (!replaySolution(grid, result.solution, played, why) || played != result.pushes) {
            result.status = SolveStatus::notSolved;
            result.message = "the solution found does not play: " + why;
        }
    }
    result.seconds = seconds();
    return result;
}

namespace {

bool replay(const LevelGrid& grid, const std::string& solution, bool strictCase, int& pushes,
            std::string& error) {
    LevelGrid g = grid;
    pushes = 0;
    int fc = -1, fr = -1;
    for (int r = 0; r < boardRows; ++r) {
        for (int c = 0; c < boardColumns; ++c) {
            if (g.floorLayer[c][r] == floorStart) {
                fc = c;
                fr = r;
            }
        }
    }
    if (fc < 0) {
        error = "the level has no start";
        return false;
    }
    for (size_t i = 0; i < solution.size(); ++i) {
        char ch = solution[i];
        char lower = static_cast<char>(ch | 0x20);
        const char* at = std::find(dirLetter, dirLetter + dirCount, lower);
        std::string step = "step " + std::to_string(i + 1) + " '" + ch + "'";
        if (at == dirLetter + dirCount) {
            error = step + " is no direction";
            return false;
        }
        int d = static_cast<int>(at - dirLetter);
        bool isPush = ch != lower;
        int tc = fc + dirCol[d], tr = fr + dirRow[d];
        switch (stepRule(g, fc, fr, dirCol[d], dirRow[d])) {
            case stepRefused:
                error = step + (tc >= 0 && tc < boardColumns && tr >= 0 && tr < boardRows &&
                                        g.blockLayer[tc][tr] == blockBox
                                    ? " pushes a box that cannot move"
                                    : " runs into a wall or off the board");
                return false;
            case stepPush:
                if (!isPush && strictCase) {
                    error = step + " pushes a box but is written in lower case";
                    return false;
                }
                g.blockLayer[tc][tr] = blockEmpty;
                g.blockLayer[tc + dirCol[d]][tr + dirRow[d]] = blockBox;
                ++pushes;
                break;
            case stepWalk:
                if (isPush && strictCase) {
                    error = step + " is written as a push but moves no box";
                    return false;
                }
                break;
        }
        fc = tc;
        fr = tr;
    }
    if (!levelSolved(g, boxesOnGrid(g))) {
        error = "after the last step " + std::to_string(boxesOnGrid(g) - storedBoxes(g)) +
                " boxes stand off storage places";
        return false;
    }
    return true;
}

}  // namespace

bool replaySolution(const LevelGrid& grid, const std::string& solution, int& pushes, std::string& error) {
    return replay(grid, solution, true, pushes, error);
}

bool replayMoves(const LevelGrid& grid, const std::string& moves, int& pushes, std::string& error) {
    return replay(grid, moves, false, pushes, error);
}
