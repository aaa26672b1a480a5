// SPDX-License-Identifier: GPL-2.0-or-later
// pallomat in a web page. The window host draws into the page's canvas,
// reads its keys and mouse and plays the speaker through the page's audio;
// its waits sleep through SDL, which hands control back to the browser
// meanwhile. Around it, this file sets up what only a browser needs: the
// game directory in memory, filled from the shipped files and from the
// player's own files kept in the browser's IndexedDB, those stored back
// after every file the game writes, typed text that comes without keys,
// and the page told when the game reads a line and when it ended.
#include <SDL.h>
#include <emscripten.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "base/replace_file.h"
#include "hosts/common/exit_codes.h"
#include "hosts/common/game_run.h"
#include "hosts/web/browser_wait.h"
#include "hosts/window/game_folder.h"
#include "hosts/window/sdl_host.h"
#include "hosts/window/sdl_host_shared.h"
#include "pc/dos.h"
#include "pc/pc.h"

// The browser's store of the player's files: IndexedDB, through page.js.
// What it holds is put into /pallomat-store in memory before the game
// starts. 1 when it could be read, 0 when the browser keeps no files for
// the page (the game then plays without keeping them).
// clang-format off
EM_ASYNC_JS(int, readPlayerStore, (), {
    const store = '/pallomat-store';
    FS.mkdir(store);
    let stored;
    try {
        stored = await Module.palloStore.load();
    } catch (e) {
        console.warn('pallomat: the browser keeps no files for this page:', e);
        return 0;
    }
    stored.forEach((data, name) => {
        if (!name.includes('/')) FS.writeFile(store + '/' + name, data);
    });
    return 1;
});
// clang-format on

// Stores the named files of /pallomat-store and deletes the others named
// (each list a name to a line), and waits until the browser has them, so
// that closing the tab at any moment afterwards loses nothing.
// clang-format off
EM_ASYNC_JS(void, writePlayerStore, (const char* writtenNames, const char* deletedNames), {
    const store = '/pallomat-store';
    const lines = (text) => UTF8ToString(text).split('\n').filter((name) => name);
    const written = new Map();
    for (const name of lines(writtenNames)) written.set(name, FS.readFile(store + '/' + name));
    try {
        await Module.palloStore.save(written, lines(deletedNames));
    } catch (e) {
        console.warn("pallomat: the player's files could not be stored:", e);
    }
});
// clang-format on

namespace {

// The game works in /pallomat, in memory. The shipped files come from
// /shipped (the page's data package); the player's roster, best list and
// levels 51..99 from the store, which holds nothing else.
const std::string gameDir = "/pallomat", storeDir = "/pallomat-store", shippedDir = "/shipped";
bool storeKept = false;
// The player's files as this page has them since it loaded them or last
// stored them. A store writes only what the game changed since, and
// deletes only what it deleted: the files another tab of the game stored
// meanwhile stay as they are.
std::map<std::string, std::string> heldFiles;

bool isPlainFile(const std::string& path) {
    FileStatus st;
    return fileStatus(path, st) == 0 && st.kind == FileKind::regular;
}

bool copyFile(const std::string& from, const std::string& to) {
    std::string bytes, error;
    return readWholeFile(from, bytes) && writeFileReplacing(to, bytes.data(), bytes.size(), error);
}

// Fills the game directory: the shipped files, then the player's own from
// the store. A new version of the page brings new pictures and levels
// 1..50 but never replaces the player's files: the files copied in last
// win.
void loadGameDirectory() {
    storeKept = readPlayerStore() != 0;
    makeFolders(gameDir);
    makeFolders(storeDir);
    std::vector<std::string> names;
    listFolder(shippedDir, names);
    for (const std::string& name : names)
        if (isPlainFile(shippedDir + "/" + name)) copyFile(shippedDir + "/" + name, gameDir + "/" + name);
    listFolder(storeDir, names);
    for (const std::string& name : names)
        if (isPlayersFile(name) && isPlainFile(storeDir + "/" + name))
            copyFile(storeDir + "/" + name, gameDir + "/" + name);
    listFolder(gameDir, names);
    for (const std::string& name : names) {
        std::string bytes;
        if (isPlayersFile(name) && isPlainFile(gameDir + "/" + name) &&
            readWholeFile(gameDir + "/" + name, bytes))
            heldFiles[name] = bytes;
    }
    enterFolder(gameDir);
}

// Brings the store up to date with the player's files that the game wrote,
// replaced or deleted since.
void storePlayerFiles() {
    std::string written, deleted;
    std::set<std::string> present;
    std::vector<std::string> names;
    listFolder(gameDir, names);
    for (const std::string& name : names) {
        std::string path = gameDir + "/" + name, bytes;
        if (!isPlayersFile(name) || !isPlainFile(path) || !readWholeFile(path, bytes)) continue;
        present.insert(name);
        auto held = heldFiles.find(name);
        if (held != heldFiles.end() && held->second == bytes) continue;
        std::string error;
        if (!writeFileReplacing(storeDir + "/" + name, bytes.data(), bytes.size(), error)) continue;
        heldFiles[name] = bytes;
        written += name + "\n";
    }
    for (auto it = heldFiles.begin(); it != heldFiles.end();)
        if (present.count(it->first) == 0) {
            deleted += it->first + "\n";
            it = heldFiles.erase(it);
        } else {
            ++it;
        }
    if ((!written.empty() || !deleted.empty()) && storeKept)
        writePlayerStore(written.c_str(), deleted.c_str());
}

}  // namespace

// Typed text that comes without keys (the phone's own keyboard, an input
// method, a paste): the page hands it over here, and the game gets it as
// the window's text events, one character to an event, as typed.
extern "C" EMSCRIPTEN_KEEPALIVE void palloTypeText(const char* utf8) {
    SDL_Event e{};
    e.text.type = SDL_TEXTINPUT;
    e.text.timestamp = SDL_GetTicks();
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
}
// A finger on the canvas: the page says so before the press it sends as
// the mouse's.
extern "C" EMSCRIPTEN_KEEPALIVE void palloTouchPress() { mouseDriverNextPressIsTap(); }
// clang-format off
EM_JS(void, installTextPath, (), {
    Module.palloTypeText = (text) => {
        const buffer = stackSave();
        const size = lengthBytesUTF8(text) + 1;
        const utf8 = stackAlloc(size);
        stringToUTF8(text, utf8, size);
        _palloTypeText(utf8);
        stackRestore(buffer);
        // The game may be napping in a poll: it looks at once.
        if (Module.palloWait && Module.palloWait.wake) Module.palloWait.wake();
    };
    Module.palloTouchPress = () => _palloTouchPress();
});
// clang-format on

// The page opens its text field (and a phone its keyboard) while the game
// reads a line.
// clang-format off
EM_JS(void, tellPageLineInput, (int reading), {
    if (Module.palloLineInput) Module.palloLineInput(!!reading);
});
// clang-format on

// The page shows that the game has ended (and how to start it again).
// clang-format off
EM_JS(void, tellPageGameEnded, (int code), {
    if (Module.palloEnded) Module.palloEnded(code);
});
// clang-format on

// What the game showed and did, in pallo-sim's trace words, for a page
// that asks for it (the browser test does).
// clang-format off
EM_JS(int, pageWantsTrace, (), { return Module.palloTrace ? 1 : 0; });
EM_JS(void, tellPageTrace, (const char* event), { Module.palloTrace(UTF8ToString(event)); });
// clang-format on

// The page's audio runs the speaker's sound callback about ninety times a
// second even when it is silent; after three seconds of silence it is
// held, and the next sound takes it up again (the page has had its first
// key or click by then, or it would not play at all).
// clang-format off
EM_JS(void, speakerInPage, (int hz), {
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (!audio) return;
    const speaker = Module.palloSpeaker || (Module.palloSpeaker = { timer: 0, held: false });
    clearTimeout(speaker.timer);
    if (hz > 0) {
        if (speaker.held) {
            speaker.held = false;
            audio.resume();
        }
        return;
    }
    speaker.timer = setTimeout(() => {
        if (audio.state !== 'running') return;
        speaker.held = true;
        audio.suspend();
    }, 3000);
});
// clang-format on

namespace {

class WebHost : public SdlHost {
public:
    void filesChanged() override { storePlayerFiles(); }
    void lineInput(bool reading) override { tellPageLineInput(reading ? 1 : 0); }
    void speaker(int hz) override {
        SdlHost::speaker(hz);
        speakerInPage(hz);
    }
    bool tracing() const override { return traceWanted_; }
    void trace(const std::string& event) override {
        if (traceWanted_) tellPageTrace(event.c_str());
    }
    // The page writes no picture files.
    bool writeFrame(const std::string&) override { return false; }

protected:
    // The page stretches the whole canvas to 4:3.
    bool outputIsPicture() const override { return true; }
    // The page holds its audio after a silence itself (speakerInPage).
    bool soundDeviceRests() const override { return false; }
    // In a web page control goes back to the browser meanwhile; the polls
    // of an idle loop nap, woken by input.
    void sleepUntil(int64_t micros) override {
        int64_t now = realMicros();
        if (micros > now) browserSleep(double(micros - now) / 1000, inPollingLoop());
    }
    // The canvas holds the frame as it is; the page scales it to 4:3
    // (pictureRect).
    void chooseWindow(int& width, int& height, Uint32& flags) override {
        width = frameWidth;
        height = frameHeight;
        flags = 0;
    }

private:
    // In a web page the browser keeps Ctrl+F5 for itself.
    void takeScreenshot() override {}

    bool traceWanted_ = pageWantsTrace();
};

}  // namespace

int main(int, char**) {
    loadGameDirectory();
    installTextPath();
    // SDL's software renderer puts each frame into the canvas as it is,
    // 640 x 400; the page scales the canvas to 4:3 with sharp pixels. Keys
    // go to the game while the canvas has the focus, not from the whole page.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    static WebHost web;
    setHost(&web);
    resetMachine();
    if (!web.open()) {
        tellPageGameEnded(exitNoDisplay);
        return exitNoDisplay;
    }
    web.speaker(0);
    int code = runGameToEnd().code;
    web.speaker(0);
    // The last screen (the farewell text, or the message of a stop) stays
    // in the canvas: drawn at the next retrace, then left alone. The window
    // is not closed, since that would clear the canvas.
    web.waitUntil(web.nowMicros() + 2 * 1000000 / retraceHz + 1000);
    tellPageGameEnded(code);
    return code;
}
