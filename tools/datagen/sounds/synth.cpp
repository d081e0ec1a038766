// Recipes for the sixteen effects. Each one describes its sound in a few
// musical or physical terms (notes, partials, filtered noise) so that it can
// be tuned by ear; synth_finish gives them all the same loudness and edges.
#include "tools/datagen/sounds/synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

// xorshift64*: our own generator, so the noise is the same on every system.
struct Noise {
  uint64_t state;
  explicit Noise(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  double uniform() {  // [0, 1)
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<double>((state * 0x2545F4914F6CDD1DULL) >> 11) / 9007199254740992.0;
  }
  double signed_unit() { return uniform() * 2.0 - 1.0; }
  double range(double low, double high) { return low + (high - low) * uniform(); }
};

// RBJ biquad; coefficients may be changed while running for sweeps.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  void set(double c0, double c1, double c2, double d0, double d1, double d2) {
    b0 = c0 / d0, b1 = c1 / d0, b2 = c2 / d0, a1 = d1 / d0, a2 = d2 / d0;
  }
  void bandpass(double freq, double q) {
    double w = 2 * PI * freq / SYNTH_RATE, alpha = std::sin(w) / (2 * q);
    set(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w), 1 - alpha);
  }
  void lowpass(double freq, double q) {
    double w = 2 * PI * freq / SYNTH_RATE, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
  }
  void highpass(double freq, double q) {
    double w = 2 * PI * freq / SYNTH_RATE, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
  }
  double run(double x) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

StereoSound silence(double seconds) {
  StereoSound s;
  size_t n = static_cast<size_t>(seconds * SYNTH_RATE);
  s.left.assign(n, 0.0);
  s.right.assign(n, 0.0);
  return s;
}

// Adds a mono value at frame i with an equal-power pan (0 left, 1 right).
void put(StereoSound &s, int i, double value, double pan) {
  if (i < 0 || i >= s.frames()) return;
  s.left[i] += value * std::cos(pan * PI / 2);
  s.right[i] += value * std::sin(pan * PI / 2);
}

// A struck partial: a quick attack, then an exponential decay.
void add_partial(StereoSound &s, double start, double freq, double amp, double attack, double decay, double pan,
                 double length = -1) {
  if (length < 0) length = decay * 7;  // down by 60 dB
  int first = static_cast<int>(start * SYNTH_RATE);
  int count = static_cast<int>(length * SYNTH_RATE);
  int taper = std::min(count / 10, SYNTH_RATE / 200);  // end softly even when cut short
  for (int k = 0; k < count; ++k) {
    double t = static_cast<double>(k) / SYNTH_RATE;
    double env = (1 - std::exp(-t / attack)) * std::exp(-t / decay);
    if (count - k <= taper) env *= 0.5 - 0.5 * std::cos(PI * (count - k) / taper);
    put(s, first + k, amp * env * std::sin(2 * PI * freq * t), pan);
  }
}

// A sustained tone with harmonics falling by 1/n^tilt, soft attack and release, and
// a vibrato that sets in after the attack. Used for the fanfare and the "uh-uh".
void add_note(StereoSound &s, double start, double length, double freq, double amp, int harmonics, double tilt,
              double attack, double release, double pan, double vibrato = 0.0, double glide = 0.0,
              double sag = 0.25) {
  int first = static_cast<int>(start * SYNTH_RATE);
  int count = static_cast<int>((length + release) * SYNTH_RATE);
  double phase = 0;
  for (int k = 0; k < count; ++k) {
    double t = static_cast<double>(k) / SYNTH_RATE;
    double env = std::min(1.0, t / attack);
    env = env * env * (3 - 2 * env);
    env *= 1.0 - sag * std::min(t, length) / length;  // a sag, like a held breath running out
    if (t > length) env *= 0.5 + 0.5 * std::cos(PI * (t - length) / release);
    double depth = vibrato * std::min(1.0, std::max(0.0, (t - attack) / 0.15));
    double f = freq * (1 + depth * std::sin(2 * PI * 5.5 * t)) * (1 + glide * t / (length + release));
    phase += 2 * PI * f / SYNTH_RATE;
    double v = 0;
    for (int h = 1; h <= harmonics; ++h) {
      if (freq * h > 12000) break;  // keep the top soft
      v += std::sin(h * phase) / std::pow(h, tilt);
    }
    put(s, first + k, amp * env * v, pan);
  }
}

// Band-passed noise whose centre follows centre(t) and loudness follows level(t),
// t in [0, 1] over the length; the pan moves from pan_from to pan_to.
template <typename Centre, typename Level>
void add_swept_noise(StereoSound &s, double start, double length, double q, Centre centre, Level level,
                     double pan_from, double pan_to, Noise &noise) {
  Biquad a, b;  // two in series for a rounder, less hissy band
  int first = static_cast<int>(start * SYNTH_RATE);
  int count = static_cast<int>(length * SYNTH_RATE);
  for (int k = 0; k < count; ++k) {
    double u = static_cast<double>(k) / count;
    if (k % 32 == 0) {
      a.bandpass(centre(u), q);
      b.bandpass(centre(u), q);
    }
    double v = b.run(a.run(noise.signed_unit())) * level(u);
    put(s, first + k, v, pan_from + (pan_to - pan_from) * u);
  }
}

// One tiny bell-like ping of a sparkle: a high partial and a faint octave.
void add_ping(StereoSound &s, double start, double freq, double amp, double pan, Noise &noise) {
  double decay = noise.range(0.05, 0.11);
  add_partial(s, start, freq, amp, 0.002, decay, pan);
  add_partial(s, start, freq * 2.01, amp * 0.25, 0.001, decay * 0.5, pan);
}

// Notes of a bright pentatonic scale around C7, low to high.
constexpr double SPARKLE_NOTES[] = {1568.0, 1760.0, 2093.0, 2349.3, 2637.0, 3136.0, 3520.0, 4186.0, 4698.6};
constexpr int SPARKLE_NOTE_COUNT = sizeof(SPARKLE_NOTES) / sizeof(SPARKLE_NOTES[0]);

// Sparkles drifting down (a piece fading away) or up (a piece appearing).
StereoSound sparkles(bool rising, uint64_t seed) {
  StereoSound s = silence(1.0);
  Noise noise(seed);
  const int pings = 22;
  for (int i = 0; i < pings; ++i) {
    double u = static_cast<double>(i) / (pings - 1);
    // Dense at the start of a disappearance, dense towards the end of an emergence.
    double when = rising ? 0.7 * std::sqrt(u) : 0.7 * u * u;
    double trend = rising ? u : 1 - u;
    int note = static_cast<int>(trend * (SPARKLE_NOTE_COUNT - 3) + noise.range(0, 3));
    note = std::min(note, SPARKLE_NOTE_COUNT - 1);
    double amp = 0.35 + 0.25 * noise.uniform();
    add_ping(s, when + noise.range(0, 0.02), SPARKLE_NOTES[note], amp, noise.range(0.2, 0.8), noise);
  }
  // A soft airy shimmer under the pings.
  add_swept_noise(
      s, 0.0, 0.75, 2.0, [&](double u) { return rising ? 5000 + 3000 * u : 8000 - 3000 * u; },
      [&](double u) { return 0.25 * std::sin(PI * u); }, 0.3, 0.7, noise);
  synth_finish(s, 0.004, 0.04);
  return s;
}

StereoSound render_board_slide() {
  // A whoosh passing from left to right as the board changes.
  StereoSound s = silence(0.65);
  Noise noise(101);
  add_swept_noise(
      s, 0.0, 0.62, 1.4, [](double u) { return 350 + 1500 * std::sin(PI * std::pow(u, 0.8)); },
      [](double u) { return std::pow(std::sin(PI * std::pow(u, 0.7)), 2); }, 0.25, 0.75, noise);
  add_swept_noise(
      s, 0.0, 0.62, 0.8, [](double u) { return 180 + 250 * std::sin(PI * u); },
      [](double u) { return 0.6 * std::pow(std::sin(PI * u), 2); }, 0.3, 0.7, noise);
  synth_finish(s, 0.01, 0.05);
  return s;
}

StereoSound render_piece_disappear() { return sparkles(false, 202); }
StereoSound render_piece_emerge() { return sparkles(true, 707); }

StereoSound render_piece_return() {
  // A shorter swoosh, falling in pitch and travelling back from right to left.
  StereoSound s = silence(0.45);
  Noise noise(303);
  add_swept_noise(
      s, 0.0, 0.42, 1.6, [](double u) { return 2200 * std::pow(0.2, u) + 200; },
      [](double u) { return std::pow(std::sin(PI * std::pow(u, 0.6)), 2); }, 0.75, 0.25, noise);
  synth_finish(s, 0.008, 0.04);
  return s;
}

// A warm struck chime: mostly harmonic partials, the higher ones dying sooner.
void add_chime(StereoSound &s, double start, double freq, double amp, double pan) {
  add_partial(s, start, freq, amp, 0.003, 0.45, pan);
  add_partial(s, start, freq * 2.0, amp * 0.35, 0.002, 0.25, pan);
  add_partial(s, start, freq * 3.0, amp * 0.12, 0.002, 0.15, pan);
  add_partial(s, start, freq * 4.16, amp * 0.06, 0.001, 0.08, pan);
}

StereoSound render_score_show() {
  StereoSound s = silence(1.25);
  add_chime(s, 0.0, 783.99, 0.8, 0.42);   // G5
  add_chime(s, 0.09, 1046.5, 0.7, 0.58);  // C6
  synth_finish(s, 0.004, 0.08);
  return s;
}

StereoSound render_puzzle_complete() {
  // A little brass-like fanfare: a rising C major arpeggio, a held top C over
  // the full chord, and a few sparkles as it settles.
  StereoSound s = silence(2.1);
  const double c5 = 523.25, e5 = 659.26, g5 = 783.99, c6 = 1046.5;
  auto brass = [&](double start, double length, double freq, double amp, double pan) {
    add_note(s, start, length, freq, amp, 8, 1.3, 0.025, 0.25, pan, 0.004);
  };
  brass(0.00, 0.12, c5, 0.5, 0.45);
  brass(0.15, 0.12, e5, 0.5, 0.5);
  brass(0.30, 0.12, g5, 0.5, 0.55);
  brass(0.45, 1.15, c6, 0.55, 0.5);
  brass(0.45, 1.15, g5, 0.3, 0.35);
  brass(0.45, 1.15, e5, 0.3, 0.65);
  brass(0.45, 1.15, c5, 0.3, 0.5);
  Noise noise(404);
  for (int i = 0; i < 9; ++i)
    add_ping(s, 0.5 + 0.11 * i, SPARKLE_NOTES[3 + (i * 5) % 6], 0.18, noise.range(0.2, 0.8), noise);
  synth_finish(s, 0.006, 0.2);
  return s;
}

StereoSound render_click() {
  // A soft, short tick: two damped partials and a breath of filtered noise.
  StereoSound s = silence(0.08);
  add_partial(s, 0.0, 1400, 0.8, 0.0008, 0.009, 0.5);
  add_partial(s, 0.0, 2900, 0.35, 0.0005, 0.005, 0.5);
  Noise noise(505);
  add_swept_noise(
      s, 0.0, 0.02, 1.0, [](double) { return 3000.0; }, [](double u) { return 0.8 * std::exp(-u * 6); }, 0.5,
      0.5, noise);
  synth_finish(s, 0.004, 0.015);
  return s;
}

StereoSound render_incorrect_number() {
  // A gentle falling "uh-uh": two rounded, voice-like notes a third apart.
  StereoSound s = silence(0.6);
  add_note(s, 0.00, 0.13, 392.00, 0.5, 5, 2.0, 0.02, 0.08, 0.5, 0.0, -0.02, 0.7);  // G4
  add_note(s, 0.22, 0.18, 329.63, 0.5, 5, 2.0, 0.02, 0.12, 0.5, 0.0, -0.04, 0.7);  // E4
  synth_finish(s, 0.005, 0.05);
  return s;
}

// A wooden clack: the modes of a small wooden bar, a dry knock of noise, and a
// little room to place it. The six variants differ in pitch, damping and side.
StereoSound wood_clack(double freq, double decay, double pan, uint64_t seed) {
  StereoSound s = silence(0.16);
  add_partial(s, 0.0, freq, 0.9, 0.0006, decay, pan, 0.15);
  add_partial(s, 0.0, freq * 2.76, 0.45, 0.0004, decay * 0.45, pan, 0.15);
  add_partial(s, 0.0, freq * 5.40, 0.18, 0.0003, decay * 0.25, pan, 0.15);
  Noise noise(seed);
  add_swept_noise(
      s, 0.0, 0.012, 1.2, [](double) { return 2500.0; }, [](double u) { return 1.2 * std::exp(-u * 5); }, pan,
      pan, noise);
  synth_finish(s, 0.004, 0.03);
  return s;
}

StereoSound render_piece_place1() { return wood_clack(620, 0.030, 0.45, 811); }
StereoSound render_piece_place2() { return wood_clack(690, 0.026, 0.55, 812); }
StereoSound render_piece_place3() { return wood_clack(560, 0.034, 0.50, 813); }
StereoSound render_piece_place4() { return wood_clack(760, 0.024, 0.42, 814); }
StereoSound render_piece_place5() { return wood_clack(520, 0.036, 0.58, 815); }
StereoSound render_piece_place6() { return wood_clack(650, 0.028, 0.48, 816); }

StereoSound render_score_log() {
  // Paper leafing: bright noise in short crinkly bursts that swell and fade.
  StereoSound s = silence(0.55);
  Noise noise(909);
  Biquad high_l, high_r, band_l, band_r;
  high_l.highpass(1800, 0.7), high_r.highpass(1800, 0.7);
  band_l.bandpass(4200, 0.8), band_r.bandpass(4200, 0.8);
  // The crinkle envelope: a chain of bursts with random lengths and strengths.
  std::vector<double> crinkle(s.frames(), 0.0);
  double t = 0.01;
  while (t < 0.46) {
    double length = noise.range(0.006, 0.03), strength = noise.range(0.3, 1.0);
    int first = static_cast<int>(t * SYNTH_RATE), count = static_cast<int>(length * SYNTH_RATE);
    for (int k = 0; k < count && first + k < s.frames(); ++k)
      crinkle[first + k] = std::max(crinkle[first + k], strength * std::sin(PI * k / count));
    t += length * noise.range(0.4, 1.1);
  }
  for (int i = 0; i < s.frames(); ++i) {
    double u = static_cast<double>(i) / s.frames();
    double swell = std::sin(PI * std::min(1.0, u * 1.15));
    double shared = noise.signed_unit();
    double l = 0.6 * shared + 0.4 * noise.signed_unit(), r = 0.6 * shared + 0.4 * noise.signed_unit();
    double level = swell * (0.15 + crinkle[i]);
    s.left[i] += level * (band_l.run(high_l.run(l)) + 0.3 * l);
    s.right[i] += level * (band_r.run(high_r.run(r)) + 0.3 * r);
  }
  // Take the hiss off the very top so it stays papery rather than sharp.
  Biquad soft_l, soft_r;
  soft_l.lowpass(9000, 0.7), soft_r.lowpass(9000, 0.7);
  for (int i = 0; i < s.frames(); ++i) s.left[i] = soft_l.run(s.left[i]), s.right[i] = soft_r.run(s.right[i]);
  synth_finish(s, 0.01, 0.05);
  return s;
}

StereoSound render_try_again() {
  // A soft, low "hm-hm" a child hears as "not there, try again": two round
  // notes stepping down, slow to start and with hardly any overtones, so it
  // is gentler than the click and far from a buzzer.
  StereoSound s = silence(0.5);
  add_note(s, 0.00, 0.10, 349.23, 0.5, 2, 3.0, 0.03, 0.08, 0.5, 0.0, -0.01, 0.8);  // F4
  add_note(s, 0.16, 0.14, 293.66, 0.5, 2, 3.0, 0.03, 0.12, 0.5, 0.0, -0.02, 0.8);  // D4
  synth_finish(s, 0.02, 0.06);
  return s;
}

}  // namespace

const SoundRecipe SOUND_RECIPES[16] = {
    {"board_slide.ogg", render_board_slide},
    {"piece_disappear.ogg", render_piece_disappear},
    {"piece_return.ogg", render_piece_return},
    {"score_show.ogg", render_score_show},
    {"puzzle_complete.ogg", render_puzzle_complete},
    {"click.ogg", render_click},
    {"incorrect_number.ogg", render_incorrect_number},
    {"piece_emerge.ogg", render_piece_emerge},
    {"piece_place1.ogg", render_piece_place1},
    {"piece_place2.ogg", render_piece_place2},
    {"piece_place3.ogg", render_piece_place3},
    {"piece_place4.ogg", render_piece_place4},
    {"piece_place5.ogg", render_piece_place5},
    {"piece_place6.ogg", render_piece_place6},
    {"score_log.ogg", render_score_log},
    {"try_again.ogg", render_try_again},
};

void synth_finish(StereoSound &sound, double fade_in, double fade_out) {
  double peak = 0;
  for (int i = 0; i < sound.frames(); ++i) peak = std::max({peak, std::fabs(sound.left[i]), std::fabs(sound.right[i])});
  if (peak <= 0) return;

  // Drop the inaudible tail so the sound lasts no longer than it needs.
  int end = sound.frames();
  while (end > 0 && std::fabs(sound.left[end - 1]) < peak * 0.001 && std::fabs(sound.right[end - 1]) < peak * 0.001)
    --end;
  end = std::min(sound.frames(), end + static_cast<int>(fade_out * SYNTH_RATE / 2));
  sound.left.resize(end);
  sound.right.resize(end);

  int in = std::min(end, static_cast<int>(fade_in * SYNTH_RATE));
  int out = std::min(end, static_cast<int>(fade_out * SYNTH_RATE));
  for (int i = 0; i < in; ++i) {
    double g = 0.5 - 0.5 * std::cos(PI * i / in);
    sound.left[i] *= g, sound.right[i] *= g;
  }
  for (int k = 0; k < out; ++k) {
    int i = end - 1 - k;
    double g = 0.5 - 0.5 * std::cos(PI * k / out);
    sound.left[i] *= g, sound.right[i] *= g;
  }

  peak = 0;
  for (int i = 0; i < end; ++i) peak = std::max({peak, std::fabs(sound.left[i]), std::fabs(sound.right[i])});
  if (peak <= 0) return;
  double scale = SYNTH_PEAK / peak;
  for (int i = 0; i < end; ++i) sound.left[i] *= scale, sound.right[i] *= scale;
}
