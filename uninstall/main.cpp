// uninstall: removes what the uninstall list beside this program names.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstring>
#include <iostream>

#include "installer/gtk/dialogs.h"
#include "installer/paths.h"
#include "installer/terminal.h"
#include "installer/uninstall.h"

namespace {

// Settles the options, moves to the program's own folder and hands the places to remove to one of
// three front ends: unattended, GTK dialog or terminal.
const char USAGE[] =
    "Usage: uninstall [--yes]\n"
    "Removes the Kalmio installed in the folder that holds this program, as its\n"
    "uninstall.txt lists it. The data folder with the players' scores stays.\n"
    "With a display, a dialog asks first; without one, the terminal does.\n"
    "  --yes    uninstall without asking\n"
    "  --help   this text\n";

}  // namespace

int main(int argc, char **argv) {
  bool yes = false;
  // All arguments are read before any removal starts, so "--yes --help" prints the text and
  // removes nothing.
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--yes")) yes = true;
    else if (!strcmp(argv[i], "--help")) {
      std::cout << USAGE;
      return 0;
    } else {
      std::cerr << USAGE;
      return 2;
    }
  }
  // Like the game, work from the program's own folder, wherever it was started.
  const std::string folder = self_folder();
  if (folder.empty() || chdir(folder.c_str()) != 0) {
    std::cerr << "uninstall: can't find the folder that holds this program\n";
    return 1;
  }
  const RemovalPlaces places = uninstall_places(folder);

  // Decided before GTK is initialised, so --yes needs no display.
  if (yes) {
    TerminalUi ui(true);
    return uninstall_run(places, ui) ? 0 : 1;
  }
  // gtk_init_check returns FALSE when no display opens, where gtk_init would end the program, so
  // the terminal can still take over.
  if (gtk_init_check(&argc, &argv)) return gtk_uninstall_run(places);
  return terminal_uninstall(places);
}
