/*
 * Walks the text once and copies or escapes as it goes. At each position printable_sequence tells
 * how many bytes form an acceptable character; printable copies that many, or escapes a single
 * byte and tries again at the next one.
 */
#include "installer/printable.h"

#include <cstdio>

namespace {

void escape(std::string &out, unsigned char byte) {
  char code[5];
  std::snprintf(code, sizeof code, "\\x%02X", byte);
  out += code;
}

// The length of the valid UTF-8 sequence at text[i] that encodes a printable
// character, or 0 for anything to escape.
size_t printable_sequence(const std::string &text, size_t i) {
  // Reading past the end yields 0, which is no continuation byte, so a sequence cut off by the end
  // of the text is rejected.
  const auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  const unsigned lead = byte(i);
  if (lead >= 0x20 && lead < 0x7F) return lead == '\\' ? 0 : 1;
  size_t length;
  unsigned code;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07;
  else return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  const unsigned smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms, surrogates and values beyond Unicode are rejected: E0 80 80 decodes to 0,
  // below the 0x800 that three bytes must reach.
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code >= 0x80 && code <= 0x9F) return 0;  // C1 controls: some terminals act on them
  return length;
}

}  // namespace

std::string printable(const std::string &text, bool keep_line_feeds) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (keep_line_feeds && text[i] == '\n') {
      out += '\n';
      ++i;
      continue;
    }
    size_t length = printable_sequence(text, i);
    if (length == 0) {
      escape(out, static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}
