// The game history file: CSV appended one game at a time, read whole.
#include "game/records/history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "game/base/error_log.h"
#include "game/records/prefs.h"

namespace {

constexpr int FIELD_COUNT = 8;
// The shortest line a game can have ("2026-03-01T17:05:09+01:00,,,0,0,0,0,0\n"):
// below HISTORY_ROTATE_LINES times this, a file cannot need rotating and its
// lines are not counted.
constexpr long MIN_LINE_BYTES = 38;

bool formula_start(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

void append_field(std::string *line, const char *text) {
  bool guard = formula_start(text[0]);
  bool quote = false;
  for (const char *c = text; *c && !quote; ++c) quote = *c == ',' || *c == '"' || *c == '\n' || *c == '\r';
  if (quote) *line += '"';
  if (guard) *line += '\'';
  for (const char *c = text; *c; ++c) {
    if (*c == '"') *line += '"';
    *line += *c;
  }
  if (quote) *line += '"';
}

void append_number(std::string *line, long value) {
  char digits[24];
  snprintf(digits, sizeof digits, ",%ld", value);
  *line += digits;
}

bool write_all(int handle, const char *bytes, size_t n) {
  while (n > 0) {
    ssize_t done = ::write(handle, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    n -= size_t(done);
  }
  return true;
}

// The whole of a regular file into text: 1, 0 when there is no regular file,
// -1 when it cannot be read (errno set).
int read_whole(const char *path, std::string *text) {
  int handle = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle < 0) return errno == ENOENT ? 0 : -1;
  struct stat info;
  if (fstat(handle, &info) < 0 || !S_ISREG(info.st_mode)) {
    int result = S_ISREG(info.st_mode) ? -1 : 0;
    close(handle);
    return result;
  }
  text->clear();
  text->reserve(size_t(info.st_size));
  char block[65536];
  for (;;) {
    ssize_t n = read(handle, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int saved = errno;
      close(handle);
      errno = saved;
      return -1;
    }
    if (n == 0) break;
    text->append(block, size_t(n));
  }
  close(handle);
  return 1;
}

// The end of the record that starts at begin (a line, or more when a quoted
// field holds line ends): just after its line end, or the text's end.
size_t record_end(const std::string &text, size_t begin) {
  bool quoted = false;
  for (size_t i = begin; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == '\n' && !quoted) return i + 1;
  }
  return text.size();
}

// Writes the text to path through a temporary file renamed over it.
bool replace_file(const char *path, const std::string &text) {
  std::string temporary = std::string(path) + ".tmp";
  int handle = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (handle < 0) return false;
  bool ok = write_all(handle, text.data(), text.size()) && fsync(handle) == 0;
  ok = close(handle) == 0 && ok;
  if (ok && rename(temporary.c_str(), path) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

// Moves the oldest half of the file's games to earlier_path when it holds
// rotate_lines games or more. The older half is stored first: a crash between
// the two replaces leaves those games in both files, never in neither.
void rotate(const char *path, const char *earlier_path, long rotate_lines, off_t size) {
  if (size < rotate_lines * MIN_LINE_BYTES) return;
  std::string text;
  if (read_whole(path, &text) <= 0) return;
  std::vector<size_t> starts;
  for (size_t at = 0; at < text.size(); at = record_end(text, at)) starts.push_back(at);
  size_t first_game = !starts.empty() && text.compare(0, sizeof HISTORY_HEADER - 1, HISTORY_HEADER) == 0 ? 1 : 0;
  size_t games = starts.size() - first_game;
  if (long(games) < rotate_lines) return;
  size_t middle = starts[first_game + games / 2];
  std::string header = std::string(HISTORY_HEADER) + "\n";
  size_t older_from = starts[first_game];
  if (!replace_file(earlier_path, header + text.substr(older_from, middle - older_from)) ||
      !replace_file(path, header + text.substr(middle))) {
    error_log_errno("rename");
    error_log_write("Could not move the older games of %s to %s\n", path, earlier_path);
  }
}

// Reads a whole non-negative decimal number of the field.
bool read_number(const std::string &field, int *value) {
  if (field.empty() || field.size() > 9) return false;
  long n = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *value = int(n);
  return true;
}

// "YYYY-MM-DDTHH:MM:SS" followed by "Z" or an offset "+HH:MM".
bool valid_time(const std::string &t) {
  static const char pattern[] = "dddd-dd-ddTdd:dd:dd";
  if (t.size() < sizeof pattern - 1) return false;
  for (size_t i = 0; i + 1 < sizeof pattern; ++i)
    if (pattern[i] == 'd' ? (t[i] < '0' || t[i] > '9') : t[i] != pattern[i]) return false;
  std::string zone = t.substr(sizeof pattern - 1);
  if (zone == "Z") return true;
  return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':';
}

// Splits one record into fields, undoing the quoting and the formula mark.
// False when a quote is left open or a quoted field runs into other text.
bool split_record(const std::string &text, size_t begin, size_t end, std::vector<std::string> *fields) {
  fields->clear();
  if (end > begin && text[end - 1] == '\n') --end;
  if (end > begin && text[end - 1] == '\r') --end;
  size_t i = begin;
  for (;;) {
    std::string field;
    if (i < end && text[i] == '"') {
      ++i;
      for (;;) {
        if (i >= end) return false;
        if (text[i] == '"') {
          if (i + 1 < end && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
      if (i < end && text[i] != ',') return false;
    } else {
      while (i < end && text[i] != ',') field += text[i++];
    }
    if (field.size() >= 2 && field[0] == '\'' && formula_start(field[1])) field.erase(0, 1);
    fields->push_back(std::move(field));
    if (i >= end) return true;
    ++i;  // the comma
  }
}

}  // namespace

std::string history_now() {
  time_t now = time(nullptr);
  struct tm local;
  char stamp[40] = "";
  if (localtime_r(&now, &local)) strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S%z", &local);
  std::string text = stamp;
  // strftime's "+0100" becomes ISO 8601's extended "+01:00".
  if (text.size() == 24) text.insert(22, ":");
  return text;
}

std::string history_format_line(const HistoryGame *game) {
  std::string line;
  append_field(&line, game->finished_at ? game->finished_at : "");
  line += ',';
  append_field(&line, game->player ? game->player : "");
  line += ',';
  append_field(&line, game->puzzle ? game->puzzle : "");
  append_number(&line, game->seconds);
  append_number(&line, game->master ? 1 : 0);
  append_number(&line, game->placed);
  append_number(&line, game->wrong_drops);
  append_number(&line, game->keypad_errors);
  line += '\n';
  return line;
}

int history_append_file(const char *path, const char *earlier_path, const HistoryGame *game, long rotate_lines) {
  std::string line = history_format_line(game);
  // A new file gets its header in the same write as its first line.
  int handle = open(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (handle >= 0) {
    line = std::string(HISTORY_HEADER) + "\n" + line;
  } else if (errno == EEXIST) {
    handle = open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
  }
  if (handle < 0) return -1;
  struct stat info;
  bool ok = write_all(handle, line.data(), line.size()) && fstat(handle, &info) == 0;
  int saved = errno;
  close(handle);
  if (!ok) {
    errno = saved;
    return -1;
  }
  rotate(path, earlier_path, rotate_lines, info.st_size);
  return 1;
}

void history_append(const HistoryGame *game) {
  static bool failure_logged = false;
  char *folder = nullptr;
  if (data_folder(&folder) < 0) {
    error_log_out_of_memory();
    return;
  }
  std::string path = std::string(folder) + "/" + HISTORY_FILE;
  std::string earlier = std::string(folder) + "/" + HISTORY_EARLIER_FILE;
  std::free(folder);
  std::string now = history_now();
  HistoryGame dated = *game;
  dated.finished_at = now.c_str();
  if (history_append_file(path.c_str(), earlier.c_str(), &dated, HISTORY_ROTATE_LINES) < 0 && !failure_logged) {
    failure_logged = true;
    error_log_write("Could not add the game to %s (%s); this is logged once a run\n", path.c_str(),
                    strerror(errno));
  }
}

long history_read_text(const std::string &text, const char *name, HistoryVisit visit, void *context) {
  std::vector<std::string> fields;
  long games = 0, skipped = 0, first_skipped_line = 0, line = 1;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = record_end(text, begin);
    bool blank = text.find_first_not_of("\r\n", begin) >= end;
    bool header = begin == 0 && text.compare(0, sizeof HISTORY_HEADER - 1, HISTORY_HEADER) == 0;
    HistoryGame game = {};
    int master = 0;
    // Lines from a later version may carry more columns: they are read, the extra ones ignored.
    bool ok = blank || header ||
              (split_record(text, begin, end, &fields) && fields.size() >= FIELD_COUNT && valid_time(fields[0]) &&
               read_number(fields[3], &game.seconds) && read_number(fields[4], &master) && master <= 1 &&
               read_number(fields[5], &game.placed) && read_number(fields[6], &game.wrong_drops) &&
               read_number(fields[7], &game.keypad_errors));
    if (!ok) {
      // Only the first line of a damaged record is given up: an open quote
      // must not swallow the games after it.
      if (!skipped++) first_skipped_line = line;
      size_t line_end = text.find('\n', begin);
      end = line_end == std::string::npos ? text.size() : line_end + 1;
    } else if (!blank && !header) {
      game.finished_at = fields[0].c_str();
      game.player = fields[1].c_str();
      game.puzzle = fields[2].c_str();
      game.master = master == 1;
      visit(&game, context);
      ++games;
    }
    for (size_t i = begin; i < end; ++i) line += text[i] == '\n';
    begin = end;
  }
  if (skipped)
    error_log_write("%s: skipped %ld damaged line%s, the first at line %ld\n", name, skipped,
                    skipped == 1 ? "" : "s", first_skipped_line);
  return games;
}

long history_read_file(const char *path, HistoryVisit visit, void *context) {
  std::string text;
  int found = read_whole(path, &text);
  if (found < 0) {
    error_log_errno("read");
    error_log_write("Could not read %s\n", path);
    return -1;
  }
  return found == 0 ? 0 : history_read_text(text, path, visit, context);
}
