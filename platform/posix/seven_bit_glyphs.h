// The 7-bit rule: a terminal whose locale is not UTF-8 gets printable ASCII
// (0x20-0x7E) and escape sequences only.  Each CP437 byte becomes one cell
// of one of three kinds: a printable ASCII character (the byte itself, a
// look-alike, or '?' where nothing comes close), a glyph of the VT100
// line-drawing set for frames, tees, corners, shades and the few signs that
// set holds, or a blank in reverse video for the solid blocks of shadows.
// Double frames draw as single ones.  The table names the VT100 set's
// bytes; the terminal's own (terminfo's `acsc`, switched in by `smacs`)
// are the renderer's business.  Never a control byte but those switches,
// never a byte above 0x7E.
#pragma once

#include <array>
#include <cstdint>

struct dc_seven_bit_glyph {
    enum kind_t : uint8_t { ascii, line, reverse } kind;
    char byte;  // ascii: the character; line: the line-drawing set's byte; reverse: ' '
};

namespace seven_bit_detail {

struct rule {
    uint8_t cp437;
    dc_seven_bit_glyph glyph;
};

constexpr dc_seven_bit_glyph ascii(char c) { return {dc_seven_bit_glyph::ascii, c}; }
constexpr dc_seven_bit_glyph line(char c) { return {dc_seven_bit_glyph::line, c}; }
constexpr dc_seven_bit_glyph reverse{dc_seven_bit_glyph::reverse, ' '};

// Line-drawing bytes: j ┘  k ┐  l ┌  m └  n ┼  q ─  t ├  u ┤  v ┴  w ┬
// x │  a ▒ (checkerboard)  ` ◆  f °  g ±  o ⎺ (top scan line)  s ⎽ (bottom
// scan line)  y ≤  z ≥  { π  } £  ~ · (centred dot).
constexpr rule rules[] = {
    // The PC glyphs of the control bytes, and the house of 0x7F.
    {0x01, ascii('?')}, {0x02, ascii('?')}, {0x03, ascii('?')}, {0x04, line('`')},
    {0x05, ascii('?')}, {0x06, ascii('?')}, {0x07, ascii('*')}, {0x08, ascii('?')},
    {0x09, ascii('o')}, {0x0A, ascii('?')}, {0x0B, ascii('?')}, {0x0C, ascii('?')},
    {0x0D, ascii('?')}, {0x0E, ascii('?')}, {0x0F, ascii('*')}, {0x10, ascii('>')},
    {0x11, ascii('<')}, {0x12, ascii('|')}, {0x13, ascii('!')}, {0x14, ascii('P')},
    {0x15, ascii('S')}, {0x16, ascii('_')}, {0x17, ascii('|')}, {0x18, ascii('^')},
    {0x19, ascii('v')}, {0x1A, ascii('>')}, {0x1B, ascii('<')}, {0x1C, line('m')},
    {0x1D, ascii('-')}, {0x1E, ascii('^')}, {0x1F, ascii('v')}, {0x7F, ascii('?')},
    // Letters with accents as their plain letters; signs as their nearest.
    {0x80, ascii('C')}, {0x81, ascii('u')}, {0x82, ascii('e')}, {0x83, ascii('a')},
    {0x84, ascii('a')}, {0x85, ascii('a')}, {0x86, ascii('a')}, {0x87, ascii('c')},
    {0x88, ascii('e')}, {0x89, ascii('e')}, {0x8A, ascii('e')}, {0x8B, ascii('i')},
    {0x8C, ascii('i')}, {0x8D, ascii('i')}, {0x8E, ascii('A')}, {0x8F, ascii('A')},
    {0x90, ascii('E')}, {0x91, ascii('a')}, {0x92, ascii('A')}, {0x93, ascii('o')},
    {0x94, ascii('o')}, {0x95, ascii('o')}, {0x96, ascii('u')}, {0x97, ascii('u')},
    {0x98, ascii('y')}, {0x99, ascii('O')}, {0x9A, ascii('U')}, {0x9B, ascii('c')},
    {0x9C, line('}')},  {0x9D, ascii('Y')}, {0x9E, ascii('P')}, {0x9F, ascii('f')},
    {0xA0, ascii('a')}, {0xA1, ascii('i')}, {0xA2, ascii('o')}, {0xA3, ascii('u')},
    {0xA4, ascii('n')}, {0xA5, ascii('N')}, {0xA6, ascii('a')}, {0xA7, ascii('o')},
    {0xA8, ascii('?')}, {0xA9, ascii('-')}, {0xAA, ascii('-')}, {0xAB, ascii('?')},
    {0xAC, ascii('?')}, {0xAD, ascii('!')}, {0xAE, ascii('<')}, {0xAF, ascii('>')},
    // Shades, single and double lines, tees and corners.
    {0xB0, line('a')}, {0xB1, line('a')}, {0xB2, line('a')}, {0xB3, line('x')},
    {0xB4, line('u')}, {0xB5, line('u')}, {0xB6, line('u')}, {0xB7, line('k')},
    {0xB8, line('k')}, {0xB9, line('u')}, {0xBA, line('x')}, {0xBB, line('k')},
    {0xBC, line('j')}, {0xBD, line('j')}, {0xBE, line('j')}, {0xBF, line('k')},
    {0xC0, line('m')}, {0xC1, line('v')}, {0xC2, line('w')}, {0xC3, line('t')},
    {0xC4, line('q')}, {0xC5, line('n')}, {0xC6, line('t')}, {0xC7, line('t')},
    {0xC8, line('m')}, {0xC9, line('l')}, {0xCA, line('v')}, {0xCB, line('w')},
    {0xCC, line('t')}, {0xCD, line('q')}, {0xCE, line('n')}, {0xCF, line('v')},
    {0xD0, line('v')}, {0xD1, line('w')}, {0xD2, line('w')}, {0xD3, line('m')},
    {0xD4, line('m')}, {0xD5, line('l')}, {0xD6, line('l')}, {0xD7, line('n')},
    {0xD8, line('n')}, {0xD9, line('j')}, {0xDA, line('l')},
    // Blocks: the full and the side halves solid, the upper and lower halves
    // as the set's top and bottom scan lines.
    {0xDB, reverse}, {0xDC, line('s')}, {0xDD, reverse}, {0xDE, reverse}, {0xDF, line('o')},
    // Greek letters and mathematical signs.
    {0xE0, ascii('a')}, {0xE1, ascii('B')}, {0xE2, ascii('?')}, {0xE3, line('{')},
    {0xE4, ascii('?')}, {0xE5, ascii('o')}, {0xE6, ascii('u')}, {0xE7, ascii('t')},
    {0xE8, ascii('?')}, {0xE9, ascii('?')}, {0xEA, ascii('?')}, {0xEB, ascii('d')},
    {0xEC, ascii('?')}, {0xED, ascii('?')}, {0xEE, ascii('e')}, {0xEF, ascii('n')},
    {0xF0, ascii('=')}, {0xF1, line('g')}, {0xF2, line('z')}, {0xF3, line('y')},
    {0xF4, ascii('?')}, {0xF5, ascii('?')}, {0xF6, ascii('/')}, {0xF7, ascii('~')},
    {0xF8, line('f')}, {0xF9, line('~')}, {0xFA, line('~')}, {0xFB, ascii('?')},
    {0xFC, ascii('n')}, {0xFD, ascii('2')}, {0xFE, ascii('#')},
    // The blanks of the PC.
    {0x00, ascii(' ')}, {0xFF, ascii(' ')},
};

}  // namespace seven_bit_detail

// CP437 byte -> its 7-bit cell.  Printable ASCII is itself.
inline constexpr std::array<dc_seven_bit_glyph, 256> seven_bit_glyphs = [] {
    std::array<dc_seven_bit_glyph, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = seven_bit_detail::ascii(i >= 0x20 && i <= 0x7E ? static_cast<char>(i) : '?');
    for (const auto& each : seven_bit_detail::rules)
        table[each.cp437] = each.glyph;
    return table;
}();

// The ASCII stand-in for a glyph of the line-drawing set, for a terminal
// whose terminfo entry lacks it (no `acsc`, or not that glyph).
inline constexpr char line_look_alike(char vt100)
{
    switch (vt100) {
    case 'q': case 'o': return '-';
    case 's': return '_';
    case 'x': return '|';
    case 'a': case 'g': return '#';
    case 'f': return '\'';
    case 'y': return '<';
    case 'z': return '>';
    case '{': return '*';
    case '}': return 'f';
    case '~': case '`': return 'o';
    default: return '+';  // corners and tees
    }
}
