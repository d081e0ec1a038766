// The sound-off mark in the top-left corner: after the player switches the
// sound on or off, a large speaker with a stroke through it shows for two
// seconds (when the sound went off) and then, while the sound stays off, a
// small one. Drawn with the overlays, under the cursor. Main thread only.
#pragma once

constexpr int SOUND_MARK_TICKS = 100;  // two seconds of 20 ms ticks

// Start-up: loads the two pictures. 1, or -1 when one cannot be loaded
// (the image loader logs which); sound_mark_free releases them.
int sound_mark_load();
void sound_mark_free();

// The sound was just switched: off shows the large mark now.
void sound_mark_switched(bool sound_off);
// Sets the state without the large mark (start-up, from the preferences).
void sound_mark_set(bool sound_off);
// Once per tick: counts the large mark's time down.
void sound_mark_step();
// Which mark shows now: 0 none, 1 small, 2 large (for tests).
int sound_mark_shown();
// Draw step: the current mark, wiped again next frame.
void sound_mark_draw();
