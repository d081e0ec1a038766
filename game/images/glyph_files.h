// Which characters the bitmap font has, and the archive member that holds each
// glyph's picture. Shared by the game's font and the generator that draws it,
// so the two can never disagree on a name.
#pragma once
#include <string>

// Every glyph picture ends this many rows below the baseline, so descenders
// fit and the baselines of one line meet.
constexpr int GLYPH_DESCENT_ROWS = 4;

struct NamedGlyph {
  unsigned char code;
  const char *file;
};

// Characters whose picture has a name of its own; letters and digits use the
// character itself. Codes above 127 are Latin-1 (0xF7 is the division sign).
inline constexpr NamedGlyph NAMED_GLYPHS[] = {
    {' ', "space"},      {'!', "exclamation"}, {'"', "quote"},       {'$', "dollarsign"},
    {'%', "percent"},    {'\'', "apostrophe"}, {'(', "lparen"},      {')', "rparen"},
    {'*', "asterisk"},   {',', "comma"},       {'-', "dash"},        {'.', "period"},
    {'/', "slash"},      {':', "colon"},       {';', "semicolon"},   {'<', "lessthan"},
    {'=', "kalmio"},     {'+', "plus"},        {'>', "greaterthan"}, {'?', "question"},
    {'@', "copy"},       {'[', "lbracket"},    {'\\', "backslash"},  {']', "rbracket"},
    {'_', "underscore"},  {0xF7, "divide"},
};

// The glyph's member inside the archive's xpm folder, such as "font/normal/A.xpm",
// or an empty text when the font has no glyph for the character.
inline std::string glyph_member_name(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
    return std::string("font/normal/") + static_cast<char>(c) + ".xpm";
  for (const NamedGlyph &g : NAMED_GLYPHS)
    if (g.code == c) return std::string("font/normal/") + g.file + ".xpm";
  return std::string();
}
