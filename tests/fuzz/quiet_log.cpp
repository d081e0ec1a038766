// Every fuzz target feeds its code broken input on purpose, so the error log's
// complaints are expected by the thousand; they would drown a real failure in
// the test command's output. Linked into each target, fuzzing and seed replay.
#include "game/base/error_log.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  error_log_set_mode(0);
  return 0;
}
