#include "installer/shortcuts.h"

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

}  // namespace

std::string desktop_exec_argument(const std::string &program) {
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

std::string desktop_entry_text(const DesktopEntry &entry) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.4\n"
         "Name=" + string_value(entry.name) + "\n"
         "Comment=" + string_value(entry.comment) + "\n"
         "Exec=" + string_value(desktop_exec_argument(entry.program)) + "\n"
         "Path=" + string_value(entry.folder) + "\n"
         "Icon=" + string_value(entry.icon) + "\n"
         "Terminal=false\n"
         "Categories=Education;Math;Game;KidsGame;LogicGame;\n";
}

bool desktop_entry_write(const std::string &path, const std::string &text, bool executable) {
  return file_write_replacing(path, text, executable ? 0755 : 0644);
}
