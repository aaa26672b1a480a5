// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated PC: video memory and DAC, the 80 x 25 text screen, the BIOS
// keyboard buffer, the timer tick, the vertical retrace, the PC speaker and
// the resident mouse driver. Each is written once here, in the form in which
// the game's own modules call the hardware and the BIOS.
#pragma once
#include <cstdint>

// ---- Display ---------------------------------------------------------------

constexpr int screenWidth = 320;
constexpr int screenHeight = 200;
constexpr int textColumns = 80;
constexpr int textRows = 25;

// VGA video memory at A000:0000 in the 320 x 200 mode: one palette index
// per pixel, 320 bytes per row, top row first.
extern uint8_t videoMemory[screenWidth * screenHeight];
// The DAC: 256 entries of red, green, blue, 6-bit values (0..63).
extern uint8_t dacPalette[768];
// The text screen at B800:0000: character and attribute per cell, row by row.
extern uint8_t textScreen[textColumns * textRows * 2];

enum DisplayMode { displayText, displayGraphics };
extern DisplayMode displayMode;

// Hardware text cursor: 0-based column and row, and its start and end scan
// lines (set through the video BIOS).
extern int textCursorCol, textCursorRow;
extern int textCursorStart, textCursorEnd;

// Switches the video mode as the BIOS does: the new mode starts with a
// cleared screen (and, for graphics, the BIOS default palette).
void setVideoMode(DisplayMode mode);
// Tells the host that what the display shows has changed.
void displayTouched();

// The 16 standard text colours as 6-bit DAC values (index 0..15).
extern const uint8_t standardTextColours[16][3];

// ---- Timer and retrace -----------------------------------------------------

// The BIOS timer runs at 1193182 / 65536 Hz (about 18.2065 ticks a second).
constexpr int64_t pitHz = 1193182;
constexpr int64_t pitDivisor = 65536;
// The VGA in the 320 x 200 mode starts a vertical retrace 70 times a second.
constexpr int64_t retraceHz = 70;

int64_t nowMicros();
// Ticks counted by the BIOS since the program started.
int64_t biosTicks();
// The moment (microseconds) at which tick number n begins.
int64_t tickStartMicros(int64_t n);
// Waits for the start of the next vertical retrace.
void waitRetrace();
// Lets ms milliseconds pass.
void delayMs(int ms);
// A poll that found nothing new.
void pollIdle();

// ---- PC speaker --------------------------------------------------------------

void sound(int hz);
void noSound();

// ---- BIOS keyboard buffer ------------------------------------------------------

// The BIOS keeps key strokes in a ring of 16 two-byte slots at 0040:001E;
// one slot always stays empty, so it holds 15 strokes. Further strokes are
// dropped (a real PC beeps).
struct KeyStroke {
    uint8_t ch;    // character, 0 for an extended key
    uint8_t scan;  // scan code
};
// Stores a stroke as the keyboard interrupt does; false when the buffer is full.
bool biosKeyStore(KeyStroke k);
// INT 16h function 1: is a stroke waiting? (Does not let time pass.)
bool biosKeyWaiting();
// INT 16h function 0: takes the next stroke; the caller makes sure one waits.
KeyStroke biosKeyTake();
// Sets the buffer's head and tail pointers (0040:001A, 0040:001C) both to
// 001Eh, the first slot: the buffer is empty.
void biosKeyFlush();

// ---- Mouse driver (INT 33h) ------------------------------------------------------

struct Registers {
    uint16_t ax, bx, cx, dx, bp, si, di, ds, es, flags;
};

// Whether the INT 33h vector points anywhere (a driver is resident).
bool int33VectorSet();
// INT 33h with the register block. Function 9 takes its 64 mask bytes from
// esdx (the pointer that ES:DX would hold).
void int33(Registers& r, const void* esdx = nullptr);
// Video BIOS INT 10h (functions 01h set cursor shape, 0Fh read video mode).
void int10(Registers& r);

// The driver's state as the host and the pointer drawing see it.
struct MouseDriverState {
    bool installed;
    int x, y;     // position in driver units, x 0..639, y 0..199
    int buttons;  // bit 0 left, bit 1 right, bit 2 middle: as the mouse holds them
    // A press is reported as held until the game has read the buttons
    // (function 3 or 6) and for at least minimumClickMicros from that first
    // read (pressedAt): a press and its release that both fall between two
    // reads (a quick click, a tap on a touch screen)
    // still reach the game as a held button, and the game's own reads of
    // the same loop (a hit test reads the buttons too) do not use it up.
    // Its release is counted when it is reported.
    int unreadPresses;     // pressed, the buttons not read since
    int releasesHeldBack;  // let go, still reported as held
    int64_t pressedAt[3];  // when the game first read the press
    // A tap on a touch screen moves the pointer and presses at once. When
    // the game has not read the new place clickReads times yet, the press
    // is shown only after clickReads reads and minimumClickMicros since the
    // first of them: the game sees where the pointer went and does what it
    // does about it first (the menu lights the button under it, a third
    // of a second), as it does when a hand moves the mouse and then clicks.
    bool nextPressIsTap;
    int deferredPresses;       // pressed, not yet shown to the game
    int deferredReleases;      // of those, let go meanwhile
    int deferReads;            // the reads since they came
    int64_t deferredSeenAt;    // the first of those reads
    int placeReads;            // the reads since the pointer last moved (up to clickReads)
    int letGoX[3], letGoY[3];  // where the releases held back happened
    int showCounter;           // 0 shown, below 0 hidden
    int hotX, hotY;            // hot spot of the graphics pointer
    uint16_t screenMask[16], cursorMask[16];
    int releaseCount[3];
    int releaseX[3], releaseY[3];
    int pressCount[3];
};
extern MouseDriverState mouseDriver;
// The host reports the physical mouse (driver units, clamped by the driver).
void mouseDriverMoveTo(int x, int y);
// The buttons as the mouse holds them now. A press is counted at once; a
// release as soon as the press has been read and has lasted the shortest
// click, as a DOS driver counts them for a press that long.
void mouseDriverButtons(int buttons);
// The next press of mouseDriverButtons is a tap on a touch screen.
void mouseDriverNextPressIsTap();
// A click let go that the game has read and that is still reported as held
// for the rest of its shortest click (now on the driver's clock).
bool mouseDriverHoldingClick(int64_t now);
constexpr int64_t minimumClickMicros = 100000;
// The most reads one round of the game's waiting loops makes: the menu
// polls the buttons, then reads them three times more for its hit test.
constexpr int clickReads = 4;
// The buttons as function 3 answers now: those held, and those let go
// whose press the game has not yet seen long enough.
int mouseDriverReported();
// Draws the graphics pointer, when shown, over a copy of video memory.
void drawPointerOver(uint8_t* frame);

// ---- Memory -------------------------------------------------------------------------

// The program's heap: blocks of exact sizes; an exhausted heap ends the
// program with run-time error 203.
void* getMem(uint32_t size);
void freeMem(void* p);
// DOS memory (INT 21h function 48h): asks for paragraphs of 16 bytes; ax
// receives the segment (an index here) and bx the number granted.
void int21AllocateMemory(uint16_t paragraphs, uint16_t& ax, uint16_t& bx);
// The memory behind a segment handed out by the allocation above.
uint8_t* dosMemoryBlock(uint16_t segment);
// Gives every heap and DOS block back (the program has ended).
void releaseAllMemory();

// Resets the whole emulated machine to its power-on state (for tests).
void resetMachine();
