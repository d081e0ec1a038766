#include "installer/shortcuts.h"

#include <cstdint>
#include <cstdio>

#include "installer/paths.h"

namespace {

// Escapes a value as a desktop entry string: backslash is the one character
// that needs it (control characters never reach here).
std::string string_value(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

struct EntryFields {
  std::string name, comment, exec, folder, icon, categories;
  std::string extra;  // further lines of the main group, and action groups after it
};

std::string entry_text(const EntryFields &f) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.4\n"
         "Name=" + f.name + "\n"
         "Comment=" + f.comment + "\n"
         "Exec=" + string_value(f.exec) + "\n"
         "Path=" + string_value(f.folder) + "\n"
         "Icon=" + string_value(f.icon) + "\n"
         "Terminal=false\n"
         "Categories=" + f.categories + "\n" + f.extra;
}

}  // namespace

std::string install_id(const std::string &install_folder) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : install_folder) hash = (hash ^ c) * 16777619u;
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", unsigned(hash));
  return hex;
}

std::string game_entry_name(const std::string &id) { return "kalmio-" + id + ".desktop"; }

std::string uninstall_entry_name(const std::string &id) { return "kalmio-" + id + "-uninstall.desktop"; }

std::string desktop_exec_command(const std::string &program) {
  std::string quoted = "\"";
  bool percent = false;
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%', percent = true;
    quoted += c;
  }
  quoted += "\"";
  // "%%" is the escaped percent sign, but GLib looks for the program before
  // undoing it and then refuses the entry; through env, the program it
  // checks is env and the path reaches env with "%%" undone.
  return percent ? "env " + quoted : quoted;
}

std::string game_entry_text(const std::string &folder) {
  const std::string program = desktop_exec_command(folder + "/bin/kalmio");
  return entry_text({"Kalmio", "Arithmetic puzzles for children", program, folder + "/bin",
                     folder + "/res/kalmio-256.png", "Education;Math;Game;KidsGame;LogicGame;",
                     "StartupWMClass=kalmio\n"
                     "Actions=report;\n"
                     "\n"
                     "[Desktop Action report]\n"
                     "Name=Progress report\n"
                     "Exec=" + string_value(program + " --open-report") + "\n"});
}

std::string uninstall_entry_text(const std::string &folder) {
  return entry_text({"Uninstall Kalmio", "Remove Kalmio from this computer", desktop_exec_command(folder + "/uninstall"),
                     folder, folder + "/res/kalmio-256.png", "Settings;PackageManager;", ""});
}

bool desktop_entry_write(const std::string &path, const std::string &text, bool executable) {
  return file_write_replacing(path, text, executable ? 0755 : 0644);
}
