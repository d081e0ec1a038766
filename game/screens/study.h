// The study screen: the picked puzzle's finished board at its study position
// with the puzzle's explanatory text painted below it. A click on a space
// burns its piece away or flies it back in; Fill and Clear act on the whole
// board; Help shows the study hints, which also come up by themselves on a
// named player's first study visit; Back returns to the title. Main thread only.
#pragma once

constexpr int STUDY_PICTURE_COUNT = 12;
constexpr int STUDY_TEXT_WIDTH = 510;  // the study text is wrapped to this many pixels

// Screen handlers for the screen table (SCREEN_STUDY). Load fails (-1) when a
// picture cannot be loaded; unload is safe without load.
int study_load();
void study_unload();
void study_enter();
void study_input();
void study_draw();

// The study text as wrapped for the screen (none before one was read), for tests.
const char *study_text();
