// Copying the game from the installation medium into the install folder.
// The medium is the folder holding `setup`; the items copied are bin/, res/,
// data/ and the uninstall program. Files a player's runs leave in the medium
// (the preferences, the scores, the error log) are never copied: they would
// overwrite the installed player's own files. Symbolic links in the medium
// are not followed (nor copied), and nothing is ever written through a link
// found in the install folder: such a link is replaced.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Total size of what medium_copy copies, each file rounded up to a 4 KiB
// block as a file system stores it.
uint64_t medium_size(const std::string &medium);

struct Manifest;

// Called with the bytes copied so far and the total; returns false to stop
// the copy (the user cancelled it).
using CopyProgress = std::function<bool(uint64_t done, uint64_t total)>;

constexpr const char *COPY_CANCELLED = "Copying was cancelled.";

// Copies the items into `folder` (which exists), keeping file modes, and
// adds every folder and file it writes to the manifest as it makes them.
// Returns "" on success, COPY_CANCELLED when the progress callback stopped
// it, else a message naming what failed.
std::string medium_copy(const std::string &medium, const std::string &folder, const CopyProgress &progress,
                        Manifest &manifest);
