// SPDX-License-Identifier: GPL-2.0-or-later
// The level solver: finds a solution with the fewest pushes.
//
// It searches the states "boxes and the area the figure can reach" with A*,
// ordered by pushes made plus a lower bound of the pushes still needed (the
// cheapest assignment of boxes to storage places, each box counted with the
// pushes it needs on an empty board). States that can never be solved are
// dropped: a box on a square from which no storage place can be reached, a
// box frozen off a storage place together with its neighbours, boxes that
// cannot all be given places of their own, a corral (floor the figure
// cannot reach, fenced by boxes) whose fence boxes alone can neither all
// be put on storage places (with as many places as boxes, filling the
// places inside it too) nor let the figure in, and a pair of boxes that
// could not both be put on storage places even with no other box on the
// board (known for every pair of cells, with the figure in each part of
// the floor the two leave, from a search of all such pairs at the start).
// A box pushed into a tunnel (one wide, no storage place, no way round)
// goes on through it in one move, every push counted.
//
// Quicker searches give up the proof of the minimum to find some solution.
// Forwards, one sorts the states by features (the storage places filled
// in the packing order, the parts the boxes cut the floor into, the boxes
// on storage places out of that order) and takes from every such cell in
// turn the state reached with the fewest moves that brought no progress;
// it pushes only the fence where boxes fence off a PI corral (by a bold
// rule first, by a safe one when the bold rule left it nothing to
// search), and takes a box that reaches the door of a room holding every
// storage place straight to its place, in an order fixed beforehand.
// Backwards, on a level with as many storage places as boxes, the level
// is played from its solved end, the boxes pulled, until the start is
// reached: a search that trusts the lower bound 64 times over, all but
// greedily, then one over features. They drop the pulls onto cells no
// box could be pushed to, a pair of boxes that could not both be
// pulled back to the start, and boxes that hold each other so that none
// of them can ever be pulled again, one of them off its first cell (each
// with a wall or another of them on the cell it would be pulled onto or
// on the one the figure would step back onto). A search backwards that
// runs through every state it can reach proves that the level has no
// solution. The shortest solution of the quicker searches is given,
// labelled "best found", when the search for the fewest pushes runs out
// of its limit. On one thread they run first, on more side by side with
// it (on four the two searches backwards side by side as well), the
// memory shared so that what a search that stopped held goes to those
// still running; when they have filled it, the search for the fewest
// pushes gives way to them.
//
// A state is stored in about 31 bytes and a bit for every cell a box can
// stand on (the boxes as one bit each, the figure's area as its top left
// cell), and the lower bound of a new state is found from its parent's
// assignment, solved again for the one box that moved.
//
// The moves are the play rules' own: the figure walks on every cell whose
// block code is neither a wall nor a box, a box moves only into a cell on
// the board whose block code is exactly 0, and the level is solved when
// every box stands on a storage place.
#pragma once
#include <cstdint>
#include <string>

#include "game/level/level_grid.h"

enum class SolveStatus {
    minimal,     // solved with the fewest pushes there are
    bestFound,   // solved, but whether fewer pushes would do is not proven
    notSolved,   // no solution within the limits
    unsolvable,  // proven: no sequence of moves solves the level
    invalid,     // the level cannot be played as it stands (no start, ...)
};

// Which ways the quicker searches go: forwards from the start, pushing the
// boxes; backwards from the solved level, pulling them (only on a level
// with as many storage places as boxes); or both. boxMoves: forwards only,
// each move a box's whole way to a place (the search that takes over the
// thread of the search for the fewest pushes on four threads when that one
// gives way).
enum class SearchWays { both, forwards, backwards, boxMoves };

struct SolverLimits {
    // The states kept in memory are held to what fits in maxMemoryBytes
    // (each takes about 31 bytes and a bit for every cell a box can stand
    // on), and to maxStates.
    int64_t maxMemoryBytes = int64_t(768) << 20;
    int64_t maxStates = int64_t(1) << 40;
    // In all. On one thread the quicker searches for any solution take up
    // to half of it, the search for the fewest pushes what is left; on
    // more (up to four are used: on four the two searches backwards run
    // side by side as well) they run side by side for the whole time,
    // sharing the memory: a search that stops gives its share to the
    // others. On four, when the search for the fewest pushes gives way to
    // the quicker ones, its thread searches forwards in box moves.
    double maxSeconds = 60.0;
    int threads = 1;
    // False: only the quicker searches run, and the first solution found
    // is given ("best found"), sooner than the fewest pushes would be.
    // Nothing is proven then, but that a level has no solution where its
    // board shows it before any search or a search backwards ran through
    // every state it could reach.
    bool fewestPushes = true;
    SearchWays ways = SearchWays::both;
};

// The states a search may keep under limits on a level with boxCells cells
// a box can stand on.
int64_t stateBudget(const SolverLimits& limits, int boxCells);

struct SolveResult {
    SolveStatus status = SolveStatus::notSolved;
    int pushes = 0;          // when solved
    std::string solution;    // when solved: walking steps in l u r d, pushes in L U R D
    int64_t states = 0;      // states stored by the searches
    int64_t stateLimit = 0;  // the states the searches could keep between them at any one time
    double seconds = 0.0;
    std::string message;  // why a level is invalid or unsolvable
};

SolveResult solveLevel(const LevelGrid& grid, const SolverLimits& limits = SolverLimits{});

// "minimal", "best found", "not solved within limit", "unsolvable", "invalid".
const char* solveStatusText(SolveStatus status);

// Plays a solution under the step rule from the level's start: a lower-case
// letter must be a plain step, an upper-case letter a push. True when every
// step is legal and the level ends solved; pushes counts the pushes made.
bool replaySolution(const LevelGrid& grid, const std::string& solution, int& pushes, std::string& error);
// The same for moves written in any case, as many published solutions are:
// a step that moves a box counts as a push whatever its letter.
bool replayMoves(const LevelGrid& grid, const std::string& moves, int& pushes, std::string& error);
