// Growable strings and small utilities. A growable string is the address of a
// caller-owned heap text pointer (char **); the functions may replace the
// pointer, a null pointer is a valid start, and the caller frees the final block.
#pragma once

// Added to every byte of every stored name: archive member names, the player
// name in the preferences file and the texts of the scores file. It turns none
// of the bytes a player can type (8, 10, 32 to 126) into 0.
constexpr unsigned char NAME_SCRAMBLE = 0x4B;

// printf into the string, growing it in 2048-byte steps up to 2 MiB.
// Returns the text's length, or -1 (string freed and set to none, logged).
int text_format(char **text, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Makes the string a copy of source (an empty text for none). Returns the bytes
// used including the terminator, or -1 with the old text kept.
int text_copy(char **text, const char *source);

int char_upper(int c);
// The first two characters as hex digits; a non-digit counts as 0 in its place.
int hex_byte(const char *text);
// Adds amount to every byte up to the terminator, in place (none allowed).
void text_shift(char *text, unsigned char amount);
// low + rand() % (high - low + 1); low when the range holds one value or less.
int random_range(int low, int high);
