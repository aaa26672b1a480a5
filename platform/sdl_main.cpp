// pallomat: the game in a window.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "platform/pc.h"
#include "platform/sdl_host.h"
#include "shell/main_menu.h"

namespace {
void requestDump(int) { dumpRequested = 1; }
}  // namespace

int main(int, char**) {
    // Like the DOS original, the game works in the current directory: its
    // pictures, levels, roster and best list are there (play.sh starts it
    // in the player's game folder).
    installStopHandlers();
    // PALLO_DUMP names a file for what the display holds: written at exit,
    // and at any moment on SIGUSR1 (for tests of the real window).
    const char* dumpPath = std::getenv("PALLO_DUMP");
    if (dumpPath) std::signal(SIGUSR1, requestDump);
    static SdlHost sdl;
    setHost(&sdl);
    resetMachine();
    // With no display the game would run unseen: stop instead.
    if (!sdl.open()) return 3;

    // What an earlier run stopped in the middle of a write left beside the
    // game's files goes; the files themselves are whole.
    removeStalePartFiles(".");
    int code = 0;
    try {
        pallomatMain();
    } catch (const ProgramExit& e) {
        code = e.code;
    }
    sdl.log("exit %d", code);
    if (dumpPath) SdlHost::writeDump(dumpPath);
    sdl.close();
    // A message the program ended with stays readable in the terminal it
    // was started from (the farewell screen of a normal quit excepted).
    if (code != 1 && displayMode == displayText && !sdl.quitRequested())
        std::fputs(SdlHost::textScreenRows().c_str(), stdout);
    return code;
}
