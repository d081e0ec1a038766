/*
 * Runs setup and uninstall as questions and answers on standard input and output. Input is read
 * through read_answer, whose false means the input has ended: ask turns that into No, while
 * ask_box passes it on and terminal_setup returns 1. Questions and messages go through printable
 * before they reach the terminal.
 */
#include "installer/terminal.h"

#include <limits.h>

#include <iostream>
#include <limits>

#include "installer/printable.h"
#include "installer/uninstall.h"

bool TerminalUi::read_answer(const std::string &prompt, std::string &answer) {
  while (true) {
    std::cout << printable(prompt) << std::flush;
    answer.clear();
    int c;
    while ((c = std::cin.get()) != EOF && c != '\n' && answer.size() <= PATH_MAX) answer += char(c);
    // Characters typed before the end of input still count as an answer; the next call then
    // reports the end.
    if (c == EOF && answer.empty()) {
      std::cout << "\n";
      return false;
    }
    if (answer.size() <= PATH_MAX) return true;
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    std::cerr << "Error: that answer is longer than any folder name (" << PATH_MAX << " bytes).\n";
  }
}

bool TerminalUi::ask(const std::string &question) {
  if (answer_yes_) {
    std::cout << printable(question, true) << " Yes\n";
    return true;
  }
  std::string answer;
  while (read_answer(question + " [y/n] ", answer)) {
    if (answer == "y" || answer == "Y" || answer == "yes") return true;
    if (answer == "n" || answer == "N" || answer == "no") return false;
  }
  // When the input ends without a clear answer, the result is No, so an uninstall is not started
  // by a closed input.
  return false;
}

void TerminalUi::error(const std::string &message) { std::cerr << "Error: " << printable(message, true) << "\n"; }

void TerminalUi::inform(const std::string &message) { std::cout << printable(message, true) << "\n"; }

void TerminalUi::progress_begin(const std::string &title) {
  progress_title_ = title;
  // No percentage shown equals -1, so the call below prints 0% at once.
  progress_shown_ = -1;
  progress(0.0);
}

bool TerminalUi::progress(double fraction) {
  int percent = int(fraction * 100.0);
  // The line is redrawn when the whole percent changes: 0.421 and 0.429 both give 42, so the
  // second prints nothing.
  if (percent == progress_shown_) return true;
  progress_shown_ = percent;
  std::cout << "\r" << progress_title_ << " " << percent << "%" << std::flush;
  return true;
}

void TerminalUi::progress_end() { std::cout << "\n"; }

namespace {

// A check box as a question; keeps the value on an empty answer.
bool ask_box(const std::string &label, bool &value) {
  std::string answer;
  while (TerminalUi::read_answer(label + (value ? " [Y/n] " : " [y/N] "), answer)) {
    // The capital letter in the prompt marks the current value, which an empty answer keeps; an
    // unknown answer asks again.
    if (answer.empty()) return true;
    if (answer == "y" || answer == "Y" || answer == "yes") value = true;
    else if (answer == "n" || answer == "N" || answer == "no") value = false;
    else continue;
    return true;
  }
  return false;
}

}  // namespace

int terminal_setup(InstallChoice choice, const InstallSource &source) {
  TerminalUi ui(false);
  std::cout << "Kalmio - Setup\n";
  while (true) {
    std::string answer;
    if (!TerminalUi::read_answer("Install Directory [" + choice.folder_text + "]: ", answer)) return 1;
    // `choice` outlives each round, so after an install that did not succeed the folder and both
    // boxes come back as the defaults of the next questions.
    if (!answer.empty()) choice.folder_text = answer;
    SpaceCheck space = install_space_check(choice.folder_text, source);
    if (!space.line.empty()) std::cout << space.line << "\n";
    if (!ask_box("Create Desktop shortcut", choice.desktop) || !ask_box("Create menu entries", choice.menu))
      return 1;
    if (install_run(choice, source, ui) == InstallOutcome::installed) return 0;
  }
}

int terminal_uninstall(const RemovalPlaces &places) {
  TerminalUi ui(false);
  std::cout << "Uninstall Kalmio\n";
  if (!ui.ask("Are you sure you want to uninstall Kalmio?")) return 1;
  return uninstall_run(places, ui) ? 0 : 1;
}
