// Temporary folders and a front end that records what the flows ask and say.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "installer/ui.h"

// A fresh folder under $TMPDIR (real path), removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string &path() const { return path_; }
  std::string operator/(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write_text(const std::string &path, const std::string &text, int mode = 0644);
std::string read_text(const std::string &path);
bool exists(const std::string &path);  // without following a last link
int mode_of(const std::string &path);
// Every path under the folder (relative, sorted), without following links.
std::vector<std::string> tree_of(const std::string &folder);

class RecordingUi : public Ui {
 public:
  std::deque<bool> answers;  // for ask(); Yes once they run out
  std::vector<std::string> questions, errors, messages;
  double last_progress = -1;
  int cancel_after = -1;  // progress() asks to cancel on this call (counted from 0)

  bool ask(const std::string &question) override {
    questions.push_back(question);
    if (answers.empty()) return true;
    bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void error(const std::string &message) override { errors.push_back(message); }
  void inform(const std::string &message) override { messages.push_back(message); }
  void progress_begin(const std::string &) override {}
  bool progress(double fraction) override {
    last_progress = fraction;
    return cancel_after < 0 || cancel_after-- > 0;
  }
  void progress_end() override {}
};
