// The spine of the game program: start-up in one fixed order, the fixed 20 ms
// main loop on the main thread, and the shutdown handler that releases every
// subsystem in the reverse order at process exit. The real program and the
// test programs call game_main with their own screen table.
#pragma once

struct Screen;

// Exit statuses of game_main.
constexpr int EXIT_QUIT = 0;           // after the quit bit ended the loop
constexpr int EXIT_SDL_FAILED = 1;     // SDL or the render thread could not start
constexpr int EXIT_STARTUP_FAILED = -1;  // a start-up step failed (seen as 255)

// Makes the folder of the running executable the working folder, decides
// where the player's files live (save_folder.h), starts every subsystem (SCREEN_COUNT rows of table, kept by address), runs ticks
// until the session's quit bit is set, saves, waits for the render thread and
// exits the process: never returns. Main thread.
[[noreturn]] void game_main(const Screen *table);

// What the window's close request does: ask() runs first and returns true
// when it asked the player instead (a game in progress); otherwise, and
// without ask, the game quits with its saves like on SIGINT. Before game_main.
void game_set_close_question(bool (*ask)());

// Makes the folder holding the running executable the working folder, so the
// data paths ("../data/...") hold whichever folder the program is started
// from. 1, or -1 when the executable's path cannot be read.
int game_enter_own_folder();
