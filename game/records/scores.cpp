// Score tables and the scores file. The file has no signature or checksum, so
// the reader checks every length and count against the bytes that remain and
// keeps only what it could read whole.
#include "game/records/scores.h"

#include <cstdlib>
#include <cstring>

#include "game/base/buffer.h"
#include "game/base/error_log.h"
#include "game/base/list.h"
#include "game/base/text.h"
#include "game/records/prefs.h"

namespace {

// Indexed by puzzle number, the same number that picks the puzzle's bit in a player's masks. A
// place with time 0 counts as empty. The logs and the players list exist only between scores_init
// and scores_free, and are none if memory ran out when they were made.
ScoreTable tables[SCORE_TABLE_COUNT];
ScoreTimeLimit time_limit = nullptr;  // from scores_init
PtrList *players = nullptr;

const char *const DEFAULT_NAMES[SCORE_PLACES] = {"The Master", "Master 2", "Master 3"};

// The smallest stored entry and player: a length, an integer and a length.
constexpr int MIN_ENTRY_BYTES = 12;
// For a player the three 4-byte fields are the name's length and the two masks.
constexpr int MIN_PLAYER_BYTES = 12;
// A stored date, "2004-10-15 18:17", is cut to this.
constexpr int DATE_MAX_CHARS = 16;

// Set by scores_load_file and consulted by stored_file_save: a damaged file is set aside before
// the first save over it, and an unreadable one is never replaced.
StoredFile scores_file = {};  // the scores file as last read

void entry_free(void *element) {
  ScoreEntry *entry = static_cast<ScoreEntry *>(element);
  if (!entry) return;
  std::free(entry->date);
  std::free(entry->name);
  std::free(entry);
}

void player_free(void *element) {
  PlayerRecord *player = static_cast<PlayerRecord *>(element);
  if (!player) return;
  std::free(player->name);
  std::free(player);
}

PtrList *owning_list(ListFreeFunc free_func) {
  PtrList *list = list_create();
  if (list) list_set_free_func(list, free_func);
  return list;
}

void table_clear(ScoreTable *table) {
  list_clear(table->log);
  for (int k = 0; k < SCORE_PLACES; ++k) {
    std::free(table->place_name[k]);
    table->place_name[k] = nullptr;
    table->place_time[k] = 0;
  }
}

// Needs the log that scores_init makes. Without a limit function the times are 0, so scores_record
// treats the named places as empty.
void table_set_defaults(int puzzle) {
  ScoreTable *table = &tables[puzzle];
  table_clear(table);
  for (int k = 0; k < SCORE_PLACES; ++k) {
    table->place_time[k] = time_limit ? time_limit(puzzle, k) : 0;
    text_copy(&table->place_name[k], DEFAULT_NAMES[k]);  // none if memory runs out: an unnamed place
  }
}

// The next character of a name's normal form (spaces skipped, a to z upper-cased), 0 at the end.
int normal_next(const char **p) {
  while (**p == ' ') ++*p;
  // The end is reported without stepping past it, so trailing spaces are harmless and a further
  // call would give 0 again.
  if (!**p) return 0;
  return char_upper(static_cast<unsigned char>(*(*p)++));
}

// None counts as "", and so does a name of spaces only. "Ann A" and "anna" match; "Ann" and "Anna"
// do not, because the 0 that ends the shorter one differs from the other's 'A'.
bool names_match(const char *a, const char *b) {
  if (!a) a = "";
  if (!b) b = "";
  for (;;) {
    int x = normal_next(&a), y = normal_next(&b);
    if (x != y) return false;
    if (!x) return true;
  }
}

// --- writing ---

bool put_u32(ByteBuffer *buffer, uint32_t value) {
  // Highest byte first, as stored_read_u32 expects: 300 is written as 0, 0, 1, 44.
  unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  return buffer_add(buffer, bytes, 4) >= 0;
}

// None is written like "", as length 0 with no bytes. Each byte is shifted by NAME_SCRAMBLE modulo
// 256, which stored_read_text undoes by subtracting it.
bool put_text(ByteBuffer *buffer, const char *text) {
  size_t length = text ? std::strlen(text) : 0;
  if (!put_u32(buffer, uint32_t(length))) return false;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) + NAME_SCRAMBLE);
    if (buffer_add(buffer, &c, 1) < 0) return false;
  }
  return true;
}

// --- reading ---

// A stored date: printable characters only, at most DATE_MAX_CHARS of them,
// so the score screen can draw it.
bool get_date(StoredReader *reader, char **date) {
  int32_t length;
  if (!stored_read_count(reader, &length) || !stored_read_text(reader, length, date)) return false;
  if (*date) {
    // Filters within the same buffer: out never gets ahead of in, so no unread character is
    // overwritten. The limit counts characters kept, not characters read.
    char *out = *date;
    for (const char *in = *date; *in && out - *date < DATE_MAX_CHARS; ++in)
      if (*in >= 32 && *in <= 126) *out++ = *in;
    *out = 0;
  }
  return true;
}

// A stored time in seconds; one outside what a clock can show is damage.
bool get_seconds(StoredReader *reader, int32_t *seconds) {
  uint32_t value = 0;
  // Compared while still unsigned, so a value with its top bit set is refused instead of turning
  // into a negative time.
  bool ok = stored_read_u32(reader, &value) && value <= uint32_t(SCORE_SECONDS_MAX);
  if (!ok) reader->damaged = true;
  *seconds = ok ? int32_t(value) : 0;
  return ok;
}

// Makes an absent text an empty one, for fields that are never none.
bool ensure_text(char **text) { return *text || text_copy(text, "") >= 0; }

// Reads the fields in the order scores_encode writes them: date, seconds, name. The entry starts
// zeroed, so entry_free can release one that was only partly filled. The log owns it once
// list_append has succeeded.
bool read_entry(StoredReader *reader, PtrList *log) {
  ScoreEntry *entry = static_cast<ScoreEntry *>(std::calloc(1, sizeof(ScoreEntry)));
  if (!entry) {
    error_log_out_of_memory();
    return false;
  }
  bool ok = get_date(reader, &entry->date) && get_seconds(reader, &entry->seconds) &&
            stored_read_name(reader, &entry->name) && ensure_text(&entry->date) && ensure_text(&entry->name);
  if (!ok || list_append(log, entry) < 0) {
    entry_free(entry);
    return false;
  }
  return true;
}

// One table block into the table; false at the first field that is missing or cannot fit.
bool read_table(StoredReader *reader, ScoreTable *table) {
  // A false return leaves the table partly filled; scores_load_file then resets it with
  // table_set_defaults.
  table_clear(table);
  for (int k = 0; k < SCORE_PLACES; ++k) {
    if (!get_seconds(reader, &table->place_time[k]) || !stored_read_name(reader, &table->place_name[k])) return false;
  }
  int32_t count;
  // Dividing the remaining bytes avoids overflow in multiplying the count. With 100 bytes left, at
  // most 8 entries can follow, so a count of 9 is refused before any entry is read.
  if (!stored_read_count(reader, &count) || count > reader->remaining / MIN_ENTRY_BYTES) return false;
  for (int32_t i = 0; i < count; ++i)
    if (!read_entry(reader, table->log)) return false;
  return true;
}

bool read_player(StoredReader *reader) {
  PlayerRecord *player = static_cast<PlayerRecord *>(std::calloc(1, sizeof(PlayerRecord)));
  if (!player) {
    error_log_out_of_memory();
    return false;
  }
  bool ok = stored_read_name(reader, &player->name) && stored_read_u32(reader, &player->master_mask) &&
            stored_read_u32(reader, &player->seen_mask) && ensure_text(&player->name);
  if (!ok || list_append(players, player) < 0) {
    player_free(player);
    return false;
  }
  return true;
}

int data_scores_path(char **path) {
  char *folder = nullptr;
  int result = data_folder(&folder) < 0 ? -1 : text_format(path, "%s/scores", folder);
  std::free(folder);
  return result;
}

}  // namespace

// Call this before anything else here. It overwrites the lists without freeing them, so a second
// call needs scores_free first. The places stay empty until scores_set_defaults or a load fills
// them.
void scores_init(ScoreTimeLimit limits) {
  time_limit = limits;
  for (ScoreTable &table : tables) {
    table = ScoreTable{};
    table.log = owning_list(entry_free);
  }
  players = owning_list(player_free);
}

void scores_free() {
  for (ScoreTable &table : tables) {
    // Must precede list_free, since table_clear still uses the log.
    table_clear(&table);
    list_free(table.log);
    table.log = nullptr;
  }
  list_free(players);
  players = nullptr;
}

void scores_set_defaults() {
  for (int p = 0; p < SCORE_TABLE_COUNT; ++p) table_set_defaults(p);
}

ScoreTable *scores_table(int puzzle) {
  return puzzle >= 0 && puzzle < SCORE_TABLE_COUNT ? &tables[puzzle] : nullptr;
}

const PtrList *scores_players() { return players; }

// Returns the first record whose name matches apart from case and spaces; a new record keeps the
// spelling it was created with. The record belongs to the players list, so do not hold the pointer
// across a load, which clears that list.
PlayerRecord *scores_find_player(const char *name, bool create) {
  if (players) {
    for (int i = 0; i < players->count; ++i) {
      PlayerRecord *player = static_cast<PlayerRecord *>(players->items[i]);
      if (player && names_match(player->name, name)) return player;
    }
  }
  if (!create || !players) return nullptr;
  PlayerRecord *player = static_cast<PlayerRecord *>(std::calloc(1, sizeof(PlayerRecord)));
  if (!player || text_copy(&player->name, name ? name : "") < 0 || list_append(players, player) < 0) {
    if (!player) error_log_out_of_memory();
    player_free(player);
    return nullptr;
  }
  return player;
}

uint32_t scores_master_mask(const char *name) {
  PlayerRecord *player = scores_find_player(name, false);
  return player ? player->master_mask : 0;
}

void scores_record(int puzzle, const char *name, int seconds) {
  ScoreTable *table = scores_table(puzzle);
  if (!table || !table->log) return;
  if (!name) name = "";

  // Everything that can run out of memory comes first, so that a completion
  // that cannot be entered leaves the log and places as they were.
  ScoreEntry *entry = static_cast<ScoreEntry *>(std::calloc(1, sizeof(ScoreEntry)));
  char *place_name = nullptr;
  // place_name is copied last, so when any step here fails there is no copy of it to free. Two
  // copies are needed because the log entry and the place each own theirs.
  if (!entry || date_stamp_format(&entry->date) < 0 || text_copy(&entry->name, name) < 0 ||
      text_copy(&place_name, name) < 0) {
    if (!entry) error_log_out_of_memory();
    entry_free(entry);
    return;
  }
  entry->seconds = seconds;
  // If the prepend fails after this created a player, the new record stays in the list with both
  // masks 0.
  PlayerRecord *player = scores_find_player(name, true);
  if (!player || list_prepend(table->log, entry) < 0) {
    entry_free(entry);
    std::free(place_name);
    return;
  }

  // Limit 3 is the one that earns the master bit, and a time equal to it still counts. Puzzle 2
  // sets bit value 4. scores_table has already checked the puzzle's range.
  if (time_limit && seconds <= time_limit(puzzle, 3)) player->master_mask |= 1u << puzzle;
  player->seen_mask |= 1u << puzzle;

  // A log that came from a file may hold more than the limit: one out per one in.
  if (table->log->count > SCORE_LOG_LIMIT) {
    // New entries are prepended, so the last slot is the oldest. It leaves the list before it is
    // freed, so the list never holds a dead pointer.
    void *oldest = table->log->items[table->log->count - 1];
    list_remove(table->log, oldest);
    list_compact_ordered(table->log);
    entry_free(oldest);
  }

  // Finds the first place that is empty or slower. A tie stays behind the earlier holder: with 60,
  // 90 and 120 held, a time of 90 gets k = 2, while 70 gets k = 1 and pushes 120 out.
  int k = 0;
  while (k < SCORE_PLACES && table->place_time[k] > 0 && table->place_time[k] <= seconds) ++k;
  if (k == SCORE_PLACES) {
    std::free(place_name);
    return;
  }
  // Only the last name is dropped; the others move down as pointers, from the end up so that none
  // is overwritten before it is copied. Place k's old name has then been moved or freed, and the
  // place takes over place_name.
  std::free(table->place_name[SCORE_PLACES - 1]);
  for (int j = SCORE_PLACES - 1; j > k; --j) {
    table->place_time[j] = table->place_time[j - 1];
    table->place_name[j] = table->place_name[j - 1];
  }
  table->place_time[k] = seconds;
  table->place_name[k] = place_name;
}

// Neither the number of tables nor the number of places is stored, so changing SCORE_TABLE_COUNT
// or SCORE_PLACES changes the file format. On -1 the buffer may hold part of the data and must not
// be saved.
int scores_encode(ByteBuffer *buffer) {
  bool ok = true;
  for (const ScoreTable &table : tables) {
    for (int k = 0; k < SCORE_PLACES; ++k)
      ok = ok && put_u32(buffer, uint32_t(table.place_time[k])) && put_text(buffer, table.place_name[k]);
    int count = 0, slots = table.log ? table.log->count : 0;
    // Empty slots are left out of the count because the loop below skips them; a count that
    // included them would make the reader run into the next block.
    for (int i = 0; i < slots; ++i) count += table.log->items[i] != nullptr;
    ok = ok && put_u32(buffer, uint32_t(count));
    for (int i = 0; ok && i < slots; ++i) {
      const ScoreEntry *entry = static_cast<const ScoreEntry *>(table.log->items[i]);
      if (!entry) continue;
      ok = put_text(buffer, entry->date) && put_u32(buffer, uint32_t(entry->seconds)) && put_text(buffer, entry->name);
    }
  }
  int count = 0, slots = players ? players->count : 0;
  for (int i = 0; i < slots; ++i) count += players->items[i] != nullptr;
  ok = ok && put_u32(buffer, uint32_t(count));
  for (int i = 0; ok && i < slots; ++i) {
    const PlayerRecord *player = static_cast<const PlayerRecord *>(players->items[i]);
    if (!player) continue;
    ok = put_text(buffer, player->name) && put_u32(buffer, player->master_mask) && put_u32(buffer, player->seen_mask);
  }
  return ok ? 1 : -1;
}

int scores_save_file(const char *path) {
  ByteBuffer *buffer = buffer_create();
  if (!buffer) return -1;
  int result = -1;
  // Everything is encoded in memory first, so a failure here never touches the file.
  if (scores_encode(buffer) > 0) {
    int count = 0;
    const unsigned char *bytes = buffer_data(buffer, &count);
    result = stored_file_save(&scores_file, path, bytes, count);
  }
  buffer_free(buffer);
  return result;
}

int scores_load_file(const char *path) {
  StoredReader reader;
  StoredState state = stored_reader_open(&reader, path);
  stored_file_set(&scores_file, path, state);
  // Recorded above even when nothing could be opened, so a later save knows the file's state. This
  // path resets the tables only; the players list is left as it was.
  if (state != STORED_READ) {
    scores_set_defaults();
    return -1;
  }
  int p = 0;
  while (p < SCORE_TABLE_COUNT && read_table(&reader, &tables[p])) ++p;
  // Taken before the next loop, which moves p to the end. If table 2 fails, tables 0 and 1 are
  // kept, the rest get defaults and no players are read, because the position of the next block is
  // unknown.
  bool whole = p == SCORE_TABLE_COUNT;
  for (; p < SCORE_TABLE_COUNT; ++p) table_set_defaults(p);  // from the damaged one on

  list_clear(players);
  int32_t count = 0;
  if (whole && stored_read_count(&reader, &count)) {
    if (count > reader.remaining / MIN_PLAYER_BYTES) reader.damaged = true;
    for (int32_t i = 0; i < count && !reader.damaged; ++i)
      if (!read_player(&reader)) break;
  }
  // read_table can refuse a count without marking damage, so it is marked here, before
  // stored_reader_close turns the flag into the state that a save goes by.
  if (!whole) reader.damaged = true;
  stored_file_set(&scores_file, path, stored_reader_close(&reader));
  return 1;
}

int scores_load() {
  char *path = nullptr;
  int result;
  if (data_scores_path(&path) < 0) {
    // Even without a path the tables end up filled with defaults.
    scores_set_defaults();
    result = -1;
  } else {
    result = scores_load_file(path);
  }
  std::free(path);
  return result;
}

int scores_save() {
  char *path = nullptr;
  int result = data_scores_path(&path) < 0 ? -1 : scores_save_file(path);
  std::free(path);
  return result;
}
