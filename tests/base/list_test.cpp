/*
 * Checks the pointer list: adding at both ends, emptying slots, compacting, walking and ownership.
 * Removal leaves a null hole in place and does not lower the count, and most of the tests turn on
 * what the other operations make of such holes. Elements are addresses in one static array, so a
 * result can be compared by pointer and nothing needs releasing.
 */
#include "game/base/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int values[8] = {0, 1, 2, 3, 4, 5, 6, 7};

// The elements of slots 0 .. count-1, empty slots as nullptr.
std::vector<void *> slots(const PtrList *list) { return std::vector<void *>(list->items, list->items + list->count); }

// Element i starts in slot i, which lets the tests use a value and its slot number interchangeably
// until something moves.
PtrList *list_of(int n) {
  PtrList *list = list_create();
  for (int i = 0; i < n; ++i) list_append(list, &values[i]);
  return list;
}

std::vector<int *> freed;
void record_free(void *element) { freed.push_back(static_cast<int *>(element)); }

TEST(List, GrowsOneSlotPerAddAndCountsAddsAcrossClear) {
  PtrList *list = list_create();
  EXPECT_EQ(list->items, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list_append(list, &values[i]), i);  // the old value of adds
    EXPECT_EQ(list->capacity, i + 1);
  }
  EXPECT_EQ(list->count, 3);

  // Clearing also gives up the slot array, so the list is back to its state after creation except
  // for `adds`.
  list_clear(list);
  EXPECT_EQ(list->count, 0);
  EXPECT_EQ(list->capacity, 0);
  EXPECT_EQ(list->items, nullptr);

  EXPECT_EQ(list_append(list, &values[5]), 3);  // adds is never reset
  EXPECT_EQ(list_prepend(list, &values[4]), 4);
  EXPECT_EQ(slots(list), (std::vector<void *>{&values[4], &values[5]}));
  EXPECT_EQ(list->capacity, 2);
  list_free(list);
}

TEST(List, PrependMovesEveryElementUp) {
  PtrList *list = list_of(3);
  list_prepend(list, &values[7]);
  EXPECT_EQ(slots(list), (std::vector<void *>{&values[7], &values[0], &values[1], &values[2]}));
  list_free(list);
}

TEST(List, RemoveEmptiesOnlyTheFirstMatchingSlot) {
  PtrList *list = list_of(3);
  // A second copy of the same pointer shows that removal stops at the first match.
  list_append(list, &values[1]);  // 0 1 2 1
  EXPECT_EQ(list_remove(list, &values[6]), 0);
  EXPECT_EQ(list_remove(list, nullptr), 0);
  EXPECT_EQ(slots(list), (std::vector<void *>{&values[0], &values[1], &values[2], &values[1]}));

  EXPECT_EQ(list_remove(list, &values[1]), 1);
  EXPECT_EQ(slots(list), (std::vector<void *>{&values[0], nullptr, &values[2], &values[1]}));
  // The count covers slots, holes included, so indexes of the other elements stay valid until a
  // compaction.
  EXPECT_EQ(list->count, 4);
  list_free(list);
}

TEST(List, CompactionsFillHolesWithOrWithoutOrder) {
  struct Case {
    const char *name;
    int (*compact)(PtrList *);
    std::vector<int> removed_slots;
    std::vector<int> expected;
  };
  // With 1 and 3 removed from 0 1 2 3 4, the unordered form moves 4 from the end into slot 1 and
  // gives 0 4 2, while the ordered form slides elements down and gives 0 2 4. If the last slot is
  // itself empty, it is dropped first, so 3 fills slot 1.
  const Case cases[] = {
      {"unordered", list_compact, {1, 3}, {0, 4, 2}},
      {"ordered", list_compact_ordered, {1, 3}, {0, 2, 4}},
      {"unordered, last slot empty", list_compact, {1, 4}, {0, 3, 2}},
      {"unordered, all empty", list_compact, {0, 1, 2, 3, 4}, {}},
      {"ordered, all empty", list_compact_ordered, {0, 1, 2, 3, 4}, {}},
      {"unordered, nothing empty", list_compact, {}, {0, 1, 2, 3, 4}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PtrList *list = list_of(5);
    // Removal shifts nothing, so value and slot number still agree for the next round of this
    // loop.
    for (int slot : c.removed_slots) list_remove(list, &values[slot]);
    // The result is the number of holes closed.
    EXPECT_EQ(c.compact(list), int(c.removed_slots.size()));
    std::vector<void *> expected;
    for (int v : c.expected) expected.push_back(&values[v]);
    EXPECT_EQ(slots(list), expected);
    EXPECT_EQ(list->capacity, 5);  // compaction never shrinks the slots
    list_append(list, &values[7]);  // a freed slot is reused before the list grows
    // With nothing removed all five slots are in use, and the append has to grow the list to six.
    EXPECT_EQ(list->capacity, c.removed_slots.empty() ? 6 : 5);
    list_free(list);
  }
}

TEST(List, WalksForwardAndBackwardAndStopAtAnEmptySlot) {
  PtrList *list = list_of(3);
  std::vector<void *> seen;
  int it = list_last(list);
  EXPECT_EQ(it, 2);
  while (void *e = list_prev(list, &it)) seen.push_back(e);
  EXPECT_EQ(seen, (std::vector<void *>{&values[2], &values[1], &values[0]}));
  // Asking again after the end is allowed and still gives null.
  EXPECT_EQ(list_prev(list, &it), nullptr);

  seen.clear();
  list_remove(list, &values[1]);
  it = list_first();
  while (void *e = list_next(list, &it)) seen.push_back(e);
  // A hole looks the same as the end to list_next, so element 2 behind it is not reached. A list
  // with holes needs compacting before such a walk.
  EXPECT_EQ(seen, (std::vector<void *>{&values[0]}));

  PtrList *empty = list_create();
  // Even with no last slot to start from, the walk ends at once.
  it = list_last(empty);
  EXPECT_EQ(list_prev(empty, &it), nullptr);
  it = list_first();
  EXPECT_EQ(list_next(empty, &it), nullptr);
  list_free(empty);
  list_free(list);
}

TEST(List, ClearFreesOwnedElementsInSlotOrderIncludingThoseBehindAHole) {
  freed.clear();
  PtrList *list = list_of(4);
  list_set_free_func(list, record_free);
  // Removal does not call the free function: element 1 is missing from the record below.
  list_remove(list, &values[1]);  // the caller now owns element 1
  list_clear(list);
  // Unlike a walk with list_next, clearing carries on past the hole in slot 1.
  EXPECT_EQ(freed, (std::vector<int *>{&values[0], &values[2], &values[3]}));

  // The free function survives the clear, so an element added afterwards is owned by the list as
  // well.
  freed.clear();
  list_append(list, &values[6]);
  list_free(list);
  EXPECT_EQ(freed, (std::vector<int *>{&values[6]}));
}

TEST(List, NoListIsAccepted) {
  // list_create's result is never checked by the game.
  EXPECT_EQ(list_append(nullptr, &values[0]), -1);
  // Adds answer -1, which the running number of adds never yields, while removal and compaction
  // report that nothing was done.
  EXPECT_EQ(list_prepend(nullptr, &values[0]), -1);
  EXPECT_EQ(list_remove(nullptr, &values[0]), 0);
  EXPECT_EQ(list_compact(nullptr), 0);
  int it = 0;
  EXPECT_EQ(list_next(nullptr, &it), nullptr);
  list_clear(nullptr);
  list_free(nullptr);
}

}  // namespace
