// The preferences file and what it shares with the scores file: the data
// folder, a bounded reader for the stored integers and names, and the save that
// replaces a file whole so that it is never left half-written.
//
// The file "prefs" in the data folder remembers the last player's name,
// whether any puzzle was ever completed and whether the sound is off. The
// sound field trails the others, so a file without it still reads (sound on)
// and a reader that stops after the completed flag still reads a new file. Start-up reads it once after the
// session exists; the normal quit writes it once after the main loop. Main
// thread only.
#pragma once
#include <cstdint>

struct ReadStream;

// Copies the folder of the player's saves into a growable string: "../data"
// (relative to the game's working folder) or the player's own folder, as
// save_folder decided at start-up. Returns 1, or -1 when memory runs out.
int data_folder(char **text);
// Start-up's check that saves can be made in the data folder: 1 when the
// folder takes new files (or its prefs and scores files can be written in
// place), else -1 with the reason kept for data_folder_problem and logged.
int data_folder_check();
// Why the last data_folder_check found the folder unusable for saves; none
// when it was usable or never checked.
const char *data_folder_problem();
// Why the last save of a stored file failed ("Read-only file system", "No
// space left on device", ...); none when it succeeded or none was made.
const char *stored_save_failure();

// Reads the preferences: the completed flag, and the last player's name into
// *player_name as a new heap text the caller frees (none when the file holds
// no name; player_name may be none). 1, or -1 when the file cannot be opened
// (nothing changes; logged unless it is missing). A damaged file gives
// whatever could be read safely; missing fields count as 0. What was found
// decides what prefs_write may do (see stored_file_save).
int prefs_read(char **player_name);
// Writes the player's name (none: no name) and the completed flag. 1, or -1
// when the file cannot be written (logged) or must not be (a file that was
// there but could not be read); the old file then stays whole.
int prefs_write(const char *player_name);
// The same on an explicit file, for tests and tools.
int prefs_read_file(const char *path, char **player_name);
int prefs_write_file(const char *path, const char *player_name);

// The completed flag: off at start-up, set by the completion dialog, and
// otherwise changed only by reading a file.
void prefs_set_completed();
bool prefs_completed();
// The sound switch (M): off at start-up unless the file says so.
void prefs_set_sound_off(bool off);
bool prefs_sound_off();

// Characters a player name may have: what the name entry holds, and where
// every name read from a file is cut.
constexpr int NAME_MAX_CHARS = 16;

// What reading a stored file found; it decides what a later save may do.
enum StoredState {
  STORED_MISSING,     // no such file, or not a regular file: a save creates it
  STORED_READ,        // read whole
  STORED_DAMAGED,     // read up to damage: kept as "<file>.damaged" when first saved over
  STORED_UNREADABLE,  // there, but it could not be read: never saved over
};

// Reading a stored file without ever asking for more than it holds. Lengths
// and counts are checked against the bytes that remain, so a damaged file can
// make no allocation larger than itself.
struct StoredReader {
  ReadStream *stream;
  long long remaining;  // bytes of the file not yet read
  const char *path;     // for log lines
  bool damaged;         // something read so far did not hold together
  bool names_cut;       // a name was cut to NAME_MAX_CHARS
};

// Opens the file read-only, only when it is a regular file (a named pipe or a
// device never blocks the reader). STORED_READ when open; STORED_MISSING when
// there is no regular file; STORED_UNREADABLE, logged with the reason, when
// it is there but cannot be opened, or memory runs out.
// stored_reader_close releases it (none allowed) and returns what the reading
// found: STORED_READ, STORED_DAMAGED (bytes left over, or a read marked damage),
// or STORED_UNREADABLE after a failed read(); it logs a cut name once.
StoredState stored_reader_open(StoredReader *reader, const char *path);
StoredState stored_reader_close(StoredReader *reader);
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
// A stored player name: length field and text, then only the characters the
// name entry can type (letters, digits, space and ' * + , - . / ; = [ \ ] `),
// at most NAME_MAX_CHARS of them, so that nothing else ever reaches the
// screen. None when nothing is left. False when the field does not fit.
bool stored_read_name(StoredReader *reader, char **name);

// A stored file as last read: which file, and what reading it found.
struct StoredFile {
  char path[4096];
  StoredState state;
};
void stored_file_set(StoredFile *file, const char *path, StoredState state);

// Saves n bytes at path (see file_replace). When path is the file last read,
// what its reading found counts: a STORED_UNREADABLE file is never replaced
// (-1, nothing logged: its reading logged why), a STORED_DAMAGED one is first
// kept as "<path>.damaged", and after a successful save it counts as read.
int stored_file_save(StoredFile *file, const char *path, const void *bytes, int n);

// Removes what interrupted saves left in the data folder: the temporary files
// named "prefs.XXXXXX" and "scores.XXXXXX". Start-up calls it before reading.
void stored_remove_leftovers();

// Replaces the file at path with n bytes: writes a temporary file in the same
// folder, flushes it to disk and renames it over the old one, so a crash or a
// full disk leaves either the old file or the new one, never a mix. Where the
// folder refuses the temporary file but the file itself is a writable regular
// file, the bytes are written into it in place and flushed. Returns 1, or -1
// after logging the failed operation and "Could not open file %s for
// writing\n" (or "Could not write file %s\n").
int file_replace(const char *path, const void *bytes, int n);
