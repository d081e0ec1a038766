// "uninstall.txt" in the install folder: what setup made that uninstall may
// remove, one absolute path a line, each ending in a line feed. In order: the
// res folder, the data archive, the bin folder, then the desktop shortcut and
// the menu folder when setup made them. The data folder (with the player's
// preferences and scores), the uninstall program and the list stay.
#pragma once
#include <string>
#include <vector>

constexpr const char *UNINSTALL_LIST_NAME = "uninstall.txt";

// desktop_shortcut and menu_folder are "" when setup did not make them.
std::string uninstall_list_text(const std::string &folder, const std::string &desktop_shortcut,
                                const std::string &menu_folder);

// Writes the text to <folder>/uninstall.txt through a temporary file and a
// rename, replacing an older list. True on success.
bool uninstall_list_write(const std::string &folder, const std::string &text);

// The lines of a list file, each read whole whatever its length, without
// its line end. False when the file cannot be opened.
bool uninstall_list_read(const std::string &path, std::vector<std::string> &lines);
