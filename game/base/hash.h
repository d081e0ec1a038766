// HashTable: a fixed number of PtrList buckets finding elements by a text key.
// The element type is unknown to the table; three functions given at creation
// take the key out of an element, hash a key and compare two keys.
#pragma once
#include "game/base/list.h"

typedef const char *(*HashKeyFunc)(const void *element);
typedef unsigned int (*HashFunc)(const char *key);
typedef int (*HashCompareFunc)(const char *a, const char *b);

struct HashTable {
  int bucket_count;
  PtrList **buckets;
  HashKeyFunc key;
  HashFunc hash;
  HashCompareFunc compare;
  ListFreeFunc free_func;  // when set, the table owns its elements
};

// None when memory runs out ("hash_create (): out of memory\n" on standard error).
HashTable *hash_create(int bucket_count, HashKeyFunc key, HashFunc hash, HashCompareFunc compare);
void hash_free(HashTable *table);
void hash_set_free_func(HashTable *table, ListFreeFunc free_func);
// Appends to bucket hash(key) mod bucket_count and returns the bucket; duplicates allowed.
int hash_add(HashTable *table, void *element);
// The first element added with an equal key, or none (also for no key).
void *hash_find(const HashTable *table, const char *key);
void hash_clear(HashTable *table);

// The sum of the key's bytes taken as signed 8-bit values, read as unsigned.
unsigned int hash_byte_sum(const char *key);
