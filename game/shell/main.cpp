// The game program: runs the game with the real screen table.
#include "game/shell/game.h"
#include "game/shell/screen_table.h"

int main(int, char **) { game_main(screen_table); }
