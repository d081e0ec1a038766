// The progress report: the game history turned into one self-contained HTML
// page for parents and teachers. Per player, per puzzle: games played, best
// and latest time, master stars, a chart of the time of each game over the
// dates with the puzzle's master time drawn as a line, and where the player
// makes the most mistakes per piece. The page needs no network and no script
// (the charts are inline SVG) and prints on A4.
//
// The report knows nothing of video or the puzzle engine: the shell hands it
// the puzzles' titles and master times. `kalmio --report` makes one on the
// main thread before anything else starts.
#pragma once
#include <ctime>
#include <string>

struct HistoryGame;

// A puzzle as the report lists it: the title the history names it by and its
// master time in seconds (0: none known, no line drawn).
struct ReportPuzzle {
  const char *title;
  int master_seconds;
};

struct Report;

// An empty report listing puzzles in the order given (copied); puzzles the
// history names that are not among them come after, in the order first seen.
Report *report_create(const ReportPuzzle *puzzles, int puzzle_count);
// None is allowed.
void report_free(Report *report);

// Counts one finished game. Players are told apart as the score tables do it:
// letter case and spaces do not matter; an empty name is "Anonymous".
void report_add_game(Report *report, const HistoryGame *game);
// Adds every game of a history file (see history_read_file): the number of
// games, 0 for a missing file, -1 when it cannot be read (logged).
long report_read_history(Report *report, const char *path);

// The whole page. made_at is the time printed as the report's date.
std::string report_html(const Report *report, time_t made_at);

// The text with &, <, >, " and ' written as HTML character references.
std::string report_escape(const std::string &text);
