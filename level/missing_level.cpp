// The framed message for a level number without a level file.
#include "level/missing_level.h"

#include "platform/graph.h"
#include "shell/globals.h"
#include "video/timer_waits.h"

void showMissingLevel(int16_t n) {
    mouseHide(theMouse);
    // Black out the inside from the edge inwards.
    setColor(0);
    for (int i = 1; i <= 50; ++i) rectangle(60 + i, 60 + i, 230 - i, 130 - i);
    setColor(15);
    rectangle(61, 61, 229, 129);
    setColor(13);
    outTextXY(70, 70, "Pallomat PLUS");
    outTextXY(70, 90, "ACHTUNG : ");
    outTextXY(70, 100, "Level " + intToStr(n));
    outTextXY(70, 110, "existiert nicht !");
    mouseShow(theMouse);
    lastKey = ShortString::ofChar(waitKeyOrClick(2700));
}
