// The data archive: one read-only file holding every picture, text and sound.
// Its directory is read once into a name index; members are then opened by
// name through one shared file handle, so a consumer finishes one member
// before it opens the next. Main thread only.
#pragma once
#include "game/base/hash.h"

struct ArchiveEntry {
  char *name;  // unscrambled
  unsigned int offset;  // from the data start
  unsigned int size;
};

struct Archive {
  char *path;
  HashTable *index;  // name -> ArchiveEntry, owns the entries
  unsigned int data_start;
  int handle;  // shared read handle, 0 while not open
  ArchiveEntry *current;  // the member opened last
};

// Reads the archive's directory. On success the archive also becomes the
// program's one archive, which the member functions below read from. None on
// failure: the file cannot be opened, is shorter than 4 bytes, or its directory
// size is larger than the file. A directory damaged part-way is read up to the
// damage, and a member whose bytes lie outside the file is left out; each such
// problem is one line in the error log.
Archive *file_archive_create(const char *path);
// Releases everything; the program's archive is then gone too. None is allowed.
void file_archive_free(Archive *archive);
ArchiveEntry *file_archive_find(const Archive *archive, const char *name);

// On the program's archive: the shared handle positioned at the member's first
// byte, or -1; the member's size, or -1; the size of the member opened last, or -1.
int file_archive_open_member(const char *name);
// The path of the program's archive, for log lines; none without one.
const char *file_archive_path();
int file_archive_member_size(const char *name);
int file_archive_current_size();
// Reads member "txt/<name>" whole into a growable string: the byte count, -1 when
// it cannot be opened, -2 when fewer bytes than its size could be read.
int archive_read_text(char **text, const char *name);
