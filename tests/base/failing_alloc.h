// Makes the process's allocator fail on request, to walk out-of-memory paths.
// Works by replacing malloc, calloc and realloc, which a sanitizer build owns
// itself; there alloc_failure_available() is false and such tests are skipped.
#pragma once

bool alloc_failure_available();
// The next `skip` allocations succeed and the one after them fails; later ones
// succeed again (so the failure can still be logged). alloc_restore() disarms.
void alloc_fail_once(int skip);
void alloc_restore();
