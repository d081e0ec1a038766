// The preferences file and what it shares with the scores file: the data
// folder, a bounded reader for the stored integers and names, and the save that
// replaces a file whole so that it is never left half-written.
//
// The file "prefs" in the data folder remembers the last player's name and
// whether any puzzle was ever completed. Start-up reads it once after the
// session exists; the normal quit writes it once after the main loop. Main
// thread only.
#pragma once
#include <cstdint>

struct ReadStream;

// Copies "../data" (relative to the game's working folder) into a growable
// string. Returns 1, or -1 when memory runs out.
int data_folder(char **text);

// Reads the preferences: the completed flag, and the last player's name into
// *player_name as a new heap text the caller frees (none when the file holds
// no name; player_name may be none). 1, or -1 when the file cannot be opened
// (nothing changes, nothing is logged). A damaged file gives whatever could be
// read safely; missing fields count as 0.
int prefs_read(char **player_name);
// Writes the player's name (none: no name) and the completed flag. 1, or -1
// after logging when the file cannot be written; the old file then stays whole.
int prefs_write(const char *player_name);
// The same on an explicit file, for tests and tools.
int prefs_read_file(const char *path, char **player_name);
int prefs_write_file(const char *path, const char *player_name);

// The completed flag: off at start-up, set by the completion dialog, and
// otherwise changed only by reading a file.
void prefs_set_completed();
bool prefs_completed();

// Reading a stored file without ever asking for more than it holds. Lengths
// and counts are checked against the bytes that remain, so a damaged file can
// make no allocation larger than itself.
struct StoredReader {
  ReadStream *stream;
  long long remaining;  // bytes of the file not yet read
};

// Opens the file read-only. Returns 1, or -1 (nothing logged) when it cannot
// be opened or memory runs out. stored_reader_close releases it; none allowed.
int stored_reader_open(StoredReader *reader, const char *path);
void stored_reader_close(StoredReader *reader);
// The next 32-bit big-endian integer: true, or false (value 0) when fewer than
// 4 bytes remain.
bool stored_read_u32(StoredReader *reader, uint32_t *value);
// A length or count field: a negative value (top bit set) counts as 0, as the
// files have always been read. False when the field itself is missing.
bool stored_read_count(StoredReader *reader, int32_t *count);
// A stored name of length bytes, unscrambled, into a new terminated heap text
// (*text, none for a length of 0). False when length exceeds what remains or
// memory runs out (*text then none). The bytes are taken exactly as stored.
bool stored_read_text(StoredReader *reader, int32_t length, char **text);

// Keeps, in place, only the characters the name entry can type: letters,
// digits, space and ' * + , - . / ; = [ \ ] `. Names read from a file pass
// through it so that nothing else ever reaches the screen.
void stored_name_clean(char *name);

// Replaces the file at path with n bytes: writes a temporary file in the same
// folder, flushes it to disk and renames it over the old one, so a crash or a
// full disk leaves either the old file or the new one, never a mix. Returns 1,
// or -1 after logging the failed operation and "Could not open file %s for
// writing\n" (or "Could not write file %s\n"); the old file is then untouched.
int file_replace(const char *path, const void *bytes, int n);
