// Test sounds made on the spot: tones encoded as Ogg Vorbis by the generator,
// and a data archive holding them under the effects' member names.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/members.h"

constexpr int FIXTURE_RATE = 44100;

// Encodes the two channels (equal lengths, samples in -1..1) as Ogg Vorbis at
// 44.1 kHz with the given stream serial number.
std::vector<uint8_t> ogg_encode(const std::vector<float> &left, const std::vector<float> &right, int serial = 1);
// A stereo tone of exactly `frames` sample frames (44.1 kHz), the left and right
// channels a fifth apart. Deterministic for the same arguments.
std::vector<uint8_t> ogg_tone(int frames, double frequency = 440.0, float amplitude = 0.3f, int serial = 1);
inline int seconds_to_frames(double seconds) { return static_cast<int>(seconds * FIXTURE_RATE + 0.5); }

// Every effect's member "ogg/<file>", each a short tone of its own pitch:
// between 0.06 and 0.4 seconds, so that many of them fit into a few blocks.
std::vector<Member> fixture_effects();
// Replaces (or adds) member `name` in the set.
void fixture_replace(std::vector<Member> &members, const std::string &name, std::vector<uint8_t> data);
// Writes the archive to `path` and opens it as the program's archive; none on
// failure. The caller frees it with file_archive_free.
struct Archive;
Archive *fixture_archive_open(const std::string &path, const std::vector<Member> &members);
