// The score screen: one puzzle's table of best times and its log.
// Main thread only.
#pragma once

// Chooses the puzzle index whose table the score screen shows next; called
// just before the switch to it.
void score_screen_setup(int puzzle);
