// What the install and uninstall flows need from a front end: questions,
// messages and a progress display. The GTK dialogs, the terminal and the
// scripted (no questions) front ends each implement it, so the flows in
// install.h and uninstall.h are the same whichever front end runs them.
// Front ends pass every text through printable() (printable.h) before showing it.
#pragma once
#include <string>

class Ui {
 public:
  virtual ~Ui() = default;
  // A Yes/No question; true for Yes.
  virtual bool ask(const std::string &question) = 0;
  // A failure the user must read before going on (shown with the caption "Error").
  virtual void error(const std::string &message) = 0;
  // Any other message (shown with the program's own caption).
  virtual void inform(const std::string &message) = 0;
  // A long step: begin with its title, report 0.0 to 1.0, then end.
  // progress() returns false once the user asked to cancel the step.
  virtual void progress_begin(const std::string &title) = 0;
  virtual bool progress(double fraction) = 0;
  virtual void progress_end() = 0;
};
