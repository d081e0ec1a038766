// The game history: one line per finished game in "history.csv" in the data
// folder, beside "scores", for parents and teachers (a spreadsheet opens it,
// and `kalmio --report` turns it into a page with charts).
//
// The file is RFC 4180 CSV in UTF-8 with a header line. Each game is appended
// with a single write() on a descriptor opened with O_APPEND, so a crash never
// leaves half a line and two running games never mix their lines. A text field
// that a spreadsheet would run as a formula (one starting with '=', '+', '-',
// '@', a tab or a carriage return) is written with a leading '\''; the reader
// takes that mark off again. When the file reaches HISTORY_ROTATE_LINES games,
// the oldest half moves to "history.1.csv", replacing the earlier one.
//
// The completion of a puzzle appends (main thread); the report reads.
#pragma once
#include <string>

// The columns, in order, as the header line names them.
constexpr const char HISTORY_HEADER[] =
    "finished_at,player,puzzle,seconds,master,placed,wrong_drops,keypad_errors";
constexpr const char HISTORY_FILE[] = "history.csv";
constexpr const char HISTORY_EARLIER_FILE[] = "history.1.csv";
constexpr long HISTORY_ROTATE_LINES = 100000;

struct HistoryGame {
  const char *finished_at;  // ISO 8601 local time with its offset, "2026-03-01T17:05:09+01:00"
  const char *player;       // the name as entered; "" for an anonymous game
  const char *puzzle;       // the puzzle's title as the title screen shows it
  int seconds;              // the time taken, whole seconds
  bool master;              // finished within the puzzle's master time
  int placed;               // pieces placed
  int wrong_drops;          // pieces dropped on a cell not their own
  int keypad_errors;        // wrong answers typed on the keypad
};

// The current local time as finished_at wants it (25 characters).
std::string history_now();

// Appends the game as one line to "<data folder>/history.csv", dated now (the
// game's finished_at is not used). A file that cannot be written is logged the
// first time only; every later game is tried again, and the game goes on.
void history_append(const HistoryGame *game);
// Appends the game with its own finished_at to the file at path, creating it
// with the header line; then, when the file holds rotate_lines games or more,
// moves the oldest half to earlier_path. 1, or -1 when the line could not be
// written (errno tells why; nothing is logged). A failed rotation is logged
// and leaves both files whole.
int history_append_file(const char *path, const char *earlier_path, const HistoryGame *game, long rotate_lines);

// The game's line with its line end, quoted and guarded as the file holds it.
std::string history_format_line(const HistoryGame *game);

// Called once per game read; the texts live until the call returns.
using HistoryVisit = void (*)(const HistoryGame *game, void *context);
// Reads the file at path oldest line first and visits every game. A line that
// does not hold a game is skipped; the file's skipped lines are logged in one
// line. The number of games visited, or -1 when the file cannot be read
// (a missing file is 0 games and is not logged).
long history_read_file(const char *path, HistoryVisit visit, void *context);
// The same on the file's bytes; name is used in the log line.
long history_read_text(const std::string &text, const char *name, HistoryVisit visit, void *context);
