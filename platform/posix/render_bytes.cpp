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

void set_look(writer& w, tty_view& view, const tty_flush& flush, int look)
{
    if (current_look(view, flush) == look)
        return;
    w.p += sgr_for(look, w.p);
    view.attribute = look;
    view.attribute_set = true;
}

// A glyph by the 7-bit rule, switching between ASCII and the line-drawing
// set only where the glyphs change between them.
void put_seven_bit(writer& w, tty_view& view, uint8_t ch)
{
    bool line = line_drawn(ch);
    if (line != view.line_set) {
        if (line)
            w.put("\x1b(0");
        else
            w.put("\x1b(B");
        view.line_set = line;
    }
    w.put(seven_bit_glyphs[ch].byte);
}

// One cell's glyph: UTF-8, or by the 7-bit rule.
void put_glyph(writer& w, tty_view& view, const tty_flush& flush, uint8_t ch)
{
    if (flush.seven_bit)
        put_seven_bit(w, view, ch);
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
        if (flush.seven_bit && line_drawn(each.ch) != view.line_set)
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

void set_modes(writer& w, tty_view& view, unsigned modes)
{
    w.p += tty_change_modes(view.modes, modes, w.p);
    view.modes = modes;
}

}  // namespace

size_t tty_change_modes(unsigned from, unsigned to, char* out)
{
    writer w{out};
    for (const tty_mode_bytes& each : tty_modes)
        if ((from ^ to) & each.mode) {
            std::string_view bytes = (to & each.mode) ? each.set : each.reset;
            w.put(bytes.data(), bytes.size());
        }
    return static_cast<size_t>(w.p - out);
}

size_t tty_reset_modes(unsigned modes, char* out)
{
    writer w{out};
    for (size_t i = std::size(tty_modes); i-- > 0;)
        if (modes & tty_modes[i].mode)
            w.put(tty_modes[i].reset.data(), tty_modes[i].reset.size());
    return static_cast<size_t>(w.p - out);
}

size_t sgr_for(int look, char* out)
{
    writer w{out};
    bool blink = look & 0x80;
    bool reverse = look & tty_reverse;
    if ((look & 0x7F) == default_attribute) {
        if (!blink && !reverse) {
            w.put("\x1b[m");
            return static_cast<size_t>(w.p - out);
        }
        w.put("\x1b[0");
    } else {
        int fg = look & 0x0F;
        int bg = (look >> 4) & 0x07;
        w.put("\x1b[0;");
        w.number((fg & 8 ? 90 : 30) + ansi_colour(fg & 7));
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
}

// The whole terminal cleared and homed: it shows blanks in the default
// colours, which the clear takes from the current background, so that is
// reset first.
void clear_terminal(writer& w, tty_view& view, const tty_flush& flush)
{
    if (view.attribute != default_attribute && (flush.colour || view.attribute >= 0))
        set_look(w, view, flush, default_attribute);
    w.put("\x1b[H\x1b[2J");
    for (auto& row : view.shown)
        for (auto& each : row)
            each = dc_cell{' ', default_attribute};
    view.known_rows = con_screen_height;
    view.known_columns = con_screen_width;
    view.row = 1;
    view.column = 1;
}

// Whether the terminal shows a cell as the model has it.  Without colour
// only the glyph shows (and, in 7-bit, the reverse video that goes with it).
bool shows(const tty_flush& flush, const dc_cell& shown, const dc_cell& want)
{
    return flush.colour ? shown == want : shown.ch == want.ch;
}

// Row r's cells that the terminal does not show yet, drawn; columns is how
// many of them the terminal has.
void draw_row(writer& w, tty_view& view, const dc_cell* model_row, int r, int columns, const tty_flush& flush)
{
    dc_cell* shown_row = view.shown[r - 1];
    int known_columns = r <= view.known_rows ? view.known_columns : 0;
    // On a row the terminal shows whole, only the span from the first to
    // the last cell it does not show yet is walked; most rows have none.
    int first = 1, last = columns;
    if (known_columns >= columns) {
        if (flush.colour && std::memcmp(shown_row, model_row, sizeof(dc_cell) * columns) == 0)
            return;
        while (first <= last && shows(flush, shown_row[first - 1], model_row[first - 1]))
            ++first;
        while (last >= first && shows(flush, shown_row[last - 1], model_row[last - 1]))
            --last;
    }
    for (int c = first; c <= last; ++c) {
        const dc_cell& want = model_row[c - 1];
        if (c <= known_columns && shows(flush, shown_row[c - 1], want))
            continue;
        if (!(view.row == r && view.column > 0 && view.column < c && fill_gap(w, view, model_row, c, flush)))
            move_to(w, view, r, c);
        set_look(w, view, flush, look_of(want, flush));
        put_glyph(w, view, flush, want.ch);
        shown_row[c - 1] = want;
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

// The cursor to the model's, as far as the terminal reaches, when it shows
// or the run ends; then its shape, and shown.
void place_cursor(writer& w, tty_view& view, const dc_console_state& model, const tty_flush& flush, int rows,
                  int columns)
{
    bool visible = model.shape != dc_cursor_shape::hidden;
    int row = model.win_top + model.cur_y - 1;
    int column = model.win_left + model.cur_x - 1;
    if (flush.final && rows > 0 && columns > 0) {
        // The end of the run: what the shell prints next must land below
        // the drawing.  The console's cursor stays where it is when the
        // terminal has that cell and nothing is drawn on its row or below;
        // else the cursor goes to column 1 below the lowest row drawn, a
        // line feed at the terminal's last row scrolling a new one up.
        int lowest = tty_lowest_drawn_row(view, flush.colour);
        if (row > lowest && row <= flush.rows && column <= flush.columns) {
            move_to(w, view, row, column);
        } else if (lowest < flush.rows) {
            move_to(w, view, lowest + 1, 1);
        } else {
            move_to(w, view, flush.rows, 1);
            w.put('\n');
            view.known_rows = 0;  // every row moved up one
        }
    } else if (visible && rows > 0 && columns > 0) {
        move_to(w, view, row < rows ? row : rows, column < columns ? column : columns);
    }
    if (visible) {
        unsigned shaped = view.modes & ~(tty_mode_block_cursor | tty_mode_cursor_hidden);
        set_modes(w, view, shaped | (model.shape == dc_cursor_shape::block ? tty_mode_block_cursor : 0));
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
    set_modes(w, view, view.modes | tty_mode_wrap_off |
                           (model.shape == dc_cursor_shape::hidden ? tty_mode_cursor_hidden : 0));
    if (flush.clear)
        clear_terminal(w, view, flush);
    for (int r = 1; r <= rows; ++r)
        draw_row(w, view, model.screen[r - 1], r, columns, flush);
    view.known_rows = rows;
    view.known_columns = columns;
    // Between flushes the terminal is in ASCII: whatever else writes to it
    // (a message, the shell after a signal) comes out as itself.
    if (view.line_set) {
        w.put("\x1b(B");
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
