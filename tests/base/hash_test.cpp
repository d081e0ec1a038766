/*
 * Checks the hash table with items that live on the stack or in the test, reached through
 * callbacks for key, hash and comparison. The callbacks also act as probes: one counts hash calls,
 * another records which elements the table gives up. Both write to globals, so a test resets them
 * before it relies on them.
 */
#include "game/base/hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Item {
  std::string key;
  int tag;
};

const char *item_key(const void *e) { return static_cast<const Item *>(e)->key.c_str(); }
int compare(const char *a, const char *b) { return std::strcmp(a, b); }

int hash_calls = 0;
unsigned counting_hash(const char *key) {
  hash_calls++;
  return hash_byte_sum(key);
}

std::vector<Item *> freed;
// Only records the pointer: the items are local variables and must not really be released.
void record_free(void *e) { freed.push_back(static_cast<Item *>(e)); }

TEST(Hash, ByteSumTakesBytesAsSignedAndReadsTheSumUnsigned) {
  struct Case {
    const char *key;
    unsigned sum;
    int bucket;  // of 128
  };
  // The bucket is the unsigned sum modulo 128: 195 - 128 = 67 for "ab", and 1414 - 11 * 128 = 6
  // for the last row. Two bytes of -1 make 0xFFFFFFFE, which leaves 126, where a signed remainder
  // would be negative.
  const Case cases[] = {
      {"", 0, 0},
      {"ab", 97 + 98, 67},
      {"ba", 97 + 98, 67},
      {"\x80", 0xFFFFFF80u, 0},                   // -128
      {"\xff\xff", 0xFFFFFFFEu, 126},             // -1 + -1
      {"a\xe9", unsigned(97 - 23), 74},           // 0xE9 is -23
      {"txt/study0.txt", 1414, 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(hash_byte_sum(c.key), c.sum);
    HashTable *table = hash_create(128, item_key, hash_byte_sum, compare);
    Item item{c.key, 0};
    EXPECT_EQ(hash_add(table, &item), c.bucket);
    EXPECT_EQ(hash_find(table, c.key), &item);
    hash_free(table);
  }
}

TEST(Hash, FindsTheFirstOfEqualKeysAndTellsAnagramsApart) {
  HashTable *table = hash_create(128, item_key, hash_byte_sum, compare);
  Item first{"ab", 1}, second{"ab", 2}, anagram{"ba", 3};
  // A byte sum ignores order, so all three items share a bucket and only the comparison can tell
  // "ab" from "ba".
  int bucket = hash_add(table, &first);
  EXPECT_EQ(hash_add(table, &second), bucket);
  EXPECT_EQ(hash_add(table, &anagram), bucket);
  EXPECT_EQ(hash_find(table, "ab"), &first);
  EXPECT_EQ(hash_find(table, "ba"), &anagram);
  EXPECT_EQ(hash_find(table, "abc"), nullptr);
  hash_free(table);
}

TEST(Hash, FindWithNoKeyDoesNotHash) {
  HashTable *table = hash_create(16, item_key, counting_hash, compare);
  hash_calls = 0;
  EXPECT_EQ(hash_find(table, nullptr), nullptr);
  // A null key is turned away before the hash function would read through it.
  EXPECT_EQ(hash_calls, 0);
  hash_free(table);
}

TEST(Hash, OwnsItsElementsOnlyOnceAFreeFunctionIsSet) {
  Item a{"a", 0}, b{"b", 0}, c{"c", 0};
  HashTable *table = hash_create(4, item_key, hash_byte_sum, compare);
  hash_add(table, &a);
  // No free function is set yet, so clearing merely forgets the element, and `a` can be added
  // again below.
  hash_clear(table);
  EXPECT_EQ(hash_find(table, "a"), nullptr);

  freed.clear();
  hash_set_free_func(table, record_free);
  hash_add(table, &a);
  hash_add(table, &b);
  hash_clear(table);
  EXPECT_EQ(freed.size(), 2u);
  // The table and its free function outlive the clear: c is handed to record_free by hash_free,
  // which makes three.
  hash_add(table, &c);
  EXPECT_EQ(hash_find(table, "c"), &c);
  hash_free(table);
  EXPECT_EQ(freed.size(), 3u);
  hash_free(nullptr);
}

TEST(Hash, RefusesABucketCountBelowOne) {
  EXPECT_EQ(hash_create(0, item_key, hash_byte_sum, compare), nullptr);
  EXPECT_EQ(hash_create(-3, item_key, hash_byte_sum, compare), nullptr);
}

}  // namespace
