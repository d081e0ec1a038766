// The look of Kalmio: every picture the game's own code loads by name (font,
// cursors, screen sets, effects, the puzzle background, the window icon) and the release
// texts. Each producer adds its members to the set in a fixed order.
#pragma once
#include "tools/datagen/members.h"

// xpm/font/normal/*: one white glyph per character on the colour key.
void art_font_generate(MemberSet &members, const DatagenOptions &options);
// xpm/control/mouse/00N/001.xpm: the arrow, the open hand and the closed hand.
void art_cursors_generate(MemberSet &members, const DatagenOptions &options);
// xpm/control/sound/001/001.xpm and 002/001.xpm: the sound-off mark, large
// (shown after the switch) and small (kept while the sound is off).
void art_sound_mark_generate(MemberSet &members, const DatagenOptions &options);
// xpm/title, splash, study, dialog, score, credits and bg/001.xpm; the title
// set's puzzle icons and previews (002 to 023) come from the puzzle pictures.
void art_screens_generate(MemberSet &members, const DatagenOptions &options);
// xpm/field/flare, field/burn/small, field/burn/large, field/confetti.
void art_effects_generate(MemberSet &members, const DatagenOptions &options);
// txt/version.txt and txt/credits.txt from data/release: the version text and
// the two credited names, one a line, for the credits screen.
void art_release_generate(MemberSet &members, const DatagenOptions &options);
// xpm/icon/001.xpm: the desktop icon (icon.h) at 48 pixels for the game's
// window, its corners keyed.
void art_icon_generate(MemberSet &members, const DatagenOptions &options);
// With contact sheets only: mock-ups of every screen built from the members
// made so far (run last), as PNGs beside the sheets.
void art_mockups_generate(MemberSet &members, const DatagenOptions &options);
