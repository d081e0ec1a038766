#include "installer/uninstall_list.h"

#include <fstream>

#include "installer/paths.h"

std::string uninstall_list_text(const std::string &folder, const std::string &desktop_shortcut,
                                const std::string &menu_folder) {
  std::string text = folder + "/res\n" + folder + "/data/data.dar\n" + folder + "/bin\n";
  if (!desktop_shortcut.empty()) text += desktop_shortcut + "\n";
  if (!menu_folder.empty()) text += menu_folder + "\n";
  return text;
}

bool uninstall_list_write(const std::string &folder, const std::string &text) {
  return file_write_replacing(folder + "/" + UNINSTALL_LIST_NAME, text, 0644);
}

bool uninstall_list_read(const std::string &path, std::vector<std::string> &lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  lines.clear();
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}
