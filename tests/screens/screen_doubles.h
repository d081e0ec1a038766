// What the stand-ins of screen_doubles.cpp were asked.
#pragma once

extern int doubles_closing_setups;  // splash_setup_closing calls
extern int doubles_score_puzzle;    // the last score_screen_setup puzzle, -1 before
