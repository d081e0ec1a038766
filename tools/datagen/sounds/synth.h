// The game's sixteen sound effects, synthesised from scratch: every sound is
// built from a few sine partials, filtered noise and envelopes, then shaped
// by one finishing step (trim, fades, level) so that all of them sit at the
// same level and none of them starts or stops with a click. Fully
// deterministic: each recipe seeds its own noise generator.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int SYNTH_RATE = 44100;
// Every finished sound peaks here: about -3 dBFS, leaving room for the small
// overshoot of lossy encoding.
constexpr double SYNTH_PEAK = 0.7079457843841379;  // 10^(-3/20)

// Two channels of samples in [-1, 1] at SYNTH_RATE.
struct StereoSound {
  std::vector<double> left;
  std::vector<double> right;
  int frames() const { return static_cast<int>(left.size()); }
};

struct SoundRecipe {
  const char *file_name;        // member name inside the archive's "ogg" folder
  StereoSound (*render)();      // builds the finished sound
};

// The sixteen effects in the game's id order (board slide first, try again last).
extern const SoundRecipe SOUND_RECIPES[16];

// Fades in over fade_in seconds and out over fade_out seconds with raised
// cosines, after dropping a trailing tail quieter than -60 dB of the peak; then
// scales the whole sound to SYNTH_PEAK.
void synth_finish(StereoSound &sound, double fade_in, double fade_out);
