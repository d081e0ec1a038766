// Every part of the generator that contributes members to the archive.
// Each adds its members to the set; order is fixed, so output is deterministic.
#pragma once
#include "tools/datagen/members.h"
#include "tools/datagen/art/art.h"

// data/txt/*: the study texts and other hand-written texts.
void texts_generate(MemberSet &members, const DatagenOptions &options);
// ogg/*.ogg: the sixteen synthesised sound effects (WAVs beside the sheets).
void sounds_generate(MemberSet &members, const DatagenOptions &options);
// xpm/puzzle/*: the eleven puzzles' pictures; xpm/title/002-023: list icons and previews.
void puzzles_generate(MemberSet &members, const DatagenOptions &options);

struct Producer {
  const char *name;
  void (*generate)(MemberSet &, const DatagenOptions &);
};

inline const Producer PRODUCERS[] = {
    {"texts", texts_generate},
    {"sounds", sounds_generate},
    {"font", art_font_generate},
    {"cursors", art_cursors_generate},
    {"sound_mark", art_sound_mark_generate},
    {"screens", art_screens_generate},
    {"effects", art_effects_generate},
    {"release", art_release_generate},
    {"puzzles", puzzles_generate},
    {"icon", art_icon_generate},
    {"mockups", art_mockups_generate},  // keep last: it shows what the others made
};
