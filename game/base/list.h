// PtrList: the game's one growable array of pointers. It owns its elements
// only when it has a free function. Elements are removed by emptying their slot
// (list_remove) and compacting later, so callers may remove while they walk.
// Single-threaded; callers take any lock that is needed.
#pragma once

typedef void (*ListFreeFunc)(void *element);

struct PtrList {
  void **items;          // none until the first add
  int count;             // slots in use; a slot may be empty after list_remove
  int capacity;          // slots allocated; grows by one per add once full
  int adds;              // successful adds over the list's life
  ListFreeFunc free_func;
};

PtrList *list_create();
// Clears the list (freeing owned elements) and releases it; none is allowed.
void list_free(PtrList *list);
void list_set_free_func(PtrList *list, ListFreeFunc free_func);
// Frees owned elements in slot order (skipping emptied slots) and releases the slots.
void list_clear(PtrList *list);
// Return the old value of adds (0 or more), or -1 with the list unchanged.
int list_append(PtrList *list, void *element);
int list_prepend(PtrList *list, void *element);
// Empties the first slot holding exactly this pointer: 1, or 0 when absent.
int list_remove(PtrList *list, const void *element);
// Remove empty slots and return how many: the first moves the last element into
// each hole (order not kept), the second shifts later elements down (order kept).
int list_compact(PtrList *list);
int list_compact_ordered(PtrList *list);

// Iteration with a caller-kept slot index:
//   int it = list_first(); while ((e = list_next(list, &it))) ...
//   int it = list_last(list); while ((e = list_prev(list, &it))) ...
// An empty slot ends a walk.
int list_first();
void *list_next(const PtrList *list, int *iterator);
int list_last(const PtrList *list);
void *list_prev(const PtrList *list, int *iterator);
