// Desktop shortcuts and menu entries as freedesktop desktop entries.
#pragma once
#include <string>

struct DesktopEntry {
  std::string name;     // "Kalmio", "Uninstall Kalmio"
  std::string comment;
  std::string program;  // absolute path of the program to run
  std::string folder;   // its working folder
  std::string icon;     // absolute path of a PNG
};

// The text of a desktop entry that runs the program by its absolute path,
// quoted and escaped as desktop entries require (spaces, quotes, dollars,
// backslashes and percent signs in folder names all survive).
std::string desktop_entry_text(const DesktopEntry &entry);

// The program path as one quoted argument of an Exec line.
std::string desktop_exec_argument(const std::string &program);

// Writes the entry (see file_write_replacing). `executable` marks a desktop
// shortcut as one the user's desktop may launch. True on success.
bool desktop_entry_write(const std::string &path, const std::string &text, bool executable);
