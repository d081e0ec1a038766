#include "installer/install.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "installer/copy.h"
#include "installer/removal.h"
#include "installer/shortcuts.h"
#include "installer/uninstall_list.h"

namespace {

bool contains(const std::vector<std::string> &paths, const std::string &path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Writes one desktop entry and records it; "" or what failed.
std::string write_entry(const std::string &path, const std::string &text, bool executable, Manifest &manifest) {
  const bool existed = path_exists(path);
  if (!desktop_entry_write(path, text, executable)) return "Can't write " + path + ": " + strerror(errno);
  manifest.add(path, !existed);
  return "";
}

// The shortcut and menu entries the choice asks for. Returns "" or what
// failed; `note` says what was skipped.
std::string make_entries(const InstallChoice &choice, const std::string &folder, const UserPlaces &places,
                         const std::string &id, Manifest &manifest, std::string &note) {
  if (choice.desktop) {
    if (!path_is_directory(places.desktop)) {
      note = " No desktop shortcut was made: there is no desktop folder " + places.desktop + ".";
    } else {
      std::string failure = write_entry(places.desktop + "/" + game_entry_name(id), game_entry_text(folder), true, manifest);
      if (!failure.empty()) return failure;
    }
  }
  if (choice.menu) {
    std::vector<std::string> made;
    if (!folder_create(places.menu, &made)) return "Can't create " + places.menu + ": " + strerror(errno);
    // Only the menu folder itself is ours to list; parents it needed are
    // undone on a failure but belong to the desktop afterwards. Every install
    // with entries in it lists the folder, which is shared: whichever of them
    // is uninstalled last finds it empty and removes it.
    manifest.created.insert(manifest.created.end(), made.begin(), made.end());
    manifest.written.push_back(places.menu);
    std::string failure = write_entry(places.menu + "/" + game_entry_name(id), game_entry_text(folder), false, manifest);
    if (failure.empty())
      failure = write_entry(places.menu + "/" + uninstall_entry_name(id), uninstall_entry_text(folder), false, manifest);
    if (!failure.empty()) return failure;
  }
  return "";
}

// Removes what this run made after a failure or a cancel.
void undo(const Manifest &manifest) {
  RemovalReport ignored;
  remove_paths(manifest.created, ignored);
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

bool is_earlier_install(const std::string &folder) {
  const auto is_file = [&](const char *name) {
    struct stat st;
    return lstat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  };
  // After an uninstall the folder keeps its list, the uninstall program and
  // the scores: installing there again is an update too.
  return is_file(UNINSTALL_LIST_NAME) && (is_file("bin/kalmio") || is_file("uninstall"));
}

InstallOutcome install_run(const InstallChoice &choice, const InstallSource &source, Ui &ui) {
  const std::string folder = folder_from_text(choice.folder_text, source.places.home);
  if (!space_check(folder, source.medium_bytes).ok) {
    ui.error(INVALID_FOLDER_MESSAGE);
    return InstallOutcome::stay;
  }
  std::string refusal = folder_refusal(folder, source.places.home, source.medium);
  // Every installed path must stay short enough to be named (and removed) whole.
  if (refusal.empty() && folder.size() > PATH_MAX - INSTALLED_PATH_ROOM) refusal = FOLDER_TOO_LONG_MESSAGE;
  if (!refusal.empty()) {
    ui.error(refusal);
    return InstallOutcome::stay;
  }

  // An earlier install is updated from its list; any other folder must be new or empty.
  std::vector<std::string> old_lines;
  if (path_is_directory(folder) && !folder_is_empty(folder)) {
    if (!is_earlier_install(folder)) {
      ui.error(folder + " is not empty. Kalmio needs a folder of its own: choose a new or an empty folder.");
      return InstallOutcome::stay;
    }
    std::string unreadable = uninstall_list_read(folder + "/" + UNINSTALL_LIST_NAME, old_lines);
    if (!unreadable.empty()) {
      ui.error("Kalmio can't update the install in " + folder + ": " + unreadable);
      return InstallOutcome::stay;
    }
    if (!ui.ask(folder + " holds an earlier Kalmio install. Update it? The players' scores are kept."))
      return InstallOutcome::stay;
  } else if (!path_is_directory(folder) && !ui.ask("That directory does not exist. Create it?")) {
    return InstallOutcome::stay;
  }
  Manifest manifest;
  if (!folder_create(folder, &manifest.created)) {
    undo(manifest);
    ui.error("Failed to create the specified directory.");
    return InstallOutcome::stay;
  }

  ui.progress_begin("Copying files...");
  std::string failure = medium_copy(source.medium, folder, [&ui](uint64_t done, uint64_t total) {
    return ui.progress(total ? double(done) / double(total) : 1.0);
  }, manifest);
  ui.progress_end();
  if (failure == COPY_CANCELLED) {
    undo(manifest);
    return InstallOutcome::cancelled;
  }

  const RemovalPlaces places{real_path_of(folder), real_path_of(source.places.home),
                             real_path_of(source.places.desktop), real_path_of(source.places.menu)};
  std::string note;
  if (failure.empty()) {
    // A reinstall starts without a stored player name but keeps the scores.
    unlink((folder + "/data/prefs").c_str());
    failure = make_entries(choice, folder, source.places, install_id(places.install_folder), manifest, note);
  }

  // The new list: what the old one names that is still there and still
  // wanted, then what this run wrote. Entries of this install that the
  // choice no longer asks for go once the new list is safely written.
  std::vector<std::string> list, unwanted;
  for (const std::string &line : old_lines) {
    std::string target = removal_target(line, places);
    if (target.empty() || !path_exists(target) || contains(list, target) || contains(manifest.written, target))
      continue;
    const bool wanted = path_within(target, places.install_folder) ||
                        (choice.menu && path_within(target, places.menu)) ||
                        (choice.desktop && !path_within(target, places.menu));
    (wanted ? list : unwanted).push_back(target);
  }
  list.insert(list.end(), manifest.written.begin(), manifest.written.end());
  if (failure.empty() && !uninstall_list_write(folder, uninstall_list_text(list)))
    failure = "Can't write the uninstall list " + folder + "/" + UNINSTALL_LIST_NAME + ": " + strerror(errno);
  if (!failure.empty()) {
    undo(manifest);
    ui.error(failure + "\nWhat this run had made was removed again.");
    return InstallOutcome::stay;
  }
  RemovalReport leftover;
  remove_paths(unwanted, leftover);

  ui.inform(install_final_message(folder, choice.desktop && note.empty(), choice.menu) + note);
  return InstallOutcome::installed;
}
