// The splash screen: the game's first screen and, in its closing variant,
// its last. Main thread only.
#pragma once

// Turns the splash screen into its closing variant (its lower button ends
// the program); the exit question's Yes calls it before switching to it.
void splash_setup_closing();
