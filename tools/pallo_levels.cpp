// SPDX-License-Identifier: GPL-2.0-or-later
// pallo-levels: level collections in the common text notation, the level
// files of the game, and the solver.
//
//   pallo-levels [--folder DIR] import [--force] FILE [FIRST]
//   pallo-levels [--folder DIR] export N...
//   pallo-levels solve [--seconds S] [--memory MB] [--states N] [--threads T] [--any] [--solution]
//                      FILE|NNgame.dat...
//   pallo-levels table FILE.txt
//   pallo-levels replay [--moves] FILE SOLUTION|-
//
// import and export work on the level files of the game folder that
// pallomat plays in: the player's folder ($XDG_DATA_HOME/pallomat), or
// the folder given with --folder (--folder . for the current directory).
// solve and table read the files they are given.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/bounded_read.h"
#include "base/file_system.h"
#include "base/replace_file.h"
#include "game/level/level_grid.h"
#include "leveltools/level_text.h"
#include "leveltools/solver.h"

namespace {

constexpr int firstLevel = 1, lastLevel = 99;
constexpr int firstPlayerLevel = 51;

const char usage[] =
    "usage: pallo-levels [--folder DIR] import [--force] FILE [FIRST]\n"
    "         writes the levels of the collection FILE (.txt, .sok, .xsb) that can be played\n"
    "         here as level files FIRST, FIRST+1, ... (NNgame.dat) in the game folder, up to\n"
    "         level 99; FIRST is 51 unless given. Every other level is named with the reason,\n"
    "         and the exit status is then 1. An existing level file is replaced only with\n"
    "         --force.\n"
    "       pallo-levels [--folder DIR] export N...\n"
    "         prints the level files N (NNgame.dat in the game folder) in the text notation,\n"
    "         each with a Title: line; import reads them back to the same files\n"
    "       pallo-levels solve [--seconds S] [--memory MB] [--states N] [--threads T] [--any]\n"
    "                          [--solution] FILE|NNgame.dat...\n"
    "         finds the fewest pushes of every level, S seconds (60) in all for each, its states\n"
    "         held to MB megabytes (768) and to N states, on T threads (1 to 4; as many as there\n"
    "         are processors, up to 4); a solution whose pushes are not proven fewest is labelled\n"
    "         \"best found\". --any gives the first solution found instead, sooner, always\n"
    "         \"best found\". --solution also prints the moves (l u r d walk, L U R D push)\n"
    "       pallo-levels table FILE.txt\n"
    "         prints the push table of a collection (Markdown), as in data/push_table.md\n"
    "       pallo-levels replay [--moves] FILE SOLUTION|-\n"
    "         plays SOLUTION (or the text read from standard input, for -) under the step\n"
    "         rule from the start of the one level of FILE and prints its pushes and steps;\n"
    "         the exit status is 1 unless every step is legal and the level ends solved.\n"
    "         A digit run repeats the letter after it (3l is lll). Without --moves a push\n"
    "         must be written in upper case and a plain step in lower case; with --moves\n"
    "         the case is free and every step that moves a box counts as a push\n"
    "The game folder is the one pallomat plays in: ~/.local/share/pallomat ($XDG_DATA_HOME/\n"
    "pallomat), or DIR with --folder DIR (--folder . is the current directory).\n";

// The reason the first flush of standard output failed, or 0.
int outputErrno = 0;

void flushOutput() {
    if (std::fflush(stdout) != 0 && outputErrno == 0) outputErrno = errno;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "pallo-levels: %s\n%s", message.c_str(), usage);
    return 2;
}

// An input file is read whole, up to 64 MiB and 2,000,000 lines (a line
// of a collection costs far more memory than its bytes); a larger one is
// refused by name, as are directories, pipes and devices.
constexpr size_t inputLimit = size_t(64) << 20;
constexpr size_t lineLimit = 2000000;

bool readText(const std::string& path, std::string& text, std::string& error) {
    if (int err = readBounded(path, inputLimit, text); err != 0) {
        error = "cannot read " + path + ": " + boundedReadError(err, inputLimit);
        return false;
    }
    if (size_t(std::count(text.begin(), text.end(), '\n')) > lineLimit) {
        std::string().swap(text);
        error = "cannot read " + path + ": more than 2000000 lines, the limit of an input file";
        return false;
    }
    return true;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string levelFile(int n) { return std::to_string(n) + "game.dat"; }

// The game folder import and export work in: the option's, or the player's.
struct GameFolder {
    std::string path;    // "." for the current directory
    bool given = false;  // named with --folder (then it must exist)
    std::string file(int n) const { return path == "." ? levelFile(n) : path + "/" + levelFile(n); }
};

// The folder for import and export, checked: one given with --folder must
// be there; the player's is made when missing, as the game makes it, but
// only for import (export reads, and writes nothing).
bool openGameFolder(GameFolder& folder, bool create) {
    if (folder.path.empty()) {
        folder.path = playersGameFolder();
        if (folder.path.empty()) {
            std::fprintf(stderr,
                         "pallo-levels: no home folder is known (HOME is not set); try --folder DIR\n");
            return false;
        }
    }
    if (FileStatus st; fileStatus(folder.path, st) == 0 && st.kind == FileKind::directory) return true;
    if (folder.given || !create) {
        std::fprintf(stderr, "pallo-levels: the game folder %s is not there%s\n", folder.path.c_str(),
                     folder.given ? "" : " (pallomat makes it at its first start)");
        return false;
    }
    if (int err = makeFolders(folder.path); err != 0) {
        std::fprintf(stderr, "pallo-levels: cannot make the game folder %s: %s\n", folder.path.c_str(),
                     std::strerror(err));
        return false;
    }
    return true;
}

// A whole number in lo..hi, or false.
bool parseNumber(const std::string& s, int lo, int hi, int& value) {
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    long long v = std::atoll(s.c_str());
    if (v < lo || v > hi) return false;
    value = static_cast<int>(v);
    return true;
}

bool readLevelFile(const std::string& path, LevelGrid& grid, std::string& error) {
    std::string bytes;
    if (!readText(path, bytes, error)) return false;
    if (bytes.size() < size_t(levelFileBytes)) {
        error = path + " holds " + std::to_string(bytes.size()) + " bytes; a level file has " +
                std::to_string(levelFileBytes);
        return false;
    }
    decodeLevel(reinterpret_cast<const uint8_t*>(bytes.data()), grid);
    return true;
}

// Written beside the target and renamed, so a failure leaves the old file.
bool writeLevelFile(const std::string& path, const LevelGrid& grid, std::string& error) {
    uint8_t bytes[levelFileBytes];
    encodeLevel(grid, bytes);
    return writeFileReplacing(path, bytes, sizeof bytes, error);
}

int importLevels(GameFolder folder, const std::vector<std::string>& args) {
    bool force = false;
    std::vector<std::string> rest;
    for (const std::string& a : args) {
        if (a == "--force")
            force = true;
        else if (a.size() > 1 && a[0] == '-')
            return usageError("import: unknown option " + a);
        else
            rest.push_back(a);
    }
    if (rest.empty() || rest.size() > 2) return usageError("import needs FILE and at most a FIRST number");
    int first = firstPlayerLevel;
    if (rest.size() == 2 && !parseNumber(rest[1], firstLevel, lastLevel, first))
        return usageError("import: FIRST must be a level number 1..99, not '" + rest[1] + "'");
    const std::string& file = rest[0];

    std::string text, error;
    if (!readText(file, text, error)) {
        std::fprintf(stderr, "pallo-levels: %s\n", error.c_str());
        return 1;
    }
    std::vector<CollectionLevel> levels = readCollection(text);
    if (levels.empty()) {
        std::fprintf(stderr, "pallo-levels: %s holds no level\n", file.c_str());
        return 1;
    }
    if (!openGameFolder(folder, true)) return 1;
    // The playable levels get the numbers first, first + 1, ... up to 99;
    // every other level is named with the reason it is left out.
    struct Planned {
        int number;
        const CollectionLevel* level;
    };
    std::vector<Planned> planned;
    int refused = 0, pastLast = 0;
    for (const CollectionLevel& level : levels) {
        if (!level.playable) {
            std::fprintf(stderr, "pallo-levels: %s: %sskipped: %s\n", file.c_str(),
                         levelReference(level, level.refusalLine).c_str(), level.refusal.c_str());
            ++refused;
            continue;
        }
        int n = first + static_cast<int>(planned.size());
        if (n > lastLevel) {
            ++pastLast;
            continue;
        }
        planned.push_back({n, &level});
    }
    if (pastLast > 0)
        std::fprintf(stderr, "pallo-levels: %s: %d more playable level%s left out: level %d is the last\n",
                     file.c_str(), pastLast, pastLast == 1 ? "" : "s", lastLevel);
    if (planned.empty()) {
        std::fprintf(stderr, "pallo-levels: %s: no level can be played here; nothing written\n",
                     file.c_str());
        return 1;
    }
    // Nothing is written unless every file may be.
    if (!force) {
        std::string names;
        for (const Planned& p : planned)
            if (FileStatus st; fileStatus(folder.file(p.number), st) == 0) names += " " + levelFile(p.number);
        if (!names.empty()) {
            std::fprintf(stderr,
                         "pallo-levels: these level files exist already in %s:%s\n"
                         "(use --force to replace them; nothing was written)\n",
                         folder.path.c_str(), names.c_str());
            return 1;
        }
    }
    // A file its owner made read-only (or a directory, a pipe) is never
    // replaced: then none is written.
    for (const Planned& p : planned)
        if (int err = replaceCheck(folder.file(p.number)); err != 0) {
            std::fprintf(stderr, "pallo-levels: cannot write %s: %s; nothing was written\n",
                         folder.file(p.number).c_str(), std::strerror(err));
            return 1;
        }
    int written = 0;
    for (const Planned& p : planned) {
        if (!writeLevelFile(folder.file(p.number), p.level->grid, error)) {
            std::fprintf(stderr, "pallo-levels: %s\n", error.c_str());
            if (written > 0)
                std::fprintf(stderr, "pallo-levels: %d level file%s written before the failure: %s to %s\n",
                             written, written == 1 ? "" : "s", levelFile(planned.front().number).c_str(),
                             levelFile(planned[written - 1].number).c_str());
            return 1;
        }
        ++written;
        std::printf("%s: level %d%s%s%s\n", levelFile(p.number).c_str(), p.level->number,
                    p.level->title.empty() ? "" : " \"", p.level->title.c_str(),
                    p.level->title.empty() ? "" : "\"");
    }
    int from = planned.front().number, to = planned.back().number;
    std::printf("%d level%s written into %s: %s to %s\n", written, written == 1 ? "" : "s",
                folder.path.c_str(), levelFile(from).c_str(), levelFile(to).c_str());
    // The window program brings levels 1..50 back to the shipped ones at
    // every start, in any folder it plays in; from 51 on the levels are
    // the player's and stay.
    if (to >= firstPlayerLevel) {
        int shownFrom = std::max(from, firstPlayerLevel);
        std::string levels = shownFrom == to
                                 ? "level " + std::to_string(to)
                                 : "levels " + std::to_string(shownFrom) + " to " + std::to_string(to);
        if (shownFrom > from)
            std::printf("The game shows %s of them.\n", levels.c_str());
        else
            std::printf("The game shows %s as %s.\n", written == 1 ? "it" : "them", levels.c_str());
    }
    if (from < firstPlayerLevel) {
        int last = std::min(to, firstPlayerLevel - 1);
        std::string files = from == last
                                ? "level file " + levelFile(from) + " lasts"
                                : "level files " + levelFile(from) + " to " + levelFile(last) + " last";
        std::fprintf(stderr,
                     "pallo-levels: levels 1 to %d come with the game: pallomat puts its own back in %s "
                     "when it starts, so %s only until then\n",
                     firstPlayerLevel - 1, folder.path.c_str(), files.c_str());
    }
    int skipped = refused + pastLast;
    if (skipped > 0) {
        std::fprintf(stderr, "pallo-levels: %s: %d of %zu levels skipped\n", file.c_str(), skipped,
                     levels.size());
        return 1;
    }
    return 0;
}

int exportLevels(GameFolder folder, const std::vector<std::string>& args) {
    if (args.empty()) return usageError("export needs at least one level number");
    std::vector<int> numbers;
    for (const std::string& a : args) {
        int n = 0;
        if (!parseNumber(a, firstLevel, lastLevel, n))
            return usageError("export: a level number is 1..99, not '" + a + "'");
        numbers.push_back(n);
    }
    if (!openGameFolder(folder, false)) return 1;
    int failures = 0, written = 0;
    for (int n : numbers) {
        LevelGrid grid;
        std::string error, text;
        std::string path = folder.file(n);
        if (!readLevelFile(path, grid, error) ||
            !levelEntry(grid, "Level " + std::to_string(n), text, error)) {
            std::fprintf(
                stderr, "pallo-levels: %s%s\n",
                error.rfind(path, 0) == 0 || error.rfind("cannot", 0) == 0 ? "" : (path + ": ").c_str(),
                error.c_str());
            ++failures;
            continue;
        }
        std::printf("%s%s", written++ > 0 ? "\n" : "", text.c_str());
    }
    return failures ? 1 : 0;
}

struct Named {
    std::string name;
    LevelGrid grid;
    std::string refusal;  // why a level of a collection cannot be played here
};

// The levels of one argument of solve: every level of a collection, or
// one level file.
bool levelsOf(const std::string& path, std::vector<Named>& out, std::string& error) {
    if (endsWith(path, ".dat")) {
        Named n;
        n.name = path;
        if (!readLevelFile(path, n.grid, error)) return false;
        out.push_back(n);
        return true;
    }
    std::string text;
    if (!readText(path, text, error)) return false;
    std::vector<CollectionLevel> levels = readCollection(text);
    if (levels.empty()) {
        error = path + " holds no level";
        return false;
    }
    for (const CollectionLevel& level : levels) {
        Named n;
        n.name = path + " level " + std::to_string(level.number);
        if (!level.title.empty()) n.name += " (" + level.title + ")";
        n.grid = level.grid;
        n.refusal = level.playable ? "" : level.refusal;
        out.push_back(n);
    }
    return true;
}

int solveLevels(const std::vector<std::string>& args) {
    SolverLimits limits;
    limits.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    bool showSolution = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--solution") {
            showSolution = true;
        } else if (a == "--any") {
            limits.fewestPushes = false;
        } else if (a == "--seconds" || a == "--states" || a == "--memory") {
            int v = 0;
            if (i + 1 >= args.size() || !parseNumber(args[i + 1], 1, 1000000000, v))
                return usageError(a + " needs a whole number 1..1000000000");
            if (a == "--seconds")
                limits.maxSeconds = v;
            else if (a == "--memory")
                limits.maxMemoryBytes = int64_t(v) << 20;
            else
                limits.maxStates = v;
            ++i;
        } else if (a == "--threads") {
            if (i + 1 >= args.size() || !parseNumber(args[i + 1], 1, 4, limits.threads))
                return usageError("--threads needs a whole number 1..4");
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError("solve: unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) return usageError("solve needs at least one FILE.txt or NNgame.dat");
    int failures = 0;
    for (const std::string& f : files) {
        std::vector<Named> levels;
        std::string error;
        if (!levelsOf(f, levels, error)) {
            std::fprintf(stderr, "pallo-levels: %s\n", error.c_str());
            ++failures;
            continue;
        }
        for (const Named& n : levels) {
            if (!n.refusal.empty()) {
                std::printf("%s: cannot be played here: %s\n", n.name.c_str(), n.refusal.c_str());
                ++failures;
                continue;
            }
            SolveResult r = solveLevel(n.grid, limits);
            bool solved = r.status == SolveStatus::minimal || r.status == SolveStatus::bestFound;
            if (solved)
                std::printf("%s: %d pushes, %s (%lld states, %.2f s)\n", n.name.c_str(), r.pushes,
                            solveStatusText(r.status), static_cast<long long>(r.states), r.seconds);
            else
                std::printf("%s: %s%s%s (%lld states, %.2f s)\n", n.name.c_str(), solveStatusText(r.status),
                            r.message.empty() ? "" : ": ", r.message.c_str(),
                            static_cast<long long>(r.states), r.seconds);
            if (solved && showSolution) std::printf("  %s\n", r.solution.c_str());
            flushOutput();
            failures += !solved;
        }
    }
    return failures ? 1 : 0;
}

int pushTable(const std::vector<std::string>& args) {
    if (args.size() != 1) return usageError("table needs exactly one FILE.txt");
    std::string text, error;
    std::vector<TextLevel> levels;
    if (!readText(args[0], text, error) || !parseCollection(text, levels, error)) {
        std::fprintf(stderr, "pallo-levels: %s\n", error.c_str());
        return 1;
    }
    if (levels.empty()) {
        std::fprintf(stderr, "pallo-levels: %s holds no level\n", args[0].c_str());
        return 1;
    }
    std::string rows;
    int failures = 0;
    std::vector<int> pushes(levels.size(), 0);
    for (size_t i = 0; i < levels.size(); ++i) {
        const LevelGrid& g = levels[i].grid;
        LevelExtent extent = levelExtent(g);
        int w = extent.width(), h = extent.height(), boxes = 0;
        for (int c = 0; c < boardColumns; ++c)
            for (int r = 0; r < boardRows; ++r) boxes += g.blockLayer[c][r] == blockBox;
        SolveResult r = solveLevel(g);
        bool solved = r.status == SolveStatus::minimal || r.status == SolveStatus::bestFound;
        failures += r.status != SolveStatus::minimal;
        pushes[i] = r.pushes;
        char line[256];
        std::snprintf(line, sizeof line, "| %zu | %s | %d \xC3\x97 %d | %d | %s | %s |\n", i + 1,
                      levels[i].title.c_str(), w, h, boxes, solved ? std::to_string(r.pushes).c_str() : "-",
                      solveStatusText(r.status));
        rows += line;
        std::fprintf(stderr, "level %zu: %s %d (%.2f s)\n", i + 1, solveStatusText(r.status), r.pushes,
                     r.seconds);
    }
    std::printf(
        "# Push table of the levels that come with the game\n\n"
        "The levels are written in `data/levels.txt` (level 1 first); the data builder\n"
        "turns them into `1game.dat` to `%zugame.dat`. \"Pushes\" is the fewest pushes that\n"
        "solve the level, as the solver of `src/leveltools/solver.cpp` finds and proves it\n"
        "(status \"minimal\"). Size is width \xC3\x97 height in cells, walls included.\n\n"
        "Made from `data/levels.txt` with\n\n"
        "    pallo-levels table data/levels.txt > data/push_table.md\n\n"
        "The test `ShippedLevels` solves every level again and compares with this table.\n"
        "The levels themselves were made with `levelgen` (`tools/levelgen.cpp`); the\n"
        "head of `data/levels.txt` names the command.\n\n"
        "| Level | Title | Size | Boxes | Pushes | Status |\n"
        "|---:|---|---|---:|---:|---|\n%s",
        levels.size(), rows.c_str());
    if (levels.size() >= 10) {
        std::printf("\nPushes by block of ten levels:\n\n| Levels | Fewest | Most |\n|---|---:|---:|\n");
        for (size_t b = 0; b + 10 <= levels.size(); b += 10) {
            int lo = pushes[b], hi = pushes[b];
            for (size_t i = b; i < b + 10; ++i) {
                lo = std::min(lo, pushes[i]);
                hi = std::max(hi, pushes[i]);
            }
            std::printf("| %zu\xE2\x80\x93%zu | %d | %d |\n", b + 1, b + 10, lo, hi);
        }
    }
    return failures ? 1 : 0;
}

// Letters and digit runs (3l for lll) to plain letters; blanks and line
// ends dropped. False for any other sign.
bool expandMoves(const std::string& text, std::string& moves, std::string& error) {
    int count = 0;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            count = count * 10 + (ch - '0');
            if (count > 100000) {
                error = "a run of more than 100000 steps";
                return false;
            }
        } else if (ch != '\0' && std::strchr("lurdLURD", ch)) {
            moves.append(static_cast<size_t>(std::max(count, 1)), ch);
            count = 0;
        } else if (ch != ' ' && ch != '\n' && ch != '\r' && ch != '\t') {
            error = std::string("'") + ch + "' is no step";
            return false;
        }
    }
    return true;
}

int replayLevel(const std::vector<std::string>& args) {
    bool anyCase = false;
    std::vector<std::string> rest;
    for (const std::string& a : args) {
        if (a == "--moves")
            anyCase = true;
        else if (a.size() > 1 && a[0] == '-')
            return usageError("replay: unknown option " + a);
        else
            rest.push_back(a);
    }
    if (rest.size() != 2) return usageError("replay needs FILE and SOLUTION");
    std::vector<Named> levels;
    std::string error, text = rest[1], moves;
    if (!levelsOf(rest[0], levels, error)) {
        std::fprintf(stderr, "pallo-levels: %s\n", error.c_str());
        return 1;
    }
    if (levels.size() != 1) {
        std::fprintf(stderr, "pallo-levels: %s holds %zu levels; replay plays one\n", rest[0].c_str(),
                     levels.size());
        return 1;
    }
    if (!levels[0].refusal.empty()) {
        std::fprintf(stderr, "pallo-levels: %s: cannot be played here: %s\n", levels[0].name.c_str(),
                     levels[0].refusal.c_str());
        return 1;
    }
    if (text == "-") {
        std::stringstream s;
        s << std::cin.rdbuf();
        text = s.str();
    }
    if (!expandMoves(text, moves, error)) {
        std::fprintf(stderr, "pallo-levels: replay: %s\n", error.c_str());
        return 1;
    }
    int pushes = 0;
    if (!(anyCase ? replayMoves : replaySolution)(levels[0].grid, moves, pushes, error)) {
        std::printf("%s: does not play: %s\n", levels[0].name.c_str(), error.c_str());
        return 1;
    }
    std::printf("%s: solved, %d pushes, %zu steps\n", levels[0].name.c_str(), pushes, moves.size());
    return 0;
}

// Whether everything printed reached standard output: a full disk or a
// closed pipe is reported, never passed over as a success.
bool outputWritten() {
    flushOutput();
    bool failed = std::ferror(stdout) != 0;
    int err = outputErrno;
    if (std::fclose(stdout) != 0 && !failed) {
        failed = true;
        err = errno;
    }
    if (failed)
        std::fprintf(stderr, "pallo-levels: cannot write the output: %s\n",
                     err != 0 ? std::strerror(err) : "write error");
    return !failed;
}

int runCommand(int argc, char** argv) {
    // --folder DIR may stand before the command or among its arguments.
    GameFolder folder;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") != 0) {
            words.push_back(argv[i]);
            continue;
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0') return usageError("--folder needs a folder");
        folder.path = argv[++i];
        folder.given = true;
    }
    if (words.empty()) return usageError("no command given");
    std::string command = words[0];
    std::vector<std::string> args(words.begin() + 1, words.end());
    if (command == "import") return importLevels(folder, args);
    if (command == "export") return exportLevels(folder, args);
    if (folder.given && (command == "solve" || command == "table" || command == "replay"))
        return usageError(command + " reads the files it is given; --folder is for import and export");
    if (command == "solve") return solveLevels(args);
    if (command == "table") return pushTable(args);
    if (command == "replay") return replayLevel(args);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(usage, stdout);
        return 0;
    }
    return usageError("unknown command '" + command + "'");
}

}  // namespace

int main(int argc, char** argv) {
    int code = runCommand(argc, argv);
    if (!outputWritten() && code == 0) code = 1;
    return code;
}
