// Placeholder entry until the shell lands: ends at once.
#include "shell/main_menu.h"

#include "platform/dos.h"

void pallomatMain() { haltProgram(0); }
