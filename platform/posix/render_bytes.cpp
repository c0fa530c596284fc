// The renderers' bytes: the tty diff of one flush (cursor moves, SGR, CP437
// glyphs as UTF-8 or by the 7-bit rule, cursor shape, bell) and the text and
// ansi final screens.  Pure functions of the model and what the terminal
// shows; no I/O here.
#include "platform/posix/render_bytes.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/core/console_state.h"
#include "platform/core/cp437.h"
#include "platform/core/letter_case.h"
#include "platform/posix/seven_bit_glyphs.h"

namespace {

// Each glyph's UTF-8 bytes padded to four: one fixed-size copy puts any
// glyph, and its length moves the output on.  Every output buffer therefore
// keeps three bytes of room past its last glyph.  Eight bytes to an entry, so
// that finding one is a shift.
struct alignas(8) padded_glyph {
    char bytes[4];
    uint8_t length;
};
constexpr std::array<padded_glyph, 256> glyphs = [] {
    std::array<padded_glyph, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint8_t n = 0;
        for (; cp437_utf8[i][n]; ++n)
            table[i].bytes[n] = cp437_utf8[i][n];
        table[i].length = n;
    }
    return table;
}();

constexpr uint8_t default_attribute = 0x07;

bool is_blank(uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }

bool line_drawn(uint8_t ch) { return seven_bit_glyphs[ch].kind == dc_seven_bit_glyph::line; }

// Four cells as one 64-bit word, the final screens' unit of comparison.
uint64_t four_cells(const dc_cell* first)
{
    uint64_t four;
    std::memcpy(&four, first, sizeof four);
    return four;
}
constexpr uint64_t four_of(dc_cell each)
{
    return std::bit_cast<uint64_t>(std::array<dc_cell, 4>{each, each, each, each});
}
constexpr uint64_t character_mask = four_of(dc_cell{0xFF, 0});  // the characters, not the attributes

// Whether four cells hold spaces, whatever their attributes.
bool spaces_at(const dc_cell* first)
{
    return (four_cells(first) & character_mask) == four_of(dc_cell{' ', 0});
}

// Whether a row is all blanks in the default colours, as most rows of a final
// screen are: compared four cells at a time.
bool default_blank_row(const dc_cell* row)
{
    constexpr uint64_t four_blanks = four_of(dc_cell{' ', default_attribute});
    static_assert(con_screen_width % 4 == 0);
    uint64_t differ = 0;  // no early exit: the loop vectorises
    for (int c = 0; c < con_screen_width; c += 4)
        differ |= four_cells(row + c) ^ four_blanks;
    return differ == 0;
}

struct writer {
    char* p;
    void put(char c) { *p++ = c; }
    void put(const char* s, size_t n)
    {
        if (n > 0)  // an absent capability is an empty view, whose data may be null
            std::memcpy(p, s, n);
        p += n;
    }
    template <size_t n>
    void put(const char (&s)[n])
    {
        put(s, n - 1);
    }
    void number(int n)  // 0-999
    {
        if (n >= 100)
            put(static_cast<char>('0' + n / 100));
        if (n >= 10)
            put(static_cast<char>('0' + n / 10 % 10));
        put(static_cast<char>('0' + n % 10));
    }
    void glyph(uint8_t ch)
    {
        std::memcpy(p, glyphs[ch].bytes, sizeof glyphs[ch].bytes);
        p += glyphs[ch].length;
    }
};

int digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// PC colour order is blue-green-red from bit 0; ANSI is red-green-blue.
int ansi_colour(int pc) { return (pc & 2) | ((pc & 1) << 2) | ((pc & 4) >> 2); }

// ESC [ n letter, with n left out when it is 1.
int relative_length(int n) { return n == 1 ? 3 : 2 + digits(n) + 1; }
void relative(writer& w, int n, char letter)
{
    w.put("\x1b[");
    if (n != 1)
        w.number(n);
    w.put(letter);
}

int cup_length(int row, int column)
{
    if (column == 1)
        return row == 1 ? 3 : 3 + digits(row);
    return 4 + digits(row) + digits(column);
}
void cup(writer& w, int row, int column)
{
    w.put("\x1b[");
    if (row != 1 || column != 1)
        w.number(row);
    if (column != 1) {
        w.put(';');
        w.number(column);
    }
    w.put('H');
}

// Moves the terminal's cursor to (row, column) by the shortest sequence.
void move_cursor(writer& w, tty_view& view, int row, int column)
{
    enum { by_cup, by_cr, by_right, by_left, by_down, by_up } how = by_cup;
    int best = cup_length(row, column);
    auto consider = [&](decltype(how) option, int length) {
        if (length < best) {
            best = length;
            how = option;
        }
    };
    if (view.row == row && view.column != 0) {
        if (column > view.column)
            consider(by_right, relative_length(column - view.column));
        else if (column == 1)
            consider(by_cr, 1);
        else
            consider(by_left, relative_length(view.column - column));
    }
    if (view.column == column && view.row != 0) {
        if (row > view.row)
            consider(by_down, relative_length(row - view.row));
        else
            consider(by_up, relative_length(view.row - row));
    }
    switch (how) {
    case by_cup: cup(w, row, column); break;
    case by_cr: w.put('\r'); break;
    case by_right: relative(w, column - view.column, 'C'); break;
    case by_left: relative(w, view.column - column, 'D'); break;
    case by_down: relative(w, row - view.row, 'B'); break;
    case by_up: relative(w, view.row - row, 'A'); break;
    }
    view.row = row;
    view.column = column;
}

// The same, where most calls find the cursor in place already.
void move_to(writer& w, tty_view& view, int row, int column)
{
    if (view.row != row || view.column != column)
        move_cursor(w, view, row, column);
}

// How a cell looks on the terminal: its attribute (the default colours when
// drawing without colour), in reverse video when the 7-bit rule draws it as
// a solid block.
int look_of(const dc_cell& cell, const tty_flush& flush)
{
    int look = flush.colour ? cell.attr : default_attribute;
    if (flush.seven_bit && seven_bit_glyphs[cell.ch].kind == dc_seven_bit_glyph::reverse)
        look |= tty_reverse;
    return look;
}

// The look the terminal draws in.  Without colour nothing but reverse video
// is ever sent, so an unknown look is the default one.
int current_look(const tty_view& view, const tty_flush& flush)
{
    return !flush.colour && view.attribute < 0 ? default_attribute : view.attribute;
}

// The terminal to draw in `look`: nothing is sent when it does already.
void set_look(writer& w, tty_view& view, const tty_flush& flush, int look)
{
    if (current_look(view, flush) == look)
        return;
    w.p += sgr_change(view.attribute, look, w.p, flush.caps->colours);
    view.attribute = look;
    view.attribute_set = true;
}

// The terminal's byte for a glyph of the line-drawing set (0: it has none).
char line_byte(const tty_flush& flush, uint8_t ch)
{
    return flush.caps->line_map[static_cast<unsigned char>(seven_bit_glyphs[ch].byte) & 0x7F];
}

// Whether a cell is drawn in the terminal's line-drawing set.
bool in_line_set(const tty_flush& flush, uint8_t ch) { return line_drawn(ch) && line_byte(flush, ch) != 0; }

// A glyph by the 7-bit rule, switching between ASCII and the line-drawing
// set only where the glyphs change between them; a line glyph the terminal
// lacks is drawn as its ASCII look-alike.
void put_seven_bit(writer& w, tty_view& view, const tty_flush& flush, uint8_t ch)
{
    const tty_caps& caps = *flush.caps;
    bool line = in_line_set(flush, ch);
    if (line != view.line_set) {
        if (line && !view.line_enabled) {
            w.put(caps.line_enable.data(), caps.line_enable.size());
            view.line_enabled = true;
        }
        std::string_view change = line ? caps.line_on : caps.line_off;
        w.put(change.data(), change.size());
        view.line_set = line;
    }
    if (line)
        w.put(line_byte(flush, ch));
    else if (line_drawn(ch))
        w.put(line_look_alike(seven_bit_glyphs[ch].byte));
    else
        w.put(seven_bit_glyphs[ch].byte);
}

// One cell's glyph: UTF-8, or by the 7-bit rule.
void put_glyph(writer& w, tty_view& view, const tty_flush& flush, uint8_t ch)
{
    if (flush.seven_bit)
        put_seven_bit(w, view, flush, ch);
    else
        w.glyph(ch);
}

// The cells between the cursor and the next changed cell on its row are
// shown already; rewriting them is shorter than a move when they are few and
// in the look (and character set) the terminal draws in.
bool fill_gap(writer& w, tty_view& view, const dc_cell* row_cells, int column, const tty_flush& flush)
{
    int length = 0;
    int limit = relative_length(column - view.column);
    int look = current_look(view, flush);
    for (int c = view.column; c < column; ++c) {
        const dc_cell& each = row_cells[c - 1];
        if (look_of(each, flush) != look)
            return false;
        if (flush.seven_bit && in_line_set(flush, each.ch) != view.line_set)
            return false;
        length += flush.seven_bit ? 1 : glyphs[each.ch].length;
        if (length > limit)
            return false;
    }
    for (int c = view.column; c < column; ++c)
        put_glyph(w, view, flush, row_cells[c - 1].ch);
    view.column = column;
    return true;
}

// The modes the terminal is to be in, as far as it has them.
void set_modes(writer& w, tty_view& view, const tty_flush& flush, unsigned modes)
{
    for (const tty_mode_bytes& each : flush.caps->modes)
        if ((modes & each.mode) && !tty_has_mode(*flush.caps, each.mode))
            modes &= ~each.mode;
    w.p += tty_change_modes(view.modes, modes, w.p, *flush.caps);
    view.modes = modes;
}

// REP after the glyph just put at column c: the same cell in the columns
// after it, up to `last`, repeated by one sequence where that is shorter
// than the glyphs themselves.  Only an ASCII character is repeated: tmux
// repeats nothing else, and would cut every frame.  Returns the column of
// the last cell put.
int repeat_glyph(writer& w, const dc_cell* model_row, dc_cell* shown_row, int c, int last)
{
    const dc_cell& put = model_row[c - 1];
    if (put.ch < 0x20 || put.ch > 0x7E)
        return c;
    int more = 0;
    while (c + more < last && model_row[c + more] == put)
        ++more;
    if (more == 0 || 3 + digits(more) >= more * glyphs[put.ch].length)
        return c;
    relative(w, more, 'b');
    for (int i = 0; i < more; ++i)
        shown_row[c + i] = put;
    return c + more;
}

// Whether a row of the model looks like a row the terminal shows.
bool rows_look_alike(const dc_cell* model_row, const dc_cell* shown_row, int columns, bool colour)
{
    if (colour)
        return std::memcmp(model_row, shown_row, sizeof(dc_cell) * columns) == 0;
    for (int c = 0; c < columns; ++c)
        if (model_row[c].ch != shown_row[c].ch)
            return false;
    return true;
}

// The rows top..bottom that one scroll by `by` rows (1: up, as the Down key
// scrolls a list; -1: down) would bring into place, chosen where that saves
// the most rows from being drawn again.
struct scroll_band {
    int top = 0, bottom = 0, gain = 0;
};

scroll_band best_band(const tty_view& view, const dc_console_state& model, int rows, int columns, bool colour,
                      int by)
{
    scroll_band best, run;
    for (int r = 1; r <= rows + 1; ++r) {
        int from = r + by;
        bool moved = r <= rows && from >= 1 && from <= rows &&
                     rows_look_alike(model.screen[r - 1], view.shown[from - 1], columns, colour);
        if (moved) {
            bool changed = !rows_look_alike(model.screen[r - 1], view.shown[r - 1], columns, colour);
            if (run.gain == 0 && !changed)
                continue;  // unchanged rows at a band's start are left out
            if (run.gain == 0)
                run.top = r;
            if (changed) {
                ++run.gain;
                run.bottom = r;  // unchanged rows at its end too
            }
            continue;
        }
        if (run.gain > best.gain)
            best = run;
        run = scroll_band{};
    }
    return best;
}

// Scrolls the rows that the model shows moved by one row with the
// terminal's scrolling region (DECSTBM) and an index, so that a list
// scrolled by a key costs one row drawn, not all of them.
void scroll_moved_rows(writer& w, tty_view& view, const dc_console_state& model, const tty_flush& flush, int rows,
                       int columns)
{
    bool all_known = view.known_rows >= rows && view.known_columns >= columns &&
                     (flush.columns <= con_screen_width || view.blank_beyond) && rows >= 3;
    if (!all_known)
        return;
    scroll_band up = best_band(view, model, rows, columns, flush.colour, 1);
    scroll_band down = best_band(view, model, rows, columns, flush.colour, -1);
    bool upward = up.gain >= down.gain;
    const scroll_band& band = upward ? up : down;
    if (band.gain < 2)
        return;
    // The region: the band and the row that leaves it.
    int top = upward ? band.top : band.top - 1;
    int bottom = upward ? band.bottom + 1 : band.bottom;
    // The row that comes in is blank in the colours in effect: the default ones.
    set_look(w, view, flush, default_attribute);
    w.put("\x1b[");
    w.number(top);
    w.put(';');
    w.number(bottom);
    w.put('r');
    view.row = 0;  // DECSTBM homes the cursor on some terminals only
    view.column = 0;
    move_to(w, view, upward ? bottom : top, 1);
    std::string_view step = upward ? flush.caps->index : flush.caps->reverse_index;
    w.put(step.data(), step.size());
    w.put("\x1b[r");
    view.row = 0;
    view.column = 0;
    const dc_cell blank{' ', default_attribute};
    if (upward) {
        for (int r = top; r < bottom; ++r)
            std::memcpy(view.shown[r - 1], view.shown[r], sizeof view.shown[r - 1]);
        for (auto& each : view.shown[bottom - 1])
            each = blank;
    } else {
        for (int r = bottom; r > top; --r)
            std::memcpy(view.shown[r - 1], view.shown[r - 2], sizeof view.shown[r - 1]);
        for (auto& each : view.shown[top - 1])
            each = blank;
    }
}

}  // namespace

bool tty_has_mode(const tty_caps& caps, unsigned mode)
{
    for (const tty_mode_bytes& each : caps.modes)
        if (each.mode == mode)
            return mode == tty_mode_colours || !each.set.empty();
    return false;
}

size_t tty_change_modes(unsigned from, unsigned to, char* out, const tty_caps& caps)
{
    writer w{out};
    for (const tty_mode_bytes& each : caps.modes)
        if ((from ^ to) & each.mode) {
            std::string_view bytes = (to & each.mode) ? each.set : each.reset;
            w.put(bytes.data(), bytes.size());
        }
    return static_cast<size_t>(w.p - out);
}

size_t tty_reset_modes(unsigned modes, char* out, const tty_caps& caps)
{
    writer w{out};
    for (size_t i = caps.modes.size(); i-- > 0;)
        if (modes & caps.modes[i].mode)
            w.put(caps.modes[i].reset.data(), caps.modes[i].reset.size());
    return static_cast<size_t>(w.p - out);
}

size_t sgr_for(int look, char* out, int colours)
{
    writer w{out};
    bool blink = look & 0x80;
    bool reverse = look & tty_reverse;
    int fg = look & 0x0F;
    int bg = (look >> 4) & 0x07;
    if ((look & 0x7F) == default_attribute) {
        if (!blink && !reverse) {
            w.put("\x1b[m");
            return static_cast<size_t>(w.p - out);
        }
        w.put("\x1b[0");
    } else if (colours < 8) {
        // Monochrome: what stands out in colour stands out so.
        w.put("\x1b[0");
        if (fg & 8)
            w.put(";1");
        if (bg != 0)
            reverse = !reverse;
    } else {
        w.put("\x1b[0;");
        if ((fg & 8) && colours < 16)
            w.put("1;");
        w.number((fg & 8 && colours >= 16 ? 90 : 30) + ansi_colour(fg & 7));
        w.put(';');
        w.number(40 + ansi_colour(bg));
    }
    if (blink)
        w.put(";5");
    if (reverse)
        w.put(";7");
    w.put('m');
    return static_cast<size_t>(w.p - out);
}

size_t sgr_change(int from, int to, char* out, int colours)
{
    size_t length = sgr_for(to, out, colours);
    if (from == default_attribute && length > 4 && out[2] == '0' && out[3] == ';') {
        // Everything is off already: the leading reset goes.
        std::memmove(out + 2, out + 4, length - 4);
        return length - 2;
    }
    bool from_default = from < 0 || (from & 0x7F) == default_attribute;
    bool to_default = (to & 0x7F) == default_attribute;
    if (from_default || to_default || colours < 8 || ((from ^ to) & (0x80 | tty_reverse)))
        return length;
    auto foreground = [colours](int look) {
        int fg = look & 0x0F;
        return (fg & 8 && colours >= 16 ? 90 : 30) + ansi_colour(fg & 7);
    };
    auto bold = [colours](int look) { return colours < 16 && (look & 8); };
    auto background = [](int look) { return 40 + ansi_colour((look >> 4) & 7); };
    if (bold(from) != bold(to))
        return length;
    // Only the colours that change.
    writer w{out};
    w.put("\x1b[");
    if (foreground(from) != foreground(to))
        w.number(foreground(to));
    if (background(from) != background(to)) {
        if (foreground(from) != foreground(to))
            w.put(';');
        w.number(background(to));
    }
    w.put('m');
    return static_cast<size_t>(w.p - out);
}

int tty_lowest_drawn_row(const tty_view& view, bool colour)
{
    if (view.known_rows == 0 || view.known_columns == 0)
        return -1;
    for (int r = view.known_rows; r >= 1; --r) {
        const dc_cell* row = view.shown[r - 1];
        if (default_blank_row(row))
            continue;  // most rows, at a glance
        for (int c = 0; c < view.known_columns; ++c)
            if (!is_blank(row[c].ch) || (colour && (row[c].attr & 0x70) != 0))
                return r;
    }
    return 0;
}

void tty_end_cursor(int lowest, int rows, int columns, int& row, int& column, bool& scroll)
{
    scroll = false;
    if (row >= 1 && row <= rows && column >= 1 && column <= columns && row > lowest)
        return;
    column = 1;
    if (lowest < rows) {
        row = lowest + 1;
        return;
    }
    row = rows;
    scroll = true;
}

bool tty_locale_utf8(const char* lc_all, const char* lc_ctype, const char* lang)
{
    const char* name = nullptr;
    for (const char* each : {lc_all, lc_ctype, lang})
        if (each && *each) {
            name = each;
            break;
        }
    if (!name)
        return false;
    const char* codeset = std::strchr(name, '.');
    if (!codeset)
        return false;
    ++codeset;
    size_t length = std::strcspn(codeset, "@");
    return (length == 5 && dc_same_ignoring_case(codeset, "utf-8", 5)) ||
           (length == 4 && dc_same_ignoring_case(codeset, "utf8", 4));
}

namespace {

// A resized terminal may have moved the cursor and, reflowing its lines,
// the cells: everything is painted again.
void follow_size(tty_view& view, const tty_flush& flush)
{
    if (flush.rows == view.rows && flush.columns == view.columns)
        return;
    view.rows = flush.rows;
    view.columns = flush.columns;
    view.known_rows = 0;
    view.known_columns = 0;
    view.row = 0;
    view.column = 0;
    view.blank_beyond = false;
}

// The whole terminal cleared and homed: it shows blanks in the default
// colours, which the clear takes from the current background, so that is
// reset first.
void clear_terminal(writer& w, tty_view& view, const tty_flush& flush)
{
    set_look(w, view, flush, default_attribute);
    w.put("\x1b[H\x1b[2J");
    for (auto& row : view.shown)
        for (auto& each : row)
            each = dc_cell{' ', default_attribute};
    view.known_rows = con_screen_height;
    view.known_columns = con_screen_width;
    view.row = 1;
    view.column = 1;
    view.blank_beyond = true;
}

// Whether the terminal shows a cell as the model has it.  Without colour
// only the glyph shows (and, in 7-bit, the reverse video that goes with it).
bool shows(const tty_flush& flush, const dc_cell& shown, const dc_cell& want)
{
    return flush.colour ? shown == want : shown.ch == want.ch;
}

// The columns first..last of a row that hold its cells to draw (none when
// first > last).
struct row_span {
    int first = 1, last = 0;
};

// Row r's span of cells that the terminal may not show yet; columns is how
// many of them the terminal has.  On a row the terminal shows whole, only
// the span from the first to the last cell it does not show yet; most rows
// have none.
row_span changed_span(const tty_view& view, const dc_cell* model_row, int r, int columns, const tty_flush& flush)
{
    const dc_cell* shown_row = view.shown[r - 1];
    int known_columns = r <= view.known_rows ? view.known_columns : 0;
    row_span span{1, columns};
    if (known_columns >= columns) {
        if (flush.colour && std::memcmp(shown_row, model_row, sizeof(dc_cell) * columns) == 0)
            return row_span{};
        while (span.first <= span.last && shows(flush, shown_row[span.first - 1], model_row[span.first - 1]))
            ++span.first;
        while (span.last >= span.first && shows(flush, shown_row[span.last - 1], model_row[span.last - 1]))
            --span.last;
    }
    return span;
}

// The cells of row r in the span that the terminal does not show yet, drawn.
void draw_span(writer& w, tty_view& view, const dc_cell* model_row, int r, row_span span, const tty_flush& flush)
{
    dc_cell* shown_row = view.shown[r - 1];
    int known_columns = r <= view.known_rows ? view.known_columns : 0;
    for (int c = span.first; c <= span.last; ++c) {
        const dc_cell& want = model_row[c - 1];
        if (c <= known_columns && shows(flush, shown_row[c - 1], want))
            continue;
        if (!(view.row == r && view.column > 0 && view.column < c && fill_gap(w, view, model_row, c, flush)))
            move_to(w, view, r, c);
        set_look(w, view, flush, look_of(want, flush));
        put_glyph(w, view, flush, want.ch);
        shown_row[c - 1] = want;
        if (flush.caps->rep && !flush.seven_bit)
            c = repeat_glyph(w, model_row, shown_row, c, span.last);
        if (c < flush.columns) {
            view.column = c + 1;
        } else {
            // At the right margin with autowrap off the cursor stays put
            // on some terminals and not on others: take it as unknown.
            view.row = 0;
            view.column = 0;
        }
    }
}

// Where a span's tail starts: the run of cells in one look that ends it,
// when the span begins in another look (a window's row and then its
// shadow); past the span when it has none.
int tail_start(const dc_cell* model_row, row_span span, const tty_flush& flush)
{
    if (span.first >= span.last)
        return span.last + 1;
    int look = look_of(model_row[span.last - 1], flush);
    int start = span.last;
    while (start > span.first && look_of(model_row[start - 2], flush) == look)
        --start;
    return start > span.first ? start : span.last + 1;
}

// The rows' cells that the terminal does not show yet, drawn row by row;
// with tails_last each row's tail waits until every row's other cells are
// drawn, so that the tails of rows alike (the shadow down a window's side)
// go in one look, not in a switch of looks at every row's end.
void draw_rows(writer& w, tty_view& view, const dc_console_state& model, int rows, int columns,
               const tty_flush& flush, bool tails_last)
{
    std::array<row_span, con_screen_height> tails{};
    for (int r = 1; r <= rows; ++r) {
        const dc_cell* model_row = model.screen[r - 1];
        row_span span = changed_span(view, model_row, r, columns, flush);
        if (tails_last) {
            int start = tail_start(model_row, span, flush);
            tails[r - 1] = row_span{start, span.last};
            span.last = start - 1;
        }
        draw_span(w, view, model_row, r, span, flush);
    }
    if (tails_last)
        for (int r = 1; r <= rows; ++r)
            draw_span(w, view, model.screen[r - 1], r, tails[r - 1], flush);
}

// The other order's bytes, built here before the shorter order is chosen.
char other_order[tty_flush_capacity];

// The cursor to the model's, as far as the terminal reaches, when it shows;
// at the end of the run by tty_end_cursor's rule; then its shape, and shown.
void place_cursor(writer& w, tty_view& view, const dc_console_state& model, const tty_flush& flush, int rows,
                  int columns)
{
    bool visible = model.shape != dc_cursor_shape::hidden;
    int row = model.win_top + model.cur_y - 1;
    int column = model.win_left + model.cur_x - 1;
    if (flush.final && rows > 0 && columns > 0) {
        bool scroll = false;
        tty_end_cursor(tty_lowest_drawn_row(view, flush.colour), rows, flush.columns, row, column, scroll);
        move_to(w, view, row, column);
        if (scroll) {
            // The new line scrolls in in the default colours.
            set_look(w, view, flush, default_attribute);
            w.put('\n');
            view.row = 0;
            view.column = 0;
        }
    } else if (visible && rows > 0 && columns > 0) {
        move_to(w, view, row < rows ? row : rows, column < columns ? column : columns);
    }
    if (visible) {
        unsigned shaped = view.modes & ~(tty_mode_block_cursor | tty_mode_cursor_hidden);
        set_modes(w, view, flush, shaped | (model.shape == dc_cursor_shape::block ? tty_mode_block_cursor : 0));
    }
}

}  // namespace

size_t tty_render(tty_view& view, const dc_console_state& model, const tty_flush& flush, char* out)
{
    writer w{out};
    int rows = flush.rows < con_screen_height ? flush.rows : con_screen_height;
    int columns = flush.columns < con_screen_width ? flush.columns : con_screen_width;
    if (rows < 0)
        rows = 0;
    if (columns < 0)
        columns = 0;

    follow_size(view, flush);
    // Before drawing: autowrap off, the cursor hidden if it is to be.
    set_modes(w, view, flush,
              view.modes | tty_mode_wrap_off | (model.shape == dc_cursor_shape::hidden ? tty_mode_cursor_hidden : 0));
    if (flush.clear)
        clear_terminal(w, view, flush);
    if (flush.caps->scroll_region)
        scroll_moved_rows(w, view, model, flush, rows, columns);
    // The rows in both orders, tails with their rows and tails last; the
    // shorter goes out.
    tty_view tails_last = view;
    char* rows_start = w.p;
    draw_rows(w, view, model, rows, columns, flush, false);
    writer other{other_order};
    draw_rows(other, tails_last, model, rows, columns, flush, true);
    size_t other_length = static_cast<size_t>(other.p - other_order);
    if (other_length < static_cast<size_t>(w.p - rows_start)) {
        std::memcpy(rows_start, other_order, other_length);
        w.p = rows_start + other_length;
        view = tails_last;
    }
    view.known_rows = rows;
    view.known_columns = columns;
    // Between flushes the terminal is in ASCII: whatever else writes to it
    // (a message, the shell after a signal) comes out as itself.
    if (view.line_set) {
        w.put(flush.caps->line_off.data(), flush.caps->line_off.size());
        view.line_set = false;
    }
    place_cursor(w, view, model, flush, rows, columns);
    if (flush.bell)
        w.put('\a');
    return static_cast<size_t>(w.p - out);
}

// ---- the final screens -------------------------------------------------------

namespace {

// The most bytes one row of the final screens takes: per cell an SGR (12,
// never reverse video here)
// and a glyph (3), the closing reset and newline, and the glyph copy's room.
constexpr size_t row_capacity = con_screen_width * (12 + 3) + 8;

// A final screen is built here, then handed over in one piece.
char final_bytes[con_screen_height * row_capacity];

// Where a row's text ends: after its last cell that is not a blank.  Spaces
// go four cells at a time, as the trailing blanks of a screen mostly are.
int text_end(const dc_cell* row)
{
    int end = con_screen_width;
    while (end >= 4 && spaces_at(row + end - 4))
        end -= 4;
    while (end > 0 && is_blank(row[end - 1].ch))
        --end;
    return end;
}

// The rows as render_text and render_ansi put them: each row's bytes (from
// put_row), a newline after each, and the trailing blank rows dropped.
template <typename row_end, typename put_row>
size_t final_screen(const dc_console_state& model, row_end end_of, put_row put)
{
    writer w{final_bytes};
    char* kept = final_bytes;  // the end of the last row that is not blank
    for (const auto& row : model.screen) {
        int end = default_blank_row(row) ? 0 : end_of(row);
        if (end > 0) {
            put(w, row, end);
            kept = w.p + 1;
        }
        w.put('\n');
    }
    return static_cast<size_t>(kept - final_bytes);
}

}  // namespace

std::string_view render_text(const dc_console_state& model)
{
    size_t length = final_screen(model, text_end, [](writer& w, const dc_cell* row, int end) {
        const dc_cell* last = row + end;
        const dc_cell* last_four = row + con_screen_width - 4;  // where the row's last four start
        for (const dc_cell* each = row; each < last;) {
            if (each->ch != ' ') {
                w.glyph((each++)->ch);
                continue;
            }
            // A run of spaces, the most of a screen: four cells at a time,
            // then one by one.  The row's text ends in no blank, so the run
            // ends before `last`, and four cells that reach past `last` never
            // all hold spaces: only the row's own end bounds what is read.
            while (each <= last_four && spaces_at(each)) {
                w.put("    ");
                each += 4;
            }
            while (each->ch == ' ') {
                w.put(' ');
                ++each;
            }
        }
    });
    return {final_bytes, length};
}

std::string_view render_ansi(const dc_console_state& model)
{
    // A blank in the default colours looks like no cell at all.
    auto ansi_end = [](const dc_cell* row) {
        int end = con_screen_width;
        while (end > 0 && is_blank(row[end - 1].ch) &&
               (row[end - 1].attr & 0x7F) == default_attribute)
            --end;
        return end;
    };
    size_t length = final_screen(model, ansi_end, [](writer& w, const dc_cell* row, int end) {
        int attribute = default_attribute;
        for (int c = 0; c < end; ++c) {
            if (row[c].attr != attribute) {
                attribute = row[c].attr;
                w.p += sgr_for(attribute, w.p);
            }
            w.glyph(row[c].ch);
        }
        if (attribute != default_attribute)
            w.put("\x1b[m");
    });
    return {final_bytes, length};
}
