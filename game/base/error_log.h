// The game's one diagnostic channel: every warning and error is appended to
// the error log file (or standard error before start-up switches it), one
// open-write-close per message so that nothing is lost if the program dies.
// Callable from any thread; no lock is taken, so two messages written at the
// same moment may interleave.
#pragma once

enum {
  LOG_MODE_STDERR = 1,  // the mode at program start
  LOG_MODE_FILE = 2,    // append to the log path
};

// Copies the log file name (at most PATH_MAX - 1 characters are kept).
void error_log_set_path(const char *path);
// LOG_MODE_STDERR, LOG_MODE_FILE, or anything else to write nothing.
void error_log_set_mode(int mode);

// Formats one message, prefixed with "[pid]". Messages carry their own line ends.
int error_log_write(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same, only while the verbose switch is on (it is off in every shipped build).
int error_log_verbose(const char *format, ...) __attribute__((format(printf, 1, 2)));
// "Out of memory\n": the message of every allocation failure without its own.
void error_log_out_of_memory();
// "<time stamp> <operation> - <strerror(errno)>\n" for a failed system call.
void error_log_errno(const char *operation);

// Format the current local time into a growable string (see text.h):
// "15/Oct/2004 18:17:08 +0000" and "2004-10-15 18:17". Return the length or -1.
int time_stamp_format(char **text);
int date_stamp_format(char **text);
