// Hand-written texts: every file under data/txt becomes member txt/<file name>.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/datagen/producers.h"

namespace {

// The game's font is indexed by byte: the texts are written in UTF-8 and
// stored in Latin-1, which holds every sign they use (such as the division
// sign). A character outside Latin-1 stops the build.
std::string to_latin1(const std::string &utf8, const std::string &file) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += char(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() && (utf8[i + 1] & 0xC0) == 0x80) {
      out += char(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
    } else {
      throw std::runtime_error(file + ": a character the font cannot show, at byte " + std::to_string(i));
    }
  }
  return out;
}

}  // namespace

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
    members.add_text("txt/" + file.filename().string(), to_latin1(text.str(), file.string()));
  }
}
