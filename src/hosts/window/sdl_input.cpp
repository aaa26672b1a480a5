// SPDX-License-Identifier: GPL-2.0-or-later
// The window host's input: window events, keys and typed text into the BIOS
// keyboard buffer, the mouse into driver positions.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "hosts/common/display_capture.h"
#include "hosts/window/game_folder.h"
#include "hosts/window/sdl_host.h"
#include "hosts/window/sdl_host_shared.h"
#include "hosts/window/sdl_keys.h"

// ---- Input ---------------------------------------------------------------------

void SdlHost::storeKey(int ch, int scan) {
    bool stored = biosKeyStore(KeyStroke{uint8_t(ch), uint8_t(scan)});
    log("key %d %d%s", ch, scan, stored ? "" : " dropped");
}

void SdlHost::handleEvents() {
    // A keypad key with NumLock off is a cursor key, with NumLock on its
    // digit comes as text right behind the key event. The cursor key is
    // held back until it is clear that no text follows.
    int pendingKeypadScan = 0;
    auto flushKeypad = [&] {
        if (pendingKeypadScan) storeKey(0, pendingKeypadScan);
        pendingKeypadScan = 0;
    };
    // The window system is asked for new events at most every quarter of
    // a millisecond: a step of the game's waits polls twice right after
    // its sleep, which took them in already, and where asking goes through
    // another process (the Wine server) each asking costs a tenth of a
    // millisecond, which 800 steps would add to the photo's time.
    int64_t now = realMicros();
    if (now - lastPump_ >= pumpGapMicros) {
        SDL_PumpEvents();
        lastPump_ = now;
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        // Input taken here, on the way into a nap, is for the game's next
        // poll to see: the polls start a new run instead of sleeping.
        if (e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT || e.type == SDL_MOUSEMOTION ||
            e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
            busyPolls_ = 0;
        if (e.type == SDL_TEXTINPUT) {
            pendingKeypadScan = 0;
            // The text of the key event just before it, if there was one;
            // otherwise text that came by itself.
            TextKey key{Uint16(lastMod_), lastScan_};
            handleText(e.text.text, textFollowsKey_ ? &key : nullptr);
            textFollowsKey_ = false;
            continue;
        }
        textFollowsKey_ = e.type == SDL_KEYDOWN;
        flushKeypad();
        switch (e.type) {
            case SDL_QUIT:
                quitRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN)
                    redrawNeeded_ = true;
                if (e.window.event == SDL_WINDOWEVENT_LEAVE && !systemCursorShown_) {
                    SDL_ShowCursor(SDL_ENABLE);
                    systemCursorShown_ = true;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
                contentDirty_ = redrawNeeded_ = true;
                break;
            case SDL_RENDER_DEVICE_RESET:
                // The textures went with the device: make them anew.
                if (!createRenderer(softwareRenderer_ ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED) &&
                    !createRenderer(SDL_RENDERER_SOFTWARE)) {
                    std::fprintf(stderr, "pallomat: the window's renderer was lost: %s\n", SDL_GetError());
                    quitRequested_ = true;
                }
                break;
            case SDL_KEYDOWN: {
                lastScan_ = pcScanCode(e.key.keysym.scancode);
                lastMod_ = e.key.keysym.mod;
                if (!keypadNavigationScan(e.key.keysym.scancode, e.key.keysym.mod, pendingKeypadScan))
                    handleKeyDown(e.key);
                break;
            }
            case SDL_MOUSEMOTION:
                handleMouseMotion(e.motion.x, e.motion.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                handleMouseMotion(e.button.x, e.button.y);
                int bit = e.button.button == SDL_BUTTON_LEFT     ? 1
                          : e.button.button == SDL_BUTTON_RIGHT  ? 2
                          : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                 : 0;
                if (!bit) break;
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    buttons_ |= bit;
                else
                    buttons_ &= ~bit;
                // A finger on a touch screen, as SDL turns it into the mouse.
                if (e.type == SDL_MOUSEBUTTONDOWN && e.button.which == SDL_TOUCH_MOUSEID)
                    mouseDriverNextPressIsTap();
                mouseDriverButtons(buttons_ | padButtons_);
                log("buttons %d", buttons_ | padButtons_);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                padAdded(e.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                padRemoved(e.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                padEvent(e);
                break;
            default:
                break;
        }
    }
    flushKeypad();
    now = realMicros();
    padTick(now);
    if (titleNoteUntil_ >= 0 && now >= titleNoteUntil_) {
        titleNoteUntil_ = -1;
        if (window_) SDL_SetWindowTitle(window_, "Pallomat PLUS");
    }
    if (dumpRequested) {
        dumpRequested = 0;
        if (const char* path = std::getenv("PALLO_DUMP")) {
            writeDump(path);
            log("dump");
        }
        if (const char* path = std::getenv("PALLO_FRAME")) writeFrame(path);
    }
    // Closing the window or a stop signal ends the program here, at an
    // input poll or a wait: no file is being written in between, and the
    // files of the game are never half written anyway.
    if (stopRequested) quitRequested_ = true;
    if (quitRequested_) {
        log("quit");
        throw ProgramExit{0};
    }
}

void SdlHost::handleKeyDown(const SDL_KeyboardEvent& e) {
    WindowKey k = translateKeyDown(e.keysym.sym, e.keysym.scancode, e.keysym.mod);
    switch (k.action) {
        case WindowKey::bios:
            storeKey(k.stroke.ch, k.stroke.scan);
            break;
        case WindowKey::fullScreen:
            if (!e.repeat) {
                // The whole screen, at the desktop's own resolution: the
                // picture keeps its 4:3 shape with bars beside it.
                if (!fullscreen_) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
                fullscreen_ = !fullscreen_;
                int rc = SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                log("fullscreen %d%s", fullscreen_ ? 1 : 0, rc == 0 ? "" : " refused");
                redrawNeeded_ = true;
            }
            break;
        case WindowKey::screenshot:
            if (!e.repeat) takeScreenshot();
            break;
        case WindowKey::nothing:
            break;
    }
}

void SdlHost::handleText(const char* utf8, const TextKey* key) {
    // The modifiers as they were at the key's own event: by the time its
    // text is taken from the queue, the modifier may be up again.
    for (KeyStroke k : textStrokes(utf8, key)) storeKey(k.ch, k.scan);
}

void SdlHost::typeText(const char* utf8) {
    busyPolls_ = 0;
    handleText(utf8, nullptr);
}

SDL_Rect SdlHost::pictureRect() const {
    int ow = 0, oh = 0;
    outputSize(ow, oh);
    if (setup_.integerScaling) {
        PictureRect p = integerPictureRect(ow, oh);
        return SDL_Rect{p.x, p.y, p.w, p.h};
    }
    SDL_Rect r{0, 0, ow, oh};
    if (outputIsPicture()) return r;
    // The 320 x 200 picture filled a 4:3 monitor: pixels are taller than wide.
    if (int64_t(ow) * 3 > int64_t(oh) * 4) {
        r.h = oh;
        r.w = oh * 4 / 3;
    } else {
        r.w = ow;
        r.h = ow * 3 / 4;
    }
    r.x = (ow - r.w) / 2;
    r.y = (oh - r.h) / 2;
    return r;
}

void SdlHost::updateSystemCursor(int wx, int wy) {
    // The host's own pointer stays out of the picture, where the game draws
    // its pointer; over the bars around it, it shows.
    int ww, wh, ow, oh;
    SDL_GetWindowSize(window_, &ww, &wh);
    outputSize(ow, oh);
    SDL_Rect r = pictureRect();
    double px = ww ? double(wx) * ow / ww : wx, py = wh ? double(wy) * oh / wh : wy;
    bool inside = px >= r.x && px < r.x + r.w && py >= r.y && py < r.y + r.h;
    if (inside == systemCursorShown_) {
        SDL_ShowCursor(inside ? SDL_DISABLE : SDL_ENABLE);
        systemCursorShown_ = !inside;
    }
}

void SdlHost::handleMouseMotion(int wx, int wy) {
    updateSystemCursor(wx, wy);
    if (wx == warpX_ && wy == warpY_) return;  // our own warp coming back
    warpX_ = warpY_ = -1;
    int ww, wh, ow, oh;
    SDL_GetWindowSize(window_, &ww, &wh);
    outputSize(ow, oh);
    SDL_Rect r = pictureRect();
    if (r.w <= 0 || r.h <= 0) return;
    double px = ww ? (wx + 0.5) * ow / ww : wx, py = wh ? (wy + 0.5) * oh / wh : wy;
    // Driver units: 640 across, 200 down; from the bars, the nearest edge.
    int x = std::clamp(int((px - r.x) * 640 / r.w), 0, 639);
    int y = std::clamp(int((py - r.y) * 200 / r.h), 0, 199);
    if (x != mouseDriver.x || y != mouseDriver.y) log("mouse %d %d", x, y);
    mouseDriverMoveTo(x, y);
}

void SdlHost::pointerPlaced(int x, int y) {
    if (!window_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) return;
    int ww, wh, ow, oh;
    SDL_GetWindowSize(window_, &ww, &wh);
    outputSize(ow, oh);
    if (ow <= 0 || oh <= 0) return;
    SDL_Rect r = pictureRect();
    double px = r.x + (x + 0.5) * r.w / 640, py = r.y + (y + 0.5) * r.h / 200;
    warpX_ = int(px * ww / ow);
    warpY_ = int(py * wh / oh);
    SDL_WarpMouseInWindow(window_, warpX_, warpY_);
    log("warp %d %d", x, y);
}

// ---- Game controllers ------------------------------------------------------------

void SdlHost::openControllers() {
    // Without the controller subsystem the game plays on with keys and
    // the mouse.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) log("no game controllers: %s", SDL_GetError());
    // The controllers already plugged in come as events, as new ones do.
}

void SdlHost::padAdded(int deviceIndex) {
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    for (const Pad& p : pads_)
        if (p.id == id) {
            SDL_GameControllerClose(c);  // the one already open
            return;
        }
    pads_.push_back(Pad{c, id, PadInput{}});
    const char* name = SDL_GameControllerName(c);
    log("pad %d added: %s", int(id), name ? name : "?");
}

void SdlHost::padRemoved(SDL_JoystickID id) {
    for (size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].id == id) {
            SDL_GameControllerClose(pads_[i].controller);
            pads_.erase(pads_.begin() + long(i));
            log("pad %d removed", int(id));
            break;
        }
    // What the pad held is let go with it.
    takePadOutput(PadInput::Output{});
}

void SdlHost::padEvent(const SDL_Event& e) {
    int64_t now = realMicros();
    SDL_JoystickID id = e.type == SDL_CONTROLLERAXISMOTION ? e.caxis.which : e.cbutton.which;
    for (Pad& p : pads_) {
        if (p.id != id) continue;
        PadInput::Output out;
        if (e.type == SDL_CONTROLLERAXISMOTION)
            p.input.axis(SDL_GameControllerAxis(e.caxis.axis), e.caxis.value, now, out);
        else
            p.input.button(SDL_GameControllerButton(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN,
                           now, out);
        takePadOutput(out);
    }
}

void SdlHost::padTick(int64_t now) {
    for (Pad& p : pads_) {
        PadInput::Output out;
        p.input.tick(now, out);
        if (!out.strokes.empty() || out.pointerDx || out.pointerDy) takePadOutput(out);
    }
}

void SdlHost::takePadOutput(const PadInput::Output& out) {
    // What the pad gave is for the game's next poll to see, as a key or
    // the mouse is; a stick that only trembles in its dead zone gives
    // nothing and lets the host nap on.
    if (!out.strokes.empty() || out.pointerDx || out.pointerDy) busyPolls_ = 0;
    for (KeyStroke k : out.strokes) storeKey(k.ch, k.scan);
    if (out.pointerDx || out.pointerDy) {
        mouseDriverMoveTo(mouseDriver.x + out.pointerDx, mouseDriver.y + out.pointerDy);
        log("mouse %d %d", mouseDriver.x, mouseDriver.y);
    }
    int held = 0;
    for (const Pad& p : pads_) held |= p.input.mouseButtons();
    if (held != padButtons_) {
        busyPolls_ = 0;
        padButtons_ = held;
        mouseDriverButtons(buttons_ | padButtons_);
        log("buttons %d", buttons_ | padButtons_);
    }
}

int64_t SdlHost::nextInputDue(int64_t now) const {
    int64_t due = now + 3600 * int64_t(1000000);
    if (titleNoteUntil_ >= 0) due = std::min(due, titleNoteUntil_);
    // While a click the game has read is still reported as held (the rest
    // of its shortest click), the polls of one round of the game's loop
    // follow each other closely, as they did on a PC, so that the round's
    // own poll still finds it held after the hit tests before it.
    if (mouseDriverHoldingClick(now)) due = std::min(due, now + 1000);
    for (const Pad& p : pads_) {
        due = std::min(due, p.input.nextDue(now));
        // A controller's events do not wake a sleep on the window's
        // connection: with one plugged in, the host looks a hundred times
        // a second.
        due = std::min(due, now + 10000);
    }
    return due;
}

void SdlHost::showTitleNote(const std::string& note) {
    if (!window_) return;
    // A player who started the game from a menu never sees its standard
    // output: the title says it for a few seconds.
    SDL_SetWindowTitle(window_, note.c_str());
    titleNoteUntil_ = realMicros() + 4000000;
    log("title %s", note.c_str());
}
