// Score tables, the score log and per-player records, kept in memory for the
// whole run and stored in the file "scores" beside the preferences.
//
// Start-up calls scores_init, then scores_load; the completion dialog enters
// each finished puzzle with scores_record; the title, study, play and score
// screens read (and the play and study screens set seen bits); shutdown calls
// scores_save after the main loop and scores_free in the shutdown handler.
// Main thread only.
#pragma once
#include <cstdint>

struct ByteBuffer;
struct PtrList;

constexpr int SCORE_TABLE_COUNT = 11;  // one per puzzle index
constexpr int SCORE_PLACES = 3;
constexpr int SCORE_LOG_LIMIT = 20;    // log entries kept after each new completion
// seen_mask bit 11: the study screen has shown its help captions to this player.
constexpr uint32_t SEEN_STUDY_HELP = 1u << 11;

// The longest time a stored place or log entry may hold: 99:59.
constexpr int32_t SCORE_SECONDS_MAX = 5999;

struct ScoreEntry {
  char *date;       // owned, "2004-10-15 18:17"; never none (empty when unknown)
  int32_t seconds;  // completion time in whole seconds
  char *name;       // owned, as typed; never none
};

struct ScoreTable {
  PtrList *log;                      // ScoreEntry, owned, newest first
  int32_t place_time[SCORE_PLACES];  // seconds of places 1 to 3; 0 or less: empty place
  char *place_name[SCORE_PLACES];    // owned, may be none
};

struct PlayerRecord {
  char *name;            // owned, as first given (spaces and letter case kept)
  uint32_t master_mask;  // bit p: puzzle p finished within its master time
  uint32_t seen_mask;    // bit p: puzzle p's help captions shown; SEEN_STUDY_HELP
};

// A puzzle's time limit 0 to 3 in seconds: 0 to 2 are the default places, 3
// the master time. Start-up passes the puzzle table's puzzle_time_limit; the
// records lie below the puzzle engine and so do not include it.
using ScoreTimeLimit = int (*)(int puzzle, int limit);

// Creates the 11 empty tables and the empty player list, and keeps the time
// limits for the default places and the master bits (none: every limit 0).
// Cannot fail: a list that cannot be made is logged and the tables work without it.
void scores_init(ScoreTimeLimit limits);
// Frees every log, place name and player record. Safe without scores_init and twice.
void scores_free();

// Reads "<data folder>/scores": 1, or -1 when it cannot be opened (the tables
// then hold the default places). A damaged file keeps every table and player
// read whole before the damage; the tables after it get the default places.
// A time outside 0 to SCORE_SECONDS_MAX is damage; names are cut to
// NAME_MAX_CHARS. What was found decides what scores_save may do.
int scores_load();
// Writes the whole file in one replace (see stored_file_save): 1, or -1 when
// it cannot be written (logged) or must not be (a file that was there but
// could not be read), with the old file left whole.
int scores_save();
int scores_load_file(const char *path);
int scores_save_file(const char *path);
// Appends the file's bytes for the current tables and players; 1 or -1 when memory runs out.
int scores_encode(ByteBuffer *buffer);

// Every table: empty log, places with the times given to scores_init, named
// "The Master", "Master 2", "Master 3". The players are not touched.
void scores_set_defaults();
// Enters one completed puzzle: a log entry dated now, the player's master and
// seen bits, and a place when the time is among the best three (a tie goes
// below the earlier holder). A puzzle outside 0 to 10 is ignored; out of
// memory drops the completion and changes nothing.
void scores_record(int puzzle, const char *name, int seconds);
// The first player whose name matches name with spaces removed and a to z
// upper-cased; with create, a new record (name as given, masks 0) when none
// matches. None when absent, or when memory runs out.
PlayerRecord *scores_find_player(const char *name, bool create);
// The player's master_mask, or 0 when no player matches (none is created).
uint32_t scores_master_mask(const char *name);
// The puzzle's table, or none outside 0 to 10.
ScoreTable *scores_table(int puzzle);
// The players in the order they were first seen (PlayerRecord elements).
const PtrList *scores_players();
