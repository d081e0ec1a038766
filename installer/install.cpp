#include "installer/install.h"

#include <unistd.h>

#include "installer/copy.h"
#include "installer/shortcuts.h"
#include "installer/uninstall_list.h"

namespace {

DesktopEntry game_entry(const std::string &folder) {
  return {"Kalmio", "Arithmetic puzzles for children", folder + "/bin/kalmio", folder + "/bin",
          folder + "/res/kalmio-256.png"};
}

DesktopEntry uninstall_entry(const std::string &folder) {
  return {"Uninstall Kalmio", "Remove Kalmio from this computer", folder + "/uninstall", folder,
          folder + "/res/kalmio-256.png"};
}

// The desktop shortcut's path when it was made, else "".
std::string make_desktop_shortcut(const std::string &folder, const std::string &desktop) {
  std::string path = desktop + "/Kalmio.desktop";
  if (!folder_create(desktop) || !desktop_entry_write(path, desktop_entry_text(game_entry(folder)), true)) return "";
  return path;
}

// The menu folder when its game entry was made, else "". The uninstall entry
// is made whether or not the game entry was.
std::string make_menu_entries(const std::string &folder, const std::string &menu) {
  if (!folder_create(menu)) return "";
  bool game = desktop_entry_write(menu + "/Kalmio.desktop", desktop_entry_text(game_entry(folder)), false);
  desktop_entry_write(menu + "/Uninstall.desktop", desktop_entry_text(uninstall_entry(folder)), false);
  return game ? menu : "";
}

}  // namespace

SpaceCheck install_space_check(const std::string &folder_text, const InstallSource &source) {
  return space_check(folder_from_text(folder_text, source.places.home), source.medium_bytes);
}

std::string install_final_message(const std::string &folder, bool desktop, bool menu) {
  if (desktop) return "Installation complete. Click the shortcut on the desktop to play.";
  if (menu) return "Installation complete. Use the new menu entry to play.";
  return "Installation complete. Run " + folder + "/bin/kalmio to play.";
}

bool install_run(const InstallChoice &choice, const InstallSource &source, Ui &ui) {
  const std::string folder = folder_from_text(choice.folder_text, source.places.home);
  if (!space_check(folder, source.medium_bytes).ok) {
    ui.error(INVALID_FOLDER_MESSAGE);
    return false;
  }
  std::string refusal = folder_refusal(folder, source.places.home, source.medium);
  if (!refusal.empty()) {
    ui.error(refusal);
    return false;
  }
  if (!path_is_directory(folder) && !ui.ask("That directory does not exist. Create it?")) return false;
  if (!folder_create(folder)) {
    ui.error("Failed to create the specified directory.");
    return false;
  }

  ui.progress_begin("Copying files...");
  std::string failure = medium_copy(source.medium, folder, [&ui](uint64_t done, uint64_t total) {
    ui.progress(total ? double(done) / double(total) : 1.0);
  });
  ui.progress_end();
  if (!failure.empty()) {
    ui.error(failure);
    return false;
  }

  // A reinstall starts without a stored player name but keeps the scores.
  unlink((folder + "/data/prefs").c_str());

  std::string desktop_shortcut = choice.desktop ? make_desktop_shortcut(folder, source.places.desktop) : "";
  std::string menu_folder = choice.menu ? make_menu_entries(folder, source.places.menu) : "";
  uninstall_list_write(folder, uninstall_list_text(folder, desktop_shortcut, menu_folder));

  ui.inform(install_final_message(folder, choice.desktop, choice.menu));
  return true;
}
