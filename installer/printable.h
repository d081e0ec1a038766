// Text from outside (paths read from a list, typed folders, file names) made
// safe to print: a terminal must never receive its control sequences and a
// dialog must never receive bytes that are not UTF-8.
#pragma once
#include <string>

// The text with every control character (C0, DEL and the C1 range), every
// byte that is not part of valid UTF-8 and every backslash written as \xNN.
// Line feeds are kept when keep_line_feeds is true (for whole messages).
std::string printable(const std::string &text, bool keep_line_feeds = false);
