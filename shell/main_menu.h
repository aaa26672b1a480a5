#pragma once
#include "platform/shortstring.h"

// The program entry: start-up, then the main menu (never returns; the
// program ends through haltProgram).
void pallomatMain();
void runCommand(const ShortString& command);
void startupChecks();
void showMenuPicture();
