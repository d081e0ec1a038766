// The study screen: the picked puzzle's finished board at its study position
// with the puzzle's explanatory text painted below it. A click on a space
// burns its piece away or flies it back in; Fill and Clear act on the whole
// board; Help shows the study hints, which also come up by themselves on a
// named player's first study visit; Back returns to the title. Main thread only.
#pragma once

constexpr int STUDY_PICTURE_COUNT = 12;
// The study text is wrapped to STUDY_TEXT_WIDTH pixels and centred in the
// space from STUDY_TEXT_LEFT, between the Quit button and the button column.
constexpr int STUDY_TEXT_LEFT = 85;
constexpr int STUDY_TEXT_WIDTH = 570;

// Screen handlers for the screen table (SCREEN_STUDY). Load fails (-1) when a
// picture cannot be loaded; unload is safe without load.
int study_load();
void study_unload();
void study_enter();
void study_input();
void study_draw();

// The study text as wrapped for the screen (none before one was read), for tests.
const char *study_text();
