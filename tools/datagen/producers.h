// Every part of the generator that contributes members to the archive.
// Each adds its members to the set; order is fixed, so output is deterministic.
#pragma once
#include "tools/datagen/members.h"

// data/txt/*: the study texts and other hand-written texts.
void texts_generate(MemberSet &members, const DatagenOptions &options);

struct Producer {
  const char *name;
  void (*generate)(MemberSet &, const DatagenOptions &);
};

inline const Producer PRODUCERS[] = {
    {"texts", texts_generate},
};
