// Turning a finished sound into bytes: Ogg Vorbis for the archive, WAV for
// people to listen to. Both are deterministic for the same samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/sounds/synth.h"

// Ogg Vorbis, 44.1 kHz stereo, quality-based VBR. The stream serial number is
// the caller's, so the same sound always gives the same bytes.
std::vector<uint8_t> sound_encode_ogg(const StereoSound &sound, int serial, const std::string &title);
// 16-bit PCM stereo WAV; samples are rounded and clamped to the 16-bit range.
std::vector<uint8_t> sound_encode_wav(const StereoSound &sound);
