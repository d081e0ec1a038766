// The front ends without a display: the terminal (the dialog's questions on
// standard input and output) and the scripted one (--yes: every question
// answered Yes, messages printed, errors on standard error).
#pragma once
#include <cstdio>
#include <string>

#include "installer/install.h"
#include "installer/removal.h"
#include "installer/ui.h"

class TerminalUi : public Ui {
 public:
  // answer_yes: the scripted front end; no input is read.
  explicit TerminalUi(bool answer_yes) : answer_yes_(answer_yes) {}
  bool ask(const std::string &question) override;
  void error(const std::string &message) override;
  void inform(const std::string &message) override;
  void progress_begin(const std::string &title) override;
  bool progress(double fraction) override;
  void progress_end() override;

  // One line of input after a prompt; false at the end of input. A line
  // longer than any path is refused as soon as it is too long (the rest of
  // it is skipped unread into memory) and the prompt comes again.
  static bool read_answer(const std::string &prompt, std::string &answer);

 private:
  bool answer_yes_;
  std::string progress_title_;
  int progress_shown_ = -1;
};

// The setup dialog as questions, asked again until the install is done.
// Returns 0 when installed, 1 when the input ended first.
int terminal_setup(InstallChoice choice, const InstallSource &source);

// "Are you sure you want to uninstall Kalmio?", then the uninstall. Returns 0
// when it ran, 1 when the user said no or the list could not be used.
int terminal_uninstall(const RemovalPlaces &places);
