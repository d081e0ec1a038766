// The error log: one formatted message per open-write-close, so a crash never
// loses what was written before it.
#include "game/base/error_log.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "game/base/text.h"

// A debugging build defines KALMIO_LOG_VERBOSE to let error_log_verbose through.
#ifdef KALMIO_LOG_VERBOSE
constexpr bool LOG_VERBOSE = true;
#else
constexpr bool LOG_VERBOSE = false;
#endif

namespace {

constexpr int LOG_PATH_SIZE = PATH_MAX;

// The mode is read by the render thread when it logs an allocation failure.
std::atomic<int> log_mode{LOG_MODE_STDERR};
// Set once at start-up, before any other thread runs.
char log_path[LOG_PATH_SIZE] = "";

const char *const MONTHS[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

const char *month_abbreviation(int month) {
  return month >= 0 && month < 12 ? MONTHS[month] : "";
}

// Builds "[pid]" and the message in one block, so that each message reaches
// the file (or standard error) in a single write and two threads logging at
// once interleave whole messages rather than pieces of them. Short messages
// use the caller's stack block, so running out of memory can still be logged.
char *format_message(char *local, size_t local_size, const char *format, va_list args) {
  int prefix_length = std::snprintf(local, local_size, "[%i]", int(getpid()));
  va_list attempt;
  va_copy(attempt, args);
  int body_length = std::vsnprintf(local + prefix_length, local_size - size_t(prefix_length), format, attempt);
  va_end(attempt);
  if (body_length < 0) {
    local[prefix_length] = '\0';
    return local;
  }
  if (size_t(prefix_length) + size_t(body_length) < local_size) return local;
  size_t size = size_t(prefix_length) + size_t(body_length) + 1;
  char *message = static_cast<char *>(std::malloc(size));
  if (!message) return nullptr;
  std::memcpy(message, local, size_t(prefix_length));
  std::vsnprintf(message + prefix_length, size - size_t(prefix_length), format, args);
  return message;
}

void write_message(const char *format, va_list args) {
  int mode = log_mode.load(std::memory_order_relaxed);
  if (mode != LOG_MODE_STDERR && mode != LOG_MODE_FILE) return;

  char local[512];
  char *message = format_message(local, sizeof local, format, args);
  if (!message) {
    // No memory for a long message: say so where it would have gone.
    message = local;
    std::snprintf(local, sizeof local, "[%i]Out of memory\n", int(getpid()));
  }
  size_t length = std::strlen(message);
  if (mode == LOG_MODE_STDERR) {
    std::fwrite(message, 1, length, stderr);
  } else if (FILE *file = std::fopen(log_path, "ab")) {
    std::fwrite(message, 1, length, file);
    std::fclose(file);
  } else {
    std::fprintf(stderr, "[%i] Warning: Could not open error log file %s for writing\n", int(getpid()),
                 log_path);
  }
  if (message != local) std::free(message);
}

// The current local time, or false when the clock cannot be read.
bool local_now(std::tm *out) {
  std::time_t now = std::time(nullptr);
  return now != std::time_t(-1) && localtime_r(&now, out) != nullptr;
}

}  // namespace

void error_log_set_path(const char *path) {
  if (!path) path = "";
  std::strncpy(log_path, path, LOG_PATH_SIZE - 1);
  log_path[LOG_PATH_SIZE - 1] = '\0';
}

void error_log_set_mode(int mode) { log_mode.store(mode, std::memory_order_relaxed); }

int error_log_write(const char *format, ...) {
  va_list args;
  va_start(args, format);
  write_message(format, args);
  va_end(args);
  return 1;
}

int error_log_verbose(const char *format, ...) {
  if (!LOG_VERBOSE) return 0;
  va_list args;
  va_start(args, format);
  write_message(format, args);
  va_end(args);
  return 1;
}

void error_log_out_of_memory() { error_log_write("Out of memory\n"); }

void error_log_errno(const char *operation) {
  // Taken first: formatting the time stamp may change errno.
  int error = errno;
  char reason[256];
  const char *reason_text = strerror_r(error, reason, sizeof reason);
  char *stamp = nullptr;
  time_stamp_format(&stamp);
  error_log_write("%s %s - %s\n", stamp ? stamp : "", operation ? operation : "", reason_text);
  std::free(stamp);
}

int time_stamp_format(char **text) {
  std::tm now;
  if (!local_now(&now)) return text_copy(text, "") < 0 ? -1 : 0;
  // The zone is always written as +0000.
  long zone = 0;
  return text_format(text, "%.2d/%s/%.4d %.2d:%.2d:%.2d %+.2ld00", now.tm_mday, month_abbreviation(now.tm_mon),
                     now.tm_year + 1900, now.tm_hour, now.tm_min, now.tm_sec, zone);
}

int date_stamp_format(char **text) {
  std::tm now;
  if (!local_now(&now)) return text_copy(text, "") < 0 ? -1 : 0;
  return text_format(text, "%.4d-%.2d-%.2d %.2d:%.2d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour,
                     now.tm_min);
}
