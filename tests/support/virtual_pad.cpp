// SPDX-License-Identifier: GPL-2.0-or-later
// A game controller for the window's tests, loaded into pallomat with
// LD_PRELOAD: when the program starts SDL's controller support, a virtual
// controller (SDL_JoystickAttachVirtualEx) is plugged in, and a thread of
// its own reads what to do with it from the file PALLO_TEST_PAD names (a
// FIFO the test writes to), one command a line:
//
//   button N 1|0      press or let go of SDL's controller button N
//   axis N VALUE      lean SDL's controller axis N (-32768..32767)
//   unplug            the controller goes
//   plug              a controller comes (after an unplug: a new one)
//
// The shipped pallomat knows nothing of it.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Plugs in a virtual controller of the standard layout; its index or -1.
int plugIn(SDL_Joystick*& pad) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual test pad";
    int device = SDL_JoystickAttachVirtualEx(&desc);
    pad = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
    if (!pad) std::fprintf(stderr, "virtual_pad: %s\n", SDL_GetError());
    return pad ? device : -1;
}

// SDL turns the virtual controller's state into events when the program
// looks at its input, not when the state is set: a press let go before the
// program looked (a busy machine may keep it from looking for a while)
// would never reach it. Before a button or an axis is set anew, the last
// setting waits until the program has taken it up (for two seconds at
// most), as a thumb's press always lasts long enough to be seen.
template <typename Read>
void waitTakenUp(Read read, int wanted) {
    for (int i = 0; i < 400 && read() != wanted; ++i) SDL_Delay(5);
}

void drive(SDL_Joystick* pad, int device, const char* path) {
    FILE* in = std::fopen(path, "r");
    if (!in) return;
    char line[128];
    int buttonSet[SDL_CONTROLLER_BUTTON_MAX] = {}, axisSet[SDL_CONTROLLER_AXIS_MAX] = {};
    while (std::fgets(line, sizeof line, in)) {
        int n = 0, v = 0;
        if (!pad && std::strncmp(line, "plug", 4) != 0) continue;
        if (std::sscanf(line, "button %d %d", &n, &v) == 2) {
            if (n >= 0 && n < SDL_CONTROLLER_BUTTON_MAX) {
                waitTakenUp([&] { return int(SDL_JoystickGetButton(pad, n)); }, buttonSet[n]);
                buttonSet[n] = v != 0;
            }
            SDL_JoystickSetVirtualButton(pad, n, Uint8(v));
        } else if (std::sscanf(line, "axis %d %d", &n, &v) == 2) {
            if (n >= 0 && n < SDL_CONTROLLER_AXIS_MAX) {
                waitTakenUp([&] { return int(SDL_JoystickGetAxis(pad, n)); }, axisSet[n]);
                axisSet[n] = v;
            }
            SDL_JoystickSetVirtualAxis(pad, n, Sint16(v));
        } else if (std::strncmp(line, "unplug", 6) == 0 && pad) {
            SDL_JoystickClose(pad);
            SDL_JoystickDetachVirtual(device);
            pad = nullptr;
        } else if (std::strncmp(line, "plug", 4) == 0 && !pad) {
            device = plugIn(pad);
            for (int& b : buttonSet) b = 0;
            for (int& a : axisSet) a = 0;
        }
    }
    std::fclose(in);
}

}  // namespace

extern "C" int SDL_InitSubSystem(Uint32 flags) {
    using Init = int (*)(Uint32);
    static Init real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
    int rc = real(flags);
    static bool attached = false;
    const char* path = std::getenv("PALLO_TEST_PAD");
    if (rc != 0 || attached || !path || !(flags & SDL_INIT_GAMECONTROLLER)) return rc;
    attached = true;
    SDL_Joystick* pad = nullptr;
    int device = plugIn(pad);
    if (device < 0) return rc;
    std::thread(drive, pad, device, path).detach();
    return rc;
}
