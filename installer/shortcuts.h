// Desktop shortcuts and menu entries as freedesktop desktop entries. Their
// file names carry a short id of the install folder, so two installs of the
// game never share an entry or remove each other's.
#pragma once
#include <string>

// Eight hex digits (FNV-1a, 32 bits) of the install folder's real path: the
// same folder always gives the same id.
std::string install_id(const std::string &install_folder);

// "kalmio-<id>.desktop": the game's desktop shortcut and its menu entry.
std::string game_entry_name(const std::string &id);
// "kalmio-<id>-uninstall.desktop": the menu entry of the uninstall program.
std::string uninstall_entry_name(const std::string &id);

// The entry that starts the installed game, with a "Progress report" action.
std::string game_entry_text(const std::string &install_folder);
// The entry that runs the installed uninstall program. It is filed as a
// settings tool, never among the games.
std::string uninstall_entry_text(const std::string &install_folder);

// A program and its arguments as the start of an Exec value: the program
// path quoted and escaped as desktop entries require (spaces, quotes,
// dollars, backslashes and percent signs in folder names all survive).
std::string desktop_exec_command(const std::string &program);

// Writes the entry (see file_write_replacing). `executable` marks a desktop
// shortcut as one the user's desktop may launch. True on success.
bool desktop_entry_write(const std::string &path, const std::string &text, bool executable);
