// Hand-written texts: every file under data/txt becomes member txt/<file name>.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/datagen/producers.h"

void texts_generate(MemberSet &members, const DatagenOptions &options) {
  namespace fs = std::filesystem;
  fs::path folder = fs::path(options.data_dir) / "txt";
  if (!fs::is_directory(folder)) throw std::runtime_error("no text folder " + folder.string());

  std::vector<fs::path> files;
  for (const auto &entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  std::sort(files.begin(), files.end());  // directory order is not stable; the archive must be

  for (const fs::path &file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    members.add_text("txt/" + file.filename().string(), text.str());
  }
}
