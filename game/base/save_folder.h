// Where the player's own files live: the preferences, the scores, the game
// history and the error log. Decided once at start-up, before anything reads
// or writes one of them; the data archive is always read from the program's
// own "../data".
//
// A copy of the game the player may write (an install made by setup, or the
// medium run in place) keeps them beside the program: "../data" and
// "errorlog.log", relative to the program's folder, which is the game's
// working folder. A copy the player may not write, or one under /usr (a system
// install, shared by every account on the machine, which nobody writes at run
// time, not even root), keeps them in the player's own folder
// "$XDG_DATA_HOME/kalmio" ("~/.local/share/kalmio" when XDG_DATA_HOME is unset,
// empty or relative). Main thread only.
#pragma once

enum SaveLayout {
  SAVES_BESIDE_PROGRAM,  // "../data" and "errorlog.log" in the program's folder
  SAVES_PER_USER,        // one folder per player under their XDG data folder
};

// What the decision depends on, read from the process by save_folder_init.
struct SaveFacts {
  const char *program_folder;  // the absolute folder that holds the program
  bool data_folder_writable;   // this user may create files in the program's ../data
  const char *xdg_data_home;   // $XDG_DATA_HOME, or none
  const char *home;            // the player's home folder, or none when unknown
};

// A decision: the folder of the preferences, scores and history, and the
// error log's path. Both are heap texts the owner frees with save_place_free.
struct SavePlace {
  SaveLayout layout;
  char *folder;
  char *error_log;
};

// Decides where the files live. A player with no known home folder keeps the
// files beside the program, where saving then fails and says so. 1, or -1 when
// memory runs out (the place is then empty).
int save_place_decide(const SaveFacts *facts, SavePlace *place);
void save_place_free(SavePlace *place);

// Reads this process's facts (its program from /proc/self/exe, the
// environment, the password file) and decides once; until then, and when it
// fails, the files stay beside the program. 1, or -1 when memory runs out.
int save_folder_init();
// The folder of the preferences, scores and history ("../data" beside the
// program), and the error log's path. Valid until the next save_folder_init.
const char *save_folder();
const char *save_folder_error_log();
SaveLayout save_folder_layout();
// Creates the player's own folder and any missing parent with mode 0700, as
// the XDG base directory rules ask; beside the program there is nothing to
// create. 1, or -1 with errno set.
int save_folder_make();
