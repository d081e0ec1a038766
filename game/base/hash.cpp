// HashTable: buckets are PtrLists, so equal keys keep the order they were added in.
#include "game/base/hash.h"

#include <cstdio>
#include <cstdlib>

HashTable *hash_create(int bucket_count, HashKeyFunc key, HashFunc hash, HashCompareFunc compare) {
  if (bucket_count <= 0 || !key || !hash || !compare) return nullptr;
  HashTable *table = static_cast<HashTable *>(std::calloc(1, sizeof(HashTable)));
  PtrList **buckets = table ? static_cast<PtrList **>(std::calloc(size_t(bucket_count), sizeof(PtrList *))) : nullptr;
  if (!buckets) {
    // Reported straight to standard error: the archive index is made before
    // anything could read the error log anyway.
    std::fputs("hash_create (): out of memory\n", stderr);
    std::free(table);
    return nullptr;
  }
  table->bucket_count = bucket_count;
  table->buckets = buckets;
  table->key = key;
  table->hash = hash;
  table->compare = compare;
  for (int i = 0; i < bucket_count; ++i) {
    buckets[i] = list_create();
    if (!buckets[i]) {
      hash_free(table);
      return nullptr;
    }
  }
  return table;
}

void hash_free(HashTable *table) {
  if (!table) return;
  if (table->buckets) {
    for (int i = 0; i < table->bucket_count; ++i) list_free(table->buckets[i]);
  }
  std::free(table->buckets);
  std::free(table);
}

void hash_set_free_func(HashTable *table, ListFreeFunc free_func) {
  if (!table) return;
  table->free_func = free_func;
  for (int i = 0; i < table->bucket_count; ++i) list_set_free_func(table->buckets[i], free_func);
}

int hash_add(HashTable *table, void *element) {
  if (!table || !element) return -1;
  int bucket = int(table->hash(table->key(element)) % unsigned(table->bucket_count));
  return list_append(table->buckets[bucket], element) < 0 ? -1 : bucket;
}

void *hash_find(const HashTable *table, const char *key) {
  if (!table || !key) return nullptr;
  PtrList *bucket = table->buckets[table->hash(key) % unsigned(table->bucket_count)];
  int it = list_first();
  while (void *element = list_next(bucket, &it)) {
    if (table->compare(table->key(element), key) == 0) return element;
  }
  return nullptr;
}

void hash_clear(HashTable *table) {
  if (!table) return;
  for (int i = 0; i < table->bucket_count; ++i) list_clear(table->buckets[i]);
}

unsigned int hash_byte_sum(const char *key) {
  // Summed in unsigned arithmetic: the same bits as a signed 32-bit sum of
  // signed bytes, without overflow on long keys.
  unsigned int sum = 0;
  if (!key) return 0;
  for (const char *p = key; *p; ++p) sum += unsigned(int(static_cast<signed char>(*p)));
  return sum;
}
