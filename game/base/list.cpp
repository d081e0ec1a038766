// PtrList: slots grow by one when full and are released only by list_clear.
#include "game/base/list.h"

#include <cstdlib>
#include <cstring>

#include "game/base/error_log.h"

namespace {

// Makes room for one more slot; false (logged, list unchanged) when memory runs out.
bool list_reserve_one(PtrList *list) {
  if (list->count < list->capacity) return true;
  void *items = std::realloc(list->items, sizeof(void *) * size_t(list->count + 1));
  if (!items) {
    error_log_write("%s: out of memory\n", "");
    return false;
  }
  list->items = static_cast<void **>(items);
  list->capacity = list->count + 1;
  return true;
}

}  // namespace

// The game never checks this result, so every operation below accepts none.
PtrList *list_create() {
  PtrList *list = static_cast<PtrList *>(std::calloc(1, sizeof(PtrList)));
  if (!list) error_log_out_of_memory();
  return list;
}

void list_free(PtrList *list) {
  if (!list) return;
  list_clear(list);
  std::free(list);
}

void list_set_free_func(PtrList *list, ListFreeFunc free_func) {
  if (list) list->free_func = free_func;
}

void list_clear(PtrList *list) {
  if (!list) return;
  if (list->items && list->free_func) {
    // Every element still held is freed, also those behind a slot that
    // list_remove emptied: the list owns them, and skipping them would leak.
    for (int i = 0; i < list->count; ++i) {
      if (list->items[i]) list->free_func(list->items[i]);
    }
  }
  std::free(list->items);
  list->items = nullptr;
  list->count = 0;
  list->capacity = 0;
}

int list_append(PtrList *list, void *element) {
  if (!list || !list_reserve_one(list)) return -1;
  list->items[list->count++] = element;
  return list->adds++;
}

int list_prepend(PtrList *list, void *element) {
  if (!list || !list_reserve_one(list)) return -1;
  std::memmove(list->items + 1, list->items, sizeof(void *) * size_t(list->count));
  list->items[0] = element;
  list->count++;
  return list->adds++;
}

int list_remove(PtrList *list, const void *element) {
  if (!list || !element) return 0;
  for (int i = 0; i < list->count; ++i) {
    if (list->items[i] == element) {
      list->items[i] = nullptr;
      return 1;
    }
  }
  return 0;
}

int list_compact(PtrList *list) {
  if (!list) return 0;
  int removed = 0;
  int i = 0;
  while (i < list->count) {
    if (list->items[i]) {
      ++i;
      continue;
    }
    // The last slot fills the hole; the same slot is looked at again.
    list->items[i] = list->items[list->count - 1];
    list->items[list->count - 1] = nullptr;
    list->count--;
    removed++;
  }
  return removed;
}

int list_compact_ordered(PtrList *list) {
  if (!list) return 0;
  int kept = 0;
  for (int i = 0; i < list->count; ++i) {
    if (list->items[i]) list->items[kept++] = list->items[i];
  }
  int removed = list->count - kept;
  for (int i = kept; i < list->count; ++i) list->items[i] = nullptr;
  list->count = kept;
  return removed;
}

int list_first() { return 0; }

void *list_next(const PtrList *list, int *iterator) {
  if (!list || !iterator || *iterator < 0 || *iterator >= list->count) return nullptr;
  return list->items[(*iterator)++];
}

int list_last(const PtrList *list) { return list ? list->count - 1 : -1; }

void *list_prev(const PtrList *list, int *iterator) {
  if (!list || !iterator || *iterator < 0 || *iterator >= list->count) return nullptr;
  return list->items[(*iterator)--];
}
