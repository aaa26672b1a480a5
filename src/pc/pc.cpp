// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated PC: display memory, the BIOS keyboard buffer, the timer and
// retrace, the speaker, the resident mouse driver and the memory pools.
#include "pc/pc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "base/little_endian.h"
#include "pc/dos.h"
#include "pc/host.h"

// ---- Host --------------------------------------------------------------------

namespace {
Host* currentHost = nullptr;
}

void setHost(Host* h) { currentHost = h; }

Host& host() {
    if (!currentHost) std::abort();  // a program that links the game must install a host first
    return *currentHost;
}

// ---- Display -------------------------------------------------------------------

uint8_t videoMemory[screenWidth * screenHeight];
uint8_t dacPalette[768];
uint8_t textScreen[textColumns * textRows * 2];
DisplayMode displayMode = displayText;
int textCursorCol = 0, textCursorRow = 0;
int textCursorStart = 6, textCursorEnd = 7;

// The EGA/VGA text colours in 6-bit DAC values.
const uint8_t standardTextColours[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

namespace {

// The palette the video BIOS loads when it sets the 256-colour mode: the 16
// text colours, a grey ramp, then hues at three brightnesses and three
// saturations, and black at the end.
void loadDefaultPalette() {
    std::memset(dacPalette, 0, sizeof dacPalette);
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k) dacPalette[3 * i + k] = standardTextColours[i][k];
    static const uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k) dacPalette[3 * (16 + i) + k] = grey[i];
    int index = 32;
    static const int high[3] = {63, 28, 16};
    for (int bright = 0; bright < 3; ++bright) {
        for (int sat = 0; sat < 3; ++sat) {
            int hi = high[bright];
            int lo = hi * sat / 4;  // 0, 1/4, 1/2 of the top value
            for (int h = 0; h < 24 && index < 248; ++h, ++index) {
                // Walk the colour wheel: red -> yellow -> green -> cyan -> blue -> magenta.
                int seg = h / 4, pos = h % 4;
                int up = lo + (hi - lo) * pos / 4, down = hi - (hi - lo) * pos / 4;
                int r = 0, g = 0, b = 0;
                switch (seg) {
                    case 0:
                        r = hi, g = up, b = lo;
                        break;
                    case 1:
                        r = down, g = hi, b = lo;
                        break;
                    case 2:
                        r = lo, g = hi, b = up;
                        break;
                    case 3:
                        r = lo, g = down, b = hi;
                        break;
                    case 4:
                        r = up, g = lo, b = hi;
                        break;
                    default:
                        r = hi, g = lo, b = down;
                        break;
                }
                dacPalette[3 * index] = static_cast<uint8_t>(r);
                dacPalette[3 * index + 1] = static_cast<uint8_t>(g);
                dacPalette[3 * index + 2] = static_cast<uint8_t>(b);
            }
        }
    }
}

void clearTextScreen() {
    for (int i = 0; i < textColumns * textRows; ++i) {
        textScreen[2 * i] = ' ';
        textScreen[2 * i + 1] = 0x07;
    }
    textCursorCol = textCursorRow = 0;
}

}  // namespace

void setVideoMode(DisplayMode mode) {
    bool changed = mode != displayMode;
    displayMode = mode;
    if (mode == displayGraphics) {
        std::memset(videoMemory, 0, sizeof videoMemory);
        loadDefaultPalette();
    } else {
        clearTextScreen();
        // Text mode shows the 16 text colours through the first DAC entries.
        loadDefaultPalette();
    }
    if (changed) traceEvent(mode == displayGraphics ? "mode graphics" : "mode text");
    displayTouched();
}

void displayTouched() {
    if (currentHost) currentHost->displayChanged();
}

// ---- Timer and retrace ---------------------------------------------------------

int64_t nowMicros() { return host().nowMicros(); }

int64_t biosTicks() {
    // The 8253 timer counts 1193182 Hz down from 65536: one tick per overflow.
    return nowMicros() * pitHz / (pitDivisor * 1000000);
}

int64_t tickStartMicros(int64_t n) {
    // First whole microsecond at or after the moment the n-th tick fires.
    int64_t num = n * pitDivisor * 1000000;
    return (num + pitHz - 1) / pitHz;
}

void waitRetrace() {
    // The status port shows the retrace 70 times a second; wait for the
    // start of the next one.
    int64_t now = nowMicros();
    int64_t k = now * retraceHz / 1000000 + 1;
    host().waitUntil((k * 1000000 + retraceHz - 1) / retraceHz);
}

void delayMs(int ms) {
    if (ms <= 0) return;
    host().delay(int64_t(ms) * 1000);
}

void pollIdle() { host().idle(); }

// ---- Speaker --------------------------------------------------------------------

namespace {
int speakerHz = 0;
}

void sound(int hz) {
    speakerHz = hz;
    if (tracingOn()) traceEvent("sound " + std::to_string(hz));
    host().speaker(hz);
}

void noSound() {
    if (speakerHz != 0 && tracingOn()) traceEvent("nosound");
    speakerHz = 0;
    host().speaker(0);
}

// ---- BIOS keyboard buffer --------------------------------------------------------

namespace {
// 16 slots; head == tail means empty, so one slot always stays free.
KeyStroke keySlots[16];
int keyHead = 0, keyTail = 0;
}  // namespace

bool biosKeyStore(KeyStroke k) {
    int next = (keyTail + 1) % 16;
    if (next == keyHead) return false;  // full: the stroke is lost
    keySlots[keyTail] = k;
    keyTail = next;
    return true;
}

bool biosKeyWaiting() { return keyHead != keyTail; }

KeyStroke biosKeyTake() {
    if (keyHead == keyTail) return KeyStroke{0, 0};
    KeyStroke k = keySlots[keyHead];
    keyHead = (keyHead + 1) % 16;
    return k;
}

void biosKeyFlush() { keyHead = keyTail = 0; }

// ---- Mouse driver -------------------------------------------------------------------

MouseDriverState mouseDriver;

namespace {

// The driver's own arrow, used until the program sets a shape.
const uint16_t defaultScreenMask[16] = {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
                                        0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F};
const uint16_t defaultCursorMask[16] = {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
                                        0x7F80, 0x78C0, 0x7C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0180};
int lastReadX = -1, lastReadY = -1, lastReadButtons = -1;

void defaultShape() {
    std::memcpy(mouseDriver.screenMask, defaultScreenMask, sizeof defaultScreenMask);
    std::memcpy(mouseDriver.cursorMask, defaultCursorMask, sizeof defaultCursorMask);
    mouseDriver.hotX = mouseDriver.hotY = 0;
}

}  // namespace

bool int33VectorSet() { return mouseDriver.installed; }

void mouseDriverMoveTo(int x, int y) {
    // The driver keeps the pointer inside its range.
    x = std::clamp(x, 0, 639);
    y = std::clamp(y, 0, 199);
    if (x != mouseDriver.x || y != mouseDriver.y) {
        mouseDriver.x = x;
        mouseDriver.y = y;
        mouseDriver.placeReads = 0;
        if (mouseDriver.showCounter == 0) displayTouched();
    }
}

namespace {
void countRelease(int b) {
    ++mouseDriver.releaseCount[b];
    mouseDriver.releaseX[b] = mouseDriver.letGoX[b];
    mouseDriver.releaseY[b] = mouseDriver.letGoY[b];
}

// Button b let go and its press read by the game: the release is held back
// until the press has lasted the shortest click.
bool releaseReadHeldBack(int b) {
    int bit = 1 << b;
    return (mouseDriver.releasesHeldBack & bit) && !(mouseDriver.unreadPresses & bit);
}

// Lets go of the releases held back whose press has been read and has
// lasted the shortest click.
void releaseHeldBackButtons() {
    if (!mouseDriver.releasesHeldBack) return;
    int64_t now = nowMicros();
    for (int b = 0; b < 3; ++b) {
        if (releaseReadHeldBack(b) && now - mouseDriver.pressedAt[b] >= minimumClickMicros) {
            mouseDriver.releasesHeldBack &= ~(1 << b);
            countRelease(b);
        }
    }
}

// A press as the game sees it: counted, and reported until read.
void showPress(int b) {
    int bit = 1 << b;
    // Pressed again before the last release was reported: that
    // release comes first.
    if (mouseDriver.releasesHeldBack & bit) {
        mouseDriver.releasesHeldBack &= ~bit;
        countRelease(b);
    }
    ++mouseDriver.pressCount[b];
    mouseDriver.unreadPresses |= bit;
}

// A read sees the presses not yet read: their shortest click starts
// now. Counted from the press itself, a host that wakes late for this
// read (a busy machine, a browser slow to hand control back) would have
// used it up before the other reads of the game's round, and the round's
// own poll would find the button let go.
void firstSight() {
    int64_t now = nowMicros();
    for (int b = 0; b < 3; ++b)
        if (mouseDriver.unreadPresses & (1 << b)) mouseDriver.pressedAt[b] = now;
    mouseDriver.unreadPresses = 0;
}

// After a read: one more of the new place, and the presses that waited
// long enough shown.
void noteRead() {
    if (mouseDriver.placeReads < clickReads) ++mouseDriver.placeReads;
    if (!mouseDriver.deferredPresses) return;
    int64_t now = nowMicros();
    if (mouseDriver.deferReads++ == 0) mouseDriver.deferredSeenAt = now;
    if (mouseDriver.deferReads < clickReads || now - mouseDriver.deferredSeenAt < minimumClickMicros) return;
    int presses = mouseDriver.deferredPresses, releases = mouseDriver.deferredReleases;
    mouseDriver.deferredPresses = mouseDriver.deferredReleases = 0;
    for (int b = 0; b < 3; ++b) {
        if (presses & (1 << b)) showPress(b);
        if (releases & (1 << b)) mouseDriver.releasesHeldBack |= 1 << b;
    }
}
}  // namespace

void mouseDriverButtons(int buttons) {
    for (int b = 0; b < 3; ++b) {
        int bit = 1 << b;
        bool was = mouseDriver.buttons & bit, is = buttons & bit;
        if (was && !is) {
            mouseDriver.letGoX[b] = mouseDriver.x;
            mouseDriver.letGoY[b] = mouseDriver.y;
        }
        if (mouseDriver.deferredPresses & bit) {
            // A press still waiting: let go, it shows as a click; pressed
            // again meanwhile, as one press.
            if (was && !is) mouseDriver.deferredReleases |= bit;
            if (!was && is) mouseDriver.deferredReleases &= ~bit;
            continue;
        }
        bool tap = mouseDriver.nextPressIsTap;
        if (!was && is) mouseDriver.nextPressIsTap = false;
        if (!was && is && tap && mouseDriver.placeReads < clickReads) {
            if (!mouseDriver.deferredPresses) mouseDriver.deferReads = 0;
            mouseDriver.deferredPresses |= bit;
            mouseDriver.deferredReleases &= ~bit;
            continue;
        }
        if (!was && is) showPress(b);
        if (was && !is) mouseDriver.releasesHeldBack |= bit;
    }
    mouseDriver.buttons = buttons;
    releaseHeldBackButtons();
}

void mouseDriverNextPressIsTap() { mouseDriver.nextPressIsTap = true; }

bool mouseDriverHoldingClick(int64_t now) {
    for (int b = 0; b < 3; ++b)
        if (releaseReadHeldBack(b) && now - mouseDriver.pressedAt[b] < minimumClickMicros) return true;
    return false;
}

int mouseDriverReported() {
    return (mouseDriver.buttons & ~mouseDriver.deferredPresses) | mouseDriver.releasesHeldBack;
}

void int33(Registers& r, const void* esdx) {
    if (!mouseDriver.installed) {
        // No driver: the vector leads to a bare return and the registers
        // come back as they went in. A position read still counts as a poll.
        if (r.ax == 3 || r.ax == 6) pollIdle();
        return;
    }
    switch (r.ax) {
        case 0:  // reset: pointer hidden, default shape, counters cleared
            mouseDriver.showCounter = -1;
            defaultShape();
            for (int b = 0; b < 3; ++b) mouseDriver.releaseCount[b] = mouseDriver.pressCount[b] = 0;
            mouseDriver.unreadPresses = mouseDriver.releasesHeldBack = 0;
            mouseDriver.deferredPresses = mouseDriver.deferredReleases = 0;
            r.ax = 0xFFFF;
            r.bx = 2;
            displayTouched();
            break;
        case 1:  // show: the counter rises to 0 at most
            if (mouseDriver.showCounter < 0) {
                ++mouseDriver.showCounter;
                if (mouseDriver.showCounter == 0) displayTouched();
            }
            break;
        case 2:  // hide
            if (mouseDriver.showCounter == 0) displayTouched();
            --mouseDriver.showCounter;
            break;
        case 3: {  // position and buttons
            // A press the game has not seen yet is answered as held.
            releaseHeldBackButtons();
            int reported = mouseDriverReported();
            firstSight();
            noteRead();
            r.bx = static_cast<uint16_t>(reported);
            r.cx = static_cast<uint16_t>(mouseDriver.x);
            r.dx = static_cast<uint16_t>(mouseDriver.y);
            bool same =
                mouseDriver.x == lastReadX && mouseDriver.y == lastReadY && reported == lastReadButtons;
            lastReadX = mouseDriver.x;
            lastReadY = mouseDriver.y;
            lastReadButtons = reported;
            if (same) pollIdle();
            break;
        }
        case 4: {  // set position
            int x = static_cast<int16_t>(r.cx), y = static_cast<int16_t>(r.dx);
            mouseDriverMoveTo(x, y);
            // The program knows where it put the pointer.
            mouseDriver.placeReads = clickReads;
            host().pointerPlaced(mouseDriver.x, mouseDriver.y);
            break;
        }
        case 6: {  // button release data
            int b = std::clamp<int>(r.bx, 0, 2);
            releaseHeldBackButtons();
            r.ax = static_cast<uint16_t>(mouseDriverReported());
            // The buttons are read here too: a program that waits for a
            // release with this call alone sees a quick click let go.
            firstSight();
            noteRead();
            r.bx = static_cast<uint16_t>(mouseDriver.releaseCount[b]);
            r.cx = static_cast<uint16_t>(mouseDriver.releaseX[b]);
            r.dx = static_cast<uint16_t>(mouseDriver.releaseY[b]);
            // The count starts afresh before time passes: a release during
            // the idle belongs to the next call.
            bool none = mouseDriver.releaseCount[b] == 0;
            mouseDriver.releaseCount[b] = 0;
            if (none) pollIdle();
            break;
        }
        case 9: {  // graphics pointer shape
            mouseDriver.hotX = static_cast<int16_t>(r.bx);
            mouseDriver.hotY = static_cast<int16_t>(r.cx);
            if (esdx) {
                const uint8_t* p = static_cast<const uint8_t*>(esdx);
                for (int i = 0; i < 16; ++i) {
                    mouseDriver.screenMask[i] = readLe16(p + 2 * i);
                    mouseDriver.cursorMask[i] = readLe16(p + 32 + 2 * i);
                }
            }
            if (mouseDriver.showCounter == 0) displayTouched();
            break;
        }
        case 0x0A:  // text pointer: nothing to keep beyond the call
        default:
            break;
    }
}

void int10(Registers& r) {
    uint8_t ah = static_cast<uint8_t>(r.ax >> 8);
    if (ah == 0x0F) {
        // Current video mode in AL: 3 (colour text) or 13h (320 x 200 x 256).
        r.ax = static_cast<uint16_t>((80 << 8) | (displayMode == displayGraphics ? 0x13 : 0x03));
    } else if (ah == 0x01) {
        textCursorStart = (r.cx >> 8) & 0x1F;
        textCursorEnd = r.cx & 0x1F;
        displayTouched();
    }
}

void drawPointerOver(uint8_t* frame) {
    if (!mouseDriver.installed || mouseDriver.showCounter != 0) return;
    int left = mouseDriver.x / 2 - mouseDriver.hotX, top = mouseDriver.y - mouseDriver.hotY;
    for (int row = 0; row < 16; ++row) {
        int y = top + row;
        if (y < 0 || y >= screenHeight) continue;
        for (int col = 0; col < 16; ++col) {
            int x = left + col;
            if (x < 0 || x >= screenWidth) continue;
            uint16_t bit = static_cast<uint16_t>(0x8000 >> col);
            uint8_t& px = frame[y * screenWidth + x];
            // The screen mask is ANDed with the pixel, the cursor mask XORs
            // white (colour 15) onto it.
            if (!(mouseDriver.screenMask[row] & bit)) px = 0;
            if (mouseDriver.cursorMask[row] & bit) px ^= 0x0F;
        }
    }
}

// ---- Memory --------------------------------------------------------------------------

namespace {
// The heap left to the program once it is loaded.
constexpr uint32_t heapBytes = 400000;
uint32_t heapUsed = 0;
std::map<void*, uint32_t> heapBlocks;

// Conventional memory DOS can still hand out: room for the five pictures
// (4000 paragraphs each) and a little more.
constexpr uint32_t dosParagraphs = 22000;
uint32_t dosUsed = 0;
std::vector<std::vector<uint8_t>> dosBlocks;
constexpr uint16_t firstDosSegment = 0x2000;
}  // namespace

void* getMem(uint32_t size) {
    if (size > heapBytes - heapUsed) runtimeError(runtimeHeapOverflow, ShortString());
    // Zeroed, so that a run never depends on what memory held before.
    void* p = std::calloc(size ? size : 1, 1);
    if (!p) runtimeError(runtimeHeapOverflow, ShortString());
    heapUsed += size;
    heapBlocks[p] = size;
    return p;
}

void freeMem(void* p) {
    auto it = heapBlocks.find(p);
    if (it == heapBlocks.end()) return;
    heapUsed -= it->second;
    heapBlocks.erase(it);
    std::free(p);
}

void int21AllocateMemory(uint16_t paragraphs, uint16_t& ax, uint16_t& bx) {
    uint32_t left = dosParagraphs - dosUsed;
    if (paragraphs == 0 || paragraphs > left) {
        ax = 8;  // insufficient memory; BX gives the largest block there is
        bx = static_cast<uint16_t>(std::min<uint32_t>(left, 0xFFFF));
        return;
    }
    dosUsed += paragraphs;
    dosBlocks.emplace_back(size_t(paragraphs) * 16, 0);
    ax = static_cast<uint16_t>(firstDosSegment + dosBlocks.size() - 1);
    bx = paragraphs;
}

uint8_t* dosMemoryBlock(uint16_t segment) {
    size_t i = size_t(segment) - firstDosSegment;
    if (segment < firstDosSegment || i >= dosBlocks.size()) return nullptr;
    return dosBlocks[i].data();
}

void releaseAllMemory() {
    for (auto& b : heapBlocks) std::free(b.first);
    heapBlocks.clear();
    heapUsed = 0;
    dosBlocks.clear();
    dosUsed = 0;
}

void resetGraphicsLibrary();
void resetConsole();

void resetMachine() {
    releaseAllMemory();
    std::memset(videoMemory, 0, sizeof videoMemory);
    displayMode = displayText;
    clearTextScreen();
    loadDefaultPalette();
    textCursorStart = 6;
    textCursorEnd = 7;
    keyHead = keyTail = 0;
    speakerHz = 0;
    std::memset(&mouseDriver, 0, sizeof mouseDriver);
    mouseDriver.showCounter = -1;
    // The pointer has not moved yet.
    mouseDriver.placeReads = clickReads;
    defaultShape();
    lastReadX = lastReadY = lastReadButtons = -1;
    if (currentHost) mouseDriver.installed = currentHost->mouseDriverPresent();
    resetGraphicsLibrary();
    resetConsole();
}
