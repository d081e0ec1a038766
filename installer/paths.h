// Folders the installer and the uninstaller work with: the user's home,
// desktop and menu folders, the folder holding the running program, and the
// rules for an install folder typed by the user.
#pragma once
#include <string>
#include <vector>

// Where the current user's things go. Found once from the environment by
// user_places_find(); tests build their own.
struct UserPlaces {
  std::string home;     // $HOME
  std::string desktop;  // `xdg-user-dir DESKTOP`, else $HOME/Desktop
  std::string menu;     // $XDG_DATA_HOME/applications/kalmio (default ~/.local/share/...)
};
UserPlaces user_places_find();

// "$HOME/Games/Kalmio": the folder the dialogs start with.
std::string default_install_folder(const std::string &home);

// The folder holding the running program (from /proc/self/exe), or "".
std::string self_folder();

// The install folder a user's text names: a leading "~/" (or a lone "~")
// stands for the home folder; the result is absolute and lexically clean
// (no "." or ".." components, no repeated or trailing slashes). Returns ""
// for anything else: a relative path, a control character, an empty text.
std::string folder_from_text(const std::string &text, const std::string &home);

// The install folder made from a folder picked in the folder chooser: the
// chosen path as it is (case kept) with "/Kalmio" appended.
std::string folder_after_browse(const std::string &chosen);

// True when `path` names `folder` itself or something inside it. Both are
// compared as given (make them real paths first when links matter).
bool path_within(const std::string &path, const std::string &folder);

// The path with every existing part resolved through realpath: the real path
// of its nearest existing ancestor followed by the parts that do not exist yet.
std::string real_path_of(const std::string &path);

// Why an install folder (from folder_from_text) must not be used, or "" when
// it may: the root folder, the home folder or one of its ancestors would mix
// the game's folders with the user's (and its uninstall list would name
// them); the medium itself, or a folder inside it, would copy into itself.
std::string folder_refusal(const std::string &folder, const std::string &home, const std::string &medium);

// Creates the folder and any missing parents (mode 0755), adding each folder
// it made to `created` (parents first) when given. True when the folder
// exists afterwards.
bool folder_create(const std::string &folder, std::vector<std::string> *created = nullptr);

// True when the folder holds nothing (or cannot be read as a folder: false).
bool folder_is_empty(const std::string &folder);

// Writes a whole file through a temporary file beside it and a rename, so
// readers never see half a file and a link at `path` is replaced, never
// written through. True on success.
bool file_write_replacing(const std::string &path, const std::string &text, int mode);

bool path_is_directory(const std::string &path);
bool path_exists(const std::string &path);  // without following a last link
