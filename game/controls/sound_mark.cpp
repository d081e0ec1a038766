/*
 * Keeps two pictures, the sound-off state and a countdown in one shared record, from which
 * sound_mark_shown derives the mark that sound_mark_draw queues or draws.
 */
#include "game/controls/sound_mark.h"

#include "game/images/image.h"

namespace {

constexpr int MARGIN = 6;

struct SoundMark {
  Image *large;
  Image *small;
  bool sound_off;
  int large_ticks;  // left to show the large mark
};

SoundMark mark;

}  // namespace

int sound_mark_load() {
  // This also clears the sound-off state, so sound_mark_set has to come after the load.
  sound_mark_free();
  if (imageset_load(&mark.large, 1, "control/sound/001/") < 0) return -1;
  if (imageset_load(&mark.small, 1, "control/sound/002/") < 0) return -1;
  return 1;
}

void sound_mark_free() {
  imageset_free(&mark.large, 1);
  imageset_free(&mark.small, 1);
  mark = SoundMark{};
}

void sound_mark_switched(bool sound_off) {
  mark.sound_off = sound_off;
  mark.large_ticks = sound_off ? SOUND_MARK_TICKS : 0;
}

void sound_mark_set(bool sound_off) {
  mark.sound_off = sound_off;
  mark.large_ticks = 0;
}

void sound_mark_step() {
  if (mark.large_ticks > 0) mark.large_ticks -= 1;
}

int sound_mark_shown() {
  // Sound coming back on hides either mark at once, whatever the countdown holds.
  if (!mark.sound_off) return 0;
  return mark.large_ticks > 0 ? 2 : 1;
}

void sound_mark_draw() {
  int shown = sound_mark_shown();
  Image *picture = shown == 2 ? mark.large : shown == 1 ? mark.small : nullptr;
  if (picture) image_draw(picture, MARGIN, MARGIN, true);
}
