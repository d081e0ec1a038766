// setup: installs Kalmio from the medium that holds this program.
#include <gtk/gtk.h>

#include <cstring>
#include <iostream>
#include <string>

#include "installer/copy.h"
#include "installer/gtk/dialogs.h"
#include "installer/install.h"
#include "installer/terminal.h"

namespace {

const char USAGE[] =
    "Usage: setup [--prefix DIR] [--no-desktop] [--no-menu] [--yes]\n"
    "Installs Kalmio from the folder that holds this program.\n"
    "With a display, the \"Kalmio - Setup\" dialog asks where to install; without one,\n"
    "the same questions come on the terminal. The options fill in the answers:\n"
    "  --prefix DIR    install into DIR (default ~/Games/Kalmio)\n"
    "  --no-desktop    no desktop shortcut\n"
    "  --no-menu       no menu entries\n"
    "  --yes           install without questions (DIR is created when missing)\n"
    "  --help          this text\n";

}  // namespace

int main(int argc, char **argv) {
  // The size stays 0 until the options are parsed, so --help or a wrong option ends without
  // measuring the medium. `source` comes first because the default folder is derived from its
  // home.
  InstallSource source{self_folder(), 0, user_places_find()};
  InstallChoice choice{default_install_folder(source.places.home)};
  bool yes = false;
  for (int i = 1; i < argc; ++i) {
    // A --prefix with nothing after it fails this test, matches no other option and ends in the
    // usage text with exit code 2.
    if (!strcmp(argv[i], "--prefix") && i + 1 < argc) choice.folder_text = argv[++i];
    else if (!strcmp(argv[i], "--no-desktop")) choice.desktop = false;
    else if (!strcmp(argv[i], "--no-menu")) choice.menu = false;
    else if (!strcmp(argv[i], "--yes")) yes = true;
    else if (!strcmp(argv[i], "--help")) {
      std::cout << USAGE;
      return 0;
    } else {
      std::cerr << USAGE;
      return 2;
    }
  }
  source.medium_bytes = medium_size(source.medium);

  // Decided before GTK is touched, so --yes needs no display.
  if (yes) {
    TerminalUi ui(true);
    return install_run(choice, source, ui) == InstallOutcome::installed ? 0 : 1;
  }
  // Unlike gtk_init, gtk_init_check returns false when no display can be opened instead of ending
  // the program, which makes the terminal fallback possible.
  if (gtk_init_check(&argc, &argv)) return gtk_setup_run(choice, source);
  return terminal_setup(choice, source);
}
