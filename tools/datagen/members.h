// The generator's view of the archive: named members in the order they are made.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Member {
  std::string name;  // archive member name, e.g. "xpm/title/001.xpm", "txt/study0.txt"
  std::vector<uint8_t> data;
};

struct MemberSet {
  std::vector<Member> members;

  void add(std::string name, std::vector<uint8_t> data) {
    members.push_back({std::move(name), std::move(data)});
  }
  void add_text(std::string name, const std::string &text) {
    add(std::move(name), std::vector<uint8_t>(text.begin(), text.end()));
  }
};

// Where the generator reads hand-written sources and may write previews.
struct DatagenOptions {
  std::string data_dir;    // the repository's data/ folder
  std::string sheets_dir;  // when not empty: write PNG contact sheets and WAVs here
};
