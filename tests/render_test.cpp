// The renderers' bytes: golden bytes of tty flushes for small scenes, a
// small terminal emulator that replays random flushes (UTF-8 and 7-bit) and
// must end up showing the model, the text and ansi final screens, the CP437
// and 7-bit tables, the locale's character set, and the I/O path (one write
// per flush, restore at close, on an ending signal and around a stop, the
// alternate screen, a final screen that cannot be written).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <daycount/platform/console.h>
#include <daycount/platform/console_render.h>

#include "platform/core/console_state.h"
#include "platform/core/cp437.h"
#include "platform/posix/render_bytes.h"
#include "platform/posix/seven_bit_glyphs.h"

namespace {

// ---- a terminal, as far as the renderer may rely on one ------------------

// Colours as the terminal holds them: SGR numbers, 39/49 the defaults.
struct colours {
    int fg = 39, bg = 49;
    bool blink = false;
    bool reverse = false;
    bool operator==(const colours&) const = default;
};

// What a PC attribute must look like, worked out from the PC and ANSI colour
// orders themselves: 0x07 is the terminal's default colours.
colours expected_colours(uint8_t attribute)
{
    static const int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    colours c;
    c.blink = attribute & 0x80;
    if ((attribute & 0x7F) == 0x07)
        return c;
    int fg = attribute & 0x0F;
    c.fg = (fg >= 8 ? 90 : 30) + ansi_of_pc[fg & 7];
    c.bg = 40 + ansi_of_pc[(attribute >> 4) & 7];
    return c;
}

// The cell a CP437 byte must show: its UTF-8 glyph, or under the 7-bit rule
// its ASCII character, or "L" and the byte of the line-drawing set.
std::string expected_glyph(uint8_t ch, bool seven_bit)
{
    if (!seven_bit)
        return cp437_utf8[ch];
    const dc_seven_bit_glyph& g = seven_bit_glyphs[ch];
    std::string one(1, g.byte);
    return g.kind == dc_seven_bit_glyph::line ? "L" + one : one;
}

// Replays bytes with the rules of an xterm-like terminal and records
// anything the renderer must never do: a control byte it does not
// understand, a move or a glyph outside the terminal, a glyph written at the
// right margin with autowrap on, and in 7-bit mode a byte above 0x7E.
struct fake_terminal {
    int rows, columns;
    std::vector<std::string> glyphs;
    std::vector<colours> looks;
    int row = 1, column = 1;
    colours now;
    bool wrap = true, visible = true;
    bool seven_bit = false;  // only ASCII may arrive
    bool line_set = false;   // ESC ( 0 is in effect
    int shape = 0, bells = 0;
    int region_top = 1, region_bottom = 0;  // the scrolling region (0: the last row)
    std::string last_glyph;  // what REP repeats: an ASCII character only, as tmux does
    int whole_scrolls = 0;   // rows the whole screen scrolled up by
    std::string fault;

    fake_terminal(int r, int c) : rows(r), columns(c), glyphs(r * c, "?"), looks(r * c) {}

    void resize(int r, int c)
    {
        std::vector<std::string> g(r * c, "?");
        std::vector<colours> l(r * c);
        for (int y = 0; y < r && y < rows; ++y)
            for (int x = 0; x < c && x < columns; ++x) {
                g[y * c + x] = glyphs[y * columns + x];
                l[y * c + x] = looks[y * columns + x];
            }
        rows = r;
        columns = c;
        glyphs.swap(g);
        looks.swap(l);
        row = std::min(row, rows);
        column = std::min(column, columns);
    }

    void fail(const std::string& what)
    {
        if (fault.empty())
            fault = what;
    }

    int bottom_of_region() const { return region_bottom == 0 ? rows : region_bottom; }

    // The region's rows move up (by 1) or down (by -1); a blank row comes in.
    void scroll(int by)
    {
        int top = region_top, bottom = bottom_of_region();
        auto row_of = [&](int r) { return glyphs.begin() + (r - 1) * columns; };
        auto look_row = [&](int r) { return looks.begin() + (r - 1) * columns; };
        if (by > 0) {
            for (int r = top; r < bottom; ++r) {
                std::copy(row_of(r + 1), row_of(r + 1) + columns, row_of(r));
                std::copy(look_row(r + 1), look_row(r + 1) + columns, look_row(r));
            }
        } else {
            for (int r = bottom; r > top; --r) {
                std::copy(row_of(r - 1), row_of(r - 1) + columns, row_of(r));
                std::copy(look_row(r - 1), look_row(r - 1) + columns, look_row(r));
            }
        }
        if (by > 0 && top == 1 && bottom == rows)
            ++whole_scrolls;
        int blank = by > 0 ? bottom : top;
        std::fill(row_of(blank), row_of(blank) + columns, " ");
        std::fill(look_row(blank), look_row(blank) + columns, colours{now.fg, now.bg, false, false});
    }

    void move(int r, int c)
    {
        if (r < 1 || c < 1 || r > rows || c > columns)
            fail("move outside to " + std::to_string(r) + "," + std::to_string(c));
        row = std::clamp(r, 1, rows);
        column = std::clamp(c, 1, columns);
    }

    void sgr(const std::vector<int>& params)
    {
        if (params.empty()) {
            now = colours{};
            return;
        }
        for (int p : params) {
            if (p == 0)
                now = colours{};
            else if (p == 5)
                now.blink = true;
            else if (p == 7)
                now.reverse = true;
            else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97))
                now.fg = p;
            else if (p >= 40 && p <= 47)
                now.bg = p;
            else
                fail("SGR " + std::to_string(p));
        }
    }

    void csi(const std::string& body)
    {
        char final = body.back();
        std::string params = body.substr(0, body.size() - 1);
        if (body == "?7l" || body == "?7h") {
            wrap = final == 'h';
            return;
        }
        if (body == "?25l" || body == "?25h") {
            visible = final == 'h';
            return;
        }
        if (final == 'q' && params.size() >= 2 && params.back() == ' ') {
            shape = std::stoi(params);
            return;
        }
        std::vector<int> numbers;
        size_t at = 0;
        while (at <= params.size() && !params.empty()) {
            size_t end = params.find(';', at);
            std::string one = params.substr(at, end == std::string::npos ? end : end - at);
            if (one.find_first_not_of("0123456789") != std::string::npos) {
                fail("CSI " + body);
                return;
            }
            numbers.push_back(one.empty() ? 0 : std::stoi(one));
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        auto arg = [&](size_t i) { return i < numbers.size() && numbers[i] > 0 ? numbers[i] : 1; };
        switch (final) {
        case 'H': move(arg(0), arg(1)); break;
        case 'A': move(row - arg(0), column); break;
        case 'B': move(row + arg(0), column); break;
        case 'C': move(row, column + arg(0)); break;
        case 'D': move(row, column - arg(0)); break;
        case 'm': sgr(numbers); break;
        case 'b':
            if (last_glyph.empty())
                fail("REP after no glyph");
            // tmux repeats nothing after a glyph outside ASCII.
            if (last_glyph.size() == 1 && static_cast<unsigned char>(last_glyph[0]) < 0x80)
                for (int n = arg(0); n > 0; --n)
                    put(last_glyph);
            break;
        case 'r':
            region_top = numbers.empty() ? 1 : arg(0);
            region_bottom = numbers.size() < 2 ? 0 : arg(1);
            if (region_top >= bottom_of_region() || bottom_of_region() > rows)
                fail("DECSTBM " + body);
            row = 1;
            column = 1;
            break;
        case 'J':
            if (numbers.size() != 1 || numbers[0] != 2)
                fail("ED " + body);
            for (int i = 0; i < rows * columns; ++i) {
                glyphs[i] = " ";
                looks[i] = colours{now.fg, now.bg, false, false};
            }
            break;
        default: fail("CSI " + body);
        }
    }

    void put(const std::string& glyph)
    {
        if (row > rows || column > columns) {
            fail("glyph outside");
            return;
        }
        glyphs[(row - 1) * columns + column - 1] = glyph;
        looks[(row - 1) * columns + column - 1] = now;
        last_glyph = glyph;
        if (column < columns)
            ++column;
        else if (wrap)
            fail("glyph at the right margin with autowrap on");
    }

    void feed(const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size();) {
            unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (seven_bit && b > 0x7E) {
                fail("byte " + std::to_string(b) + " in 7-bit mode");
                return;
            }
            if (b == 0x1B && i + 2 < bytes.size() && bytes[i + 1] == '(') {
                if (bytes[i + 2] == '0' || bytes[i + 2] == 'B')
                    line_set = bytes[i + 2] == '0';
                else
                    fail("character set " + bytes.substr(i + 2, 1));
                i += 3;
            } else if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == 'M') {
                if (row == region_top)
                    scroll(-1);
                else if (row > 1)
                    --row;
                i += 2;
            } else if (b == 0x1B) {
                if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
                    fail("ESC without [");
                    return;
                }
                size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E))
                    ++end;
                if (end >= bytes.size()) {
                    fail("unfinished CSI");
                    return;
                }
                csi(bytes.substr(i + 2, end - i - 1));
                i = end + 1;
            } else if (b == '\r') {
                column = 1;
                ++i;
            } else if (b == '\a') {
                ++bells;
                ++i;
            } else if (b == '\n') {
                // As the terminal's output processing gives it: CR LF.
                column = 1;
                if (row == bottom_of_region())
                    scroll(1);
                else if (row < rows)
                    ++row;
                ++i;
            } else if (b < 0x20 || b == 0x7F) {
                fail("control byte " + std::to_string(b));
                ++i;
            } else if (line_set && b >= 0x5F && b <= 0x7E) {
                put("L" + bytes.substr(i, 1));
                ++i;
            } else {
                size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                put(bytes.substr(i, length));
                i += length;
            }
        }
    }

    // Empty when the terminal shows the model's visible part (moved up by
    // the rows the whole screen scrolled).
    std::string differs_from_model(bool colour) const
    {
        for (int r = 1 + whole_scrolls; r <= std::min(rows, con_screen_height); ++r)
            for (int c = 1; c <= std::min(columns, con_screen_width); ++c) {
                const dc_cell& want = dc_console.screen[r - 1][c - 1];
                int at = (r - 1 - whole_scrolls) * columns + c - 1;
                const std::string& glyph = glyphs[at];
                colours look = looks[at];
                colours should = colour ? expected_colours(want.attr) : colours{};
                should.reverse =
                    seven_bit && seven_bit_glyphs[want.ch].kind == dc_seven_bit_glyph::reverse;
                if (glyph != expected_glyph(want.ch, seven_bit) || !(look == should))
                    return "cell " + std::to_string(r) + "," + std::to_string(c) + " shows '" +
                           glyph + "'";
            }
        return {};
    }
};

class RenderTty : public ::testing::Test {
protected:
    void SetUp() override { console_reset(); }

    std::string flush(tty_flush how = {})
    {
        size_t n = tty_render(view, dc_console, how, buffer.data());
        EXPECT_LE(n, tty_flush_capacity);
        return std::string(buffer.data(), n);
    }
    // The terminal as after the start-up's whole-screen clear.
    std::string start_cleared(bool colour = true)
    {
        tty_flush how;
        how.clear = true;
        how.colour = colour;
        return flush(how);
    }
    void at(int column, int row, uint8_t attribute, const char* text)
    {
        con_goto(column, row);
        dc_console.attribute = attribute;
        con_puts(text);
    }

    tty_view view;
    std::vector<char> buffer = std::vector<char>(tty_flush_capacity);
};

TEST_F(RenderTty, ClearedScreenIsModesClearAndTheDrawnCellsOnly)
{
    con_clear();
    at(3, 2, 0x07, "Hi");
    EXPECT_EQ(start_cleared(), "\x1b[?7l\x1b[m\x1b[H\x1b[2J\x1b[2;3HHi");
    EXPECT_EQ(flush(), "") << "nothing changed, nothing sent";
}

TEST_F(RenderTty, ChangedCellIsOneMoveOneSgrOneGlyph)
{
    start_cleared();
    at(10, 5, 0x1E, "A");
    EXPECT_EQ(flush(), "\x1b[5;10H\x1b[93;44mA");
}

TEST_F(RenderTty, AdjacentCellsNeedNoMoveAndSgrComesOnlyWithAChange)
{
    start_cleared();
    at(1, 3, 0x1F, "ab");
    dc_console.attribute = 0x1E;
    con_puts("cd\r\nef");
    EXPECT_EQ(flush(), "\x1b[3H\x1b[97;44mab\x1b[93mcd\x1b[4Hef");
}

TEST_F(RenderTty, GapToTheNextChangeIsRewrittenOnlyWhenShorterThanAMove)
{
    struct gap_case {
        int cells;
        uint8_t gap_attribute;
        const char* bytes;
    };
    const gap_case cases[] = {
        {1, 0x07, "\x1b[2;10HX Y"},
        {3, 0x07, "\x1b[2;10HX   Y"},
        {4, 0x07, "\x1b[2;10HX    Y"},
        {5, 0x07, "\x1b[2;10HX\x1b[5CY"},
        {12, 0x07, "\x1b[2;10HX\x1b[12CY"},
        // A gap in another attribute is moved over, not rewritten.  (The
        // first flush drew it, so the cursor starts just after it.)
        {1, 0x17, "\x1b[2D\x1b[mX\x1b[CY"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.cells);
        console_reset();
        view = tty_view{};
        con_cursor(0);  // no cursor placement at the end
        for (int c = 0; c < each.cells; ++c)
            dc_console.screen[1][10 + c].attr = each.gap_attribute;
        start_cleared();
        dc_console.screen[1][9] = dc_cell{'X', 0x07};
        dc_console.screen[1][10 + each.cells] = dc_cell{'Y', 0x07};
        EXPECT_EQ(flush(), each.bytes);
    }
}

// Each row's tail in another look (a shadow) is drawn after every row's
// other cells when that order is the shorter, so that the looks switch
// twice, not twice a row; else the rows go one by one.
TEST_F(RenderTty, TailsOfRowsInAnotherLookGoLastWhereThatIsShorter)
{
    struct tail_case {
        const char* name;
        int column, row;
        uint8_t tail_attribute;
        const char* tail;
        const char* bytes;
    };
    const tail_case cases[] = {
        {"shadow: tails last", 1, 2, 0x00, "\xdb",
         "\x1b[B\x1b[37;44mab\x1b[3Hab\x1b[A\x1b[30;40m█\x1b[3;3H█"},
        {"a short switch and long moves: row by row", 60, 12, 0x13, "c",
         "\x1b[12;60H\x1b[37;44mab\x1b[36mc\x1b[13;60H\x1b[37mab\x1b[36mc"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        console_reset();
        view = tty_view{};
        con_cursor(0);  // no cursor placement at the end
        start_cleared();
        for (int r = each.row; r <= each.row + 1; ++r) {
            at(each.column, r, 0x17, "ab");
            dc_console.attribute = each.tail_attribute;
            con_puts(each.tail);
        }
        EXPECT_EQ(flush(), each.bytes);
    }
}

// Fewer than 16 colours: bright as bold; none: what stands out in colour
// (a background, a bright foreground) as reverse video and bold.
TEST_F(RenderTty, ColoursOfTerminalsWithEightColoursOrNone)
{
    struct {
        int colours, look;
        const char* sgr;
    } const cases[] = {
        {8, 0x1F, "\x1b[0;1;37;44m"},   // bright white on blue
        {8, 0x1E, "\x1b[0;1;33;44m"},   // yellow
        {8, 0x17, "\x1b[0;37;44m"},     // grey on blue: no bold
        {8, 0x08, "\x1b[0;1;30;40m"},   // a shadow's dark grey
        {8, 0x07, "\x1b[m"},
        {0, 0x1F, "\x1b[0;1;7m"},       // a window's frame
        {0, 0x17, "\x1b[0;7m"},
        {0, 0x0E, "\x1b[0;1m"},         // yellow on black
        {0, 0x08 | tty_reverse, "\x1b[0;1;7m"},
        {0, 0x10 | tty_reverse, "\x1b[0m"},  // reverse of reverse
        {0, 0x9F, "\x1b[0;1;5;7m"},
    };
    char out[20];
    for (const auto& each : cases) {
        SCOPED_TRACE(each.look);
        EXPECT_EQ(std::string(out, sgr_for(each.look, out, each.colours)), each.sgr) << each.colours;
    }
}

// A list scrolled by one row: the rows that moved scroll in the terminal's
// scrolling region, and only the row that came in is drawn.
TEST_F(RenderTty, OneRowScrollUsesTheScrollingRegion)
{
    tty_caps caps;
    caps.scroll_region = true;
    tty_flush how;
    how.caps = &caps;
    how.clear = true;
    con_cursor(0);
    char line[16];
    for (int row = 3; row <= 12; ++row) {
        std::snprintf(line, sizeof line, "row %02d", row);
        at(5, row, 0x1F, line);
    }
    flush(how);
    how.clear = false;
    for (int row = 3; row <= 12; ++row) {
        std::snprintf(line, sizeof line, "row %02d", row + 1);
        at(5, row, 0x1F, line);
    }
    EXPECT_EQ(flush(how), "\x1b[m\x1b[3;12r\x1b[12H\n\x1b[r\x1b[12;5H\x1b[97;44mrow 13");
    for (int row = 3; row <= 12; ++row) {
        std::snprintf(line, sizeof line, "row %02d", row);
        at(5, row, 0x1F, line);
    }
    EXPECT_EQ(flush(how), "\x1b[m\x1b[3;12r\x1b[3H\x1bM\x1b[r\x1b[3;5H\x1b[97;44mrow 03");
}

// REP where a run of one cell is longer than the sequence.
TEST_F(RenderTty, RunsOfOneCellAreRepeatedWhereTheTerminalHasRep)
{
    tty_caps caps;
    caps.rep = true;
    tty_flush how;
    how.caps = &caps;
    how.clear = true;
    con_cursor(0);
    flush(how);
    how.clear = false;
    at(1, 2, 0x07, "----------");
    at(1, 3, 0x07, "xx");
    at(1, 4, 0x07, "\xcd\xcd\xcd\xcd\xcd\xcd");  // six ═
    EXPECT_EQ(flush(how), "\x1b[B-\x1b[9b\x1b[3Hxx\x1b[4H══════")
        << "two x: shorter as they are; ═ never, as tmux repeats ASCII only";
}

// From one look to the next only what changes, where the rest carries over.
TEST(RenderSgrChange, SendsOnlyWhatChangesWhereTheRestCarriesOver)
{
    struct {
        int from, to, colours;
        const char* sgr;
    } const cases[] = {
        {0x07, 0x1F, 16, "\x1b[97;44m"},           // from all off: no reset
        {-1, 0x1F, 16, "\x1b[0;97;44m"},           // from unknown: the reset
        {0x1F, 0x1E, 16, "\x1b[93m"},              // the foreground alone
        {0x1F, 0x0F, 16, "\x1b[40m"},              // the background alone
        {0x1F, 0x08, 16, "\x1b[90;40m"},
        {0x1F, 0x1E, 8, "\x1b[33m"},               // both bold
        {0x1F, 0x17, 8, "\x1b[0;37;44m"},          // bold goes: reset
        {0x17, 0x1F, 8, "\x1b[0;1;37;44m"},        // bold comes
        {0x1F, 0x9F, 16, "\x1b[0;97;44;5m"},       // blink comes
        {0x9F, 0x1F, 16, "\x1b[0;97;44m"},         // blink goes
        {0x1F, 0x1F | 0x100, 16, "\x1b[0;97;44;7m"},  // reverse video comes
        {0x1F, 0x07, 16, "\x1b[m"},                // to the default colours
        {0x07, 0x07 | 0x100, 16, "\x1b[7m"},
        {0x1F, 0x1E, 2, "\x1b[0;1;7m"},            // monochrome: always whole
    };
    char out[16];
    for (const auto& each : cases)
        EXPECT_EQ(std::string(out, sgr_change(each.from, each.to, out, each.colours)), each.sgr)
            << std::hex << each.from << " to " << each.to << ", " << std::dec << each.colours << " colours";
}

TEST_F(RenderTty, ColoursFollowThePcOrderBrightForegroundsAndBlink)
{
    const int fg_codes[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    const int bg_codes[8] = {40, 44, 42, 46, 41, 45, 43, 47};
    char out[16];
    for (int fg = 0; fg < 16; ++fg) {
        std::string want = "\x1b[0;" + std::to_string(fg_codes[fg]) + ";44m";
        EXPECT_EQ(std::string(out, sgr_for(0x10 | fg, out)), want) << "foreground " << fg;
    }
    for (int bg = 0; bg < 8; ++bg) {
        std::string want = "\x1b[0;97;" + std::to_string(bg_codes[bg]) + "m";
        EXPECT_EQ(std::string(out, sgr_for(bg << 4 | 0x0F, out)), want) << "background " << bg;
    }
    EXPECT_EQ(std::string(out, sgr_for(0x07, out)), "\x1b[m");
    EXPECT_EQ(std::string(out, sgr_for(0x87, out)), "\x1b[0;5m");
    EXPECT_EQ(std::string(out, sgr_for(0x9F, out)), "\x1b[0;97;44;5m");
    EXPECT_EQ(std::string(out, sgr_for(0x00, out)), "\x1b[0;30;40m");
}

TEST_F(RenderTty, NoColourSendsNoSgrAndIgnoresAttributeChanges)
{
    EXPECT_EQ(start_cleared(false), "\x1b[?7l\x1b[H\x1b[2J");
    at(10, 5, 0x1E, "A");
    tty_flush plain;
    plain.colour = false;
    EXPECT_EQ(flush(plain), "\x1b[5;10HA");
    dc_console.screen[4][9].attr = 0x4F;
    EXPECT_EQ(flush(plain), "");
}

TEST_F(RenderTty, CursorShapeSequences)
{
    struct shape_case {
        int from, to;
        const char* bytes;
    };
    const shape_case cases[] = {
        {2, 0, "\x1b[?25l"}, {0, 2, "\x1b[?25h"},          {2, 1, "\x1b[2 q"},
        {0, 1, "\x1b[2 q\x1b[?25h"}, {1, 2, "\x1b[0 q"}, {1, 0, "\x1b[?25l"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::to_string(each.from) + " to " + std::to_string(each.to));
        console_reset();
        view = tty_view{};
        con_cursor(each.from);
        start_cleared();
        con_cursor(each.to);
        EXPECT_EQ(flush(), each.bytes);
    }
}

TEST_F(RenderTty, BellRingsOnceWithTheFlushThatCarriesIt)
{
    start_cleared();
    tty_flush ring;
    ring.bell = true;
    EXPECT_EQ(flush(ring), "\a");
    EXPECT_EQ(flush(), "");
}

TEST_F(RenderTty, FinalFlushPlacesEvenAHiddenCursor)
{
    con_cursor(0);
    start_cleared();
    con_goto(1, 22);
    EXPECT_EQ(flush(), "");
    tty_flush last;
    last.final = true;
    EXPECT_EQ(flush(last), "\x1b[22H");
}

TEST_F(RenderTty, SmallTerminalGetsWhatFitsWithoutWrappingOrMovingOutside)
{
    con_clear();
    for (int row : {5, 20, 22}) {
        con_goto(1, row);
        dc_console.attribute = static_cast<uint8_t>(0x10 + row % 16);
        for (int c = 0; c < con_screen_width; ++c)
            con_puts(c % 2 ? "\xcd" : "x");  // the last cell wraps the model's cursor
    }
    con_goto(75, 22);
    fake_terminal terminal(20, 70);
    tty_flush small;
    small.rows = 20;
    small.columns = 70;
    small.clear = true;
    std::string bytes = flush(small);
    terminal.feed(bytes);
    EXPECT_EQ(terminal.fault, "");
    EXPECT_EQ(terminal.differs_from_model(true), "");
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    EXPECT_EQ(terminal.row, 20);
    EXPECT_EQ(terminal.column, 70) << "the cursor as near its place as fits";
}

TEST_F(RenderTty, UnknownTerminalIsPaintedWhole)
{
    at(30, 12, 0x4E, "warning");
    fake_terminal terminal(25, 80);  // shows '?' everywhere
    terminal.feed(flush());
    EXPECT_EQ(terminal.fault, "");
    EXPECT_EQ(terminal.differs_from_model(true), "");
}

// Random scenes, clears, terminal sizes (resized between flushes) and colour
// settings: after every flush the terminal shows the model, the cursor is
// where the console's is, and nothing was sent that a terminal could
// misdraw (in 7-bit mode: nothing but ASCII).
void random_flushes(tty_view& view, const std::function<std::string(tty_flush)>& flush,
                    bool seven_bit, unsigned seed, const tty_caps& caps = tty_builtin_caps)
{
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int sizes[][2] = {{25, 80}, {20, 70}, {30, 100}, {24, 80}, {25, 79}, {1, 1}};
    for (int run = 0; run < 150; ++run) {
        SCOPED_TRACE(run);
        console_reset();
        view = tty_view{};
        bool colour = run % 3 != 0;
        int size = pick(0, 5);
        fake_terminal terminal(sizes[size][0], sizes[size][1]);
        terminal.seven_bit = seven_bit;
        for (int step = 0; step < 12; ++step) {
            bool whole_clear = false;
            for (int change = pick(1, 6); change > 0; --change) {
                switch (pick(0, 7)) {
                case 7: {
                    // A list in a window scrolled by a row, up or down.
                    int left = pick(1, 10), top = pick(1, 5);
                    con_window(left, top, pick(70, 80), pick(15, 25));
                    if (pick(0, 1) == 0) {
                        con_goto(1, dc_console.win_bottom - dc_console.win_top + 1);
                        con_puts("\nnew row");
                    } else {
                        dc_cell cells[80 * 25];
                        int width = dc_console.win_right - dc_console.win_left + 1;
                        con_read_rect(dc_console.win_left, dc_console.win_top, dc_console.win_right,
                                      dc_console.win_bottom - 1, cells);
                        con_write_rect(dc_console.win_left, dc_console.win_top + 1, dc_console.win_right,
                                       dc_console.win_bottom, cells);
                        for (int c = 0; c < width; ++c)
                            cells[c] = dc_cell{'-', dc_console.attribute};
                        con_write_rect(dc_console.win_left, dc_console.win_top, dc_console.win_right,
                                       dc_console.win_top, cells);
                    }
                    break;
                }
                case 0: {
                    int left = pick(1, 80), top = pick(1, 25);
                    con_window(left, top, pick(left, 80), pick(top, 25));
                    break;
                }
                case 1: con_window(1, 1, 80, 25); break;
                case 2:
                    whole_clear = whole_clear || (dc_console.win_left == 1 && dc_console.win_top == 1 &&
                                  dc_console.win_right == 80 && dc_console.win_bottom == 25);
                    con_clear();
                    break;
                case 3: con_goto(pick(1, 80), pick(1, 25)); break;
                case 4: dc_console.attribute = static_cast<uint8_t>(pick(0, 255)); break;
                case 5: con_cursor(pick(0, 2)); break;
                default: {
                    std::string text;
                    for (int n = pick(1, 120); n > 0; --n) {
                        int byte = pick(1, 255);
                        text += static_cast<char>(byte == 7 ? 'g' : byte);
                    }
                    con_puts(text.c_str());
                }
                }
            }
            if (pick(0, 4) == 0) {
                int s = pick(0, 5);
                terminal.resize(sizes[s][0], sizes[s][1]);
            }
            tty_flush how;
            how.rows = terminal.rows;
            how.columns = terminal.columns;
            how.colour = colour;
            how.clear = whole_clear;
            how.final = step == 11;
            how.seven_bit = seven_bit;
            how.caps = &caps;
            terminal.feed(flush(how));
            ASSERT_EQ(terminal.fault, "") << "step " << step;
            ASSERT_EQ(terminal.differs_from_model(colour), "") << "step " << step;
            bool visible = dc_console.shape != dc_cursor_shape::hidden;
            ASSERT_EQ(terminal.visible, visible);
            int row = dc_console.win_top + dc_console.cur_y - 1;
            int column = dc_console.win_left + dc_console.cur_x - 1;
            if (how.final) {
                // Where the model's cursor is, when that cell is on the
                // terminal below every row it shows something on; else at
                // column 1 below the lowest such row, scrolling past the last.
                int shown_rows = std::min(terminal.rows, con_screen_height);
                int lowest = 0;
                for (int r = 1; r <= shown_rows; ++r)
                    for (int c = 1; c <= std::min(terminal.columns, con_screen_width); ++c) {
                        const dc_cell& cell = dc_console.screen[r - 1][c - 1];
                        bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF;
                        if (!blank || (colour && (cell.attr & 0x70) != 0))
                            lowest = r;
                    }
                bool stays = row <= terminal.rows && column <= terminal.columns && row > lowest;
                if (!stays) {
                    column = 1;
                    row = lowest < terminal.rows ? lowest + 1 : terminal.rows;
                    ASSERT_EQ(terminal.whole_scrolls, lowest < terminal.rows ? 0 : 1);
                }
                ASSERT_EQ(terminal.row, row);
                ASSERT_EQ(terminal.column, column);
            } else if (visible) {
                ASSERT_EQ(terminal.row, std::min({row, terminal.rows, con_screen_height}));
                ASSERT_EQ(terminal.column,
                          std::min({column, terminal.columns, con_screen_width}));
            }
            if (visible) {
                ASSERT_EQ(terminal.shape, dc_console.shape == dc_cursor_shape::block ? 2 : 0);
            }
        }
    }
}

TEST_F(RenderTty, RandomFlushesAlwaysLeaveTheTerminalShowingTheModel)
{
    random_flushes(view, [this](tty_flush how) { return flush(how); }, false, 20240229);
}

TEST_F(RenderTty, RandomSevenBitFlushesShowTheModelInAsciiOnly)
{
    random_flushes(view, [this](tty_flush how) { return flush(how); }, true, 19870101);
}

// The same with REP and the scrolling region, as xterm's terminfo entry
// offers them.
TEST_F(RenderTty, RandomFlushesWithRepAndScrollingRegionShowTheModel)
{
    tty_caps xterm;
    xterm.rep = true;
    xterm.scroll_region = true;
    int scrolls = 0, repeats = 0;
    auto counted = [&](tty_flush how) {
        std::string bytes = flush(how);
        for (size_t at = 0; (at = bytes.find("\x1b[r", at)) != std::string::npos; ++at)
            ++scrolls;
        for (size_t at = 0; (at = bytes.find('b', at)) != std::string::npos; ++at)
            repeats += at > 0 && bytes[at - 1] >= '0' && bytes[at - 1] <= '9';
        return bytes;
    };
    random_flushes(view, counted, false, 19961225, xterm);
    random_flushes(view, counted, true, 19950101, xterm);
    EXPECT_GT(scrolls, 20) << "the scenes hardly scrolled";
    EXPECT_GT(repeats, 20) << "the scenes hardly repeated a glyph";
}

// Under the 7-bit rule a frame is one switch to the line-drawing set and its
// letters, a solid block a reverse-video blank, any other glyph ASCII.
TEST_F(RenderTty, SevenBitFramesAreLineDrawingAndSolidBlocksReverseVideo)
{
    tty_flush seven;
    seven.seven_bit = true;
    seven.clear = true;
    flush(seven);
    seven.clear = false;
    at(3, 2, 0x1F, "\xc9\xcd\xbb");  // ╔═╗
    at(6, 2, 0x08, "\xdb");          // █ of a shadow
    at(7, 2, 0x1F, "x\x01");         // a letter and the PC's smiley
    EXPECT_EQ(flush(seven), "\x1b[2;3H\x1b[97;44m\x1b(0lqk\x1b[0;90;40;7m\x1b(B \x1b[0;97;44mx?");
    at(3, 3, 0x1F, "\xba");  // ║: the flush ends in ASCII again
    EXPECT_EQ(flush(seven), "\x1b[3;3H\x1b(0x\x1b(B");
}

TEST_F(RenderTty, SevenBitWithoutColourKeepsTheShadowInReverseVideo)
{
    tty_flush plain;
    plain.seven_bit = true;
    plain.colour = false;
    plain.clear = true;
    con_cursor(0);
    EXPECT_EQ(flush(plain), "\x1b[?7l\x1b[?25l\x1b[H\x1b[2J");
    plain.clear = false;
    at(5, 4, 0x1F, "\xb3\xdb\xdb-");
    EXPECT_EQ(flush(plain), "\x1b[4;5H\x1b(0x\x1b[0;7m\x1b(B  \x1b[m-");
}

TEST(RenderSevenBit, EveryGlyphIsPrintableAsciiOrALineDrawingLetter)
{
    const std::string line_letters = "`afgjklmnoqrstuvwxyz{}~";  // the set's drawings in use
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const dc_seven_bit_glyph& g = seven_bit_glyphs[byte];
        EXPECT_GE(g.byte, 0x20);
        EXPECT_LE(g.byte, 0x7E);
        if (g.kind == dc_seven_bit_glyph::line) {
            EXPECT_NE(line_letters.find(g.byte), std::string::npos) << g.byte;
        }
        if (g.kind == dc_seven_bit_glyph::reverse) {
            EXPECT_EQ(g.byte, ' ');
        }
        if (byte >= 0x20 && byte <= 0x7E) {
            EXPECT_TRUE(g.kind == dc_seven_bit_glyph::ascii && g.byte == byte) << "ASCII is itself";
        }
    }
}

TEST(RenderSevenBit, FramesTeesCornersShadesAndBlocksHaveTheirVt100Cells)
{
    struct glyph_case {
        uint8_t cp437;
        dc_seven_bit_glyph::kind_t kind;
        char byte;
    };
    const auto L = dc_seven_bit_glyph::line, A = dc_seven_bit_glyph::ascii,
               R = dc_seven_bit_glyph::reverse;
    const glyph_case cases[] = {
        // single and double frames alike
        {0xDA, L, 'l'}, {0xC9, L, 'l'}, {0xBF, L, 'k'}, {0xBB, L, 'k'}, {0xC0, L, 'm'},
        {0xC8, L, 'm'}, {0xD9, L, 'j'}, {0xBC, L, 'j'}, {0xC4, L, 'q'}, {0xCD, L, 'q'},
        {0xB3, L, 'x'}, {0xBA, L, 'x'},
        // tees and crossings, mixed ones included
        {0xC3, L, 't'}, {0xCC, L, 't'}, {0xC7, L, 't'}, {0xB4, L, 'u'}, {0xB9, L, 'u'},
        {0xB5, L, 'u'}, {0xC1, L, 'v'}, {0xCA, L, 'v'}, {0xC2, L, 'w'}, {0xCB, L, 'w'},
        {0xC5, L, 'n'}, {0xCE, L, 'n'}, {0xD8, L, 'n'},
        // shades as the checkerboard, blocks solid or as scan lines
        {0xB0, L, 'a'}, {0xB1, L, 'a'}, {0xB2, L, 'a'}, {0xDB, R, ' '}, {0xDD, R, ' '},
        {0xDE, R, ' '}, {0xDC, L, 's'}, {0xDF, L, 'o'},
        // blanks, look-alikes, and '?' where nothing comes close
        {0x00, A, ' '}, {0xFF, A, ' '}, {0x82, A, 'e'}, {0x9A, A, 'U'}, {0x10, A, '>'},
        {0x18, A, '^'}, {0x7F, A, '?'}, {0x01, A, '?'}, {0x07, A, '*'}, {0x0D, A, '?'},
        {0xF8, L, 'f'}, {0xF1, L, 'g'}, {0xFA, L, '~'},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(static_cast<int>(each.cp437));
        EXPECT_EQ(seven_bit_glyphs[each.cp437].kind, each.kind);
        EXPECT_EQ(seven_bit_glyphs[each.cp437].byte, each.byte);
    }
}

TEST(RenderLocale, Utf8OnlyWhereTheFirstVariableSetSaysSo)
{
    struct locale_case {
        const char *lc_all, *lc_ctype, *lang;
        bool utf8;
    };
    const locale_case cases[] = {
        {nullptr, nullptr, nullptr, false},        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "en_US.utf8", true},    {nullptr, nullptr, "de_DE.UTF-8@euro", true},
        {nullptr, nullptr, "C", false},            {nullptr, nullptr, "POSIX", false},
        {nullptr, nullptr, "en_US", false},        {nullptr, nullptr, "en_US.ISO-8859-1", false},
        {nullptr, nullptr, "ja_JP.eucJP", false},  {nullptr, nullptr, "x.UTF-88", false},
        {"C", nullptr, "C.UTF-8", false},          {"", nullptr, "C.UTF-8", true},
        {nullptr, "C.UTF-8", "C", true},           {nullptr, "C", "C.UTF-8", false},
        {"en_GB.UTF-8", "C", "C", true},           {nullptr, "", "en_US.UTF-8", true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.lc_all ? each.lc_all : "-") + " " +
                     (each.lc_ctype ? each.lc_ctype : "-") + " " + (each.lang ? each.lang : "-"));
        EXPECT_EQ(tty_locale_utf8(each.lc_all, each.lc_ctype, each.lang), each.utf8);
    }
}

TEST(RenderSgr, ReverseVideoComesLastAfterTheColours)
{
    char out[16];
    EXPECT_EQ(std::string(out, sgr_for(0x08 | tty_reverse, out)), "\x1b[0;90;40;7m");
    EXPECT_EQ(std::string(out, sgr_for(0x07 | tty_reverse, out)), "\x1b[0;7m");
    EXPECT_EQ(std::string(out, sgr_for(0x87 | tty_reverse, out)), "\x1b[0;5;7m");
    EXPECT_EQ(std::string(out, sgr_for(0xFF | tty_reverse, out)), "\x1b[0;97;47;5;7m");
}

// Where the cursor goes on an ending signal: below the lowest row that shows
// anything (a glyph, or a coloured background when drawing in colour).
TEST_F(RenderTty, LowestDrawnRowCountsGlyphsAndColouredBlanks)
{
    struct lowest_case {
        int row;
        uint8_t ch, attribute;
        bool colour;
        int lowest;
    };
    const lowest_case cases[] = {
        {0, ' ', 0x07, true, 0},   {7, 'x', 0x07, true, 7},   {12, ' ', 0x17, true, 12},
        {12, ' ', 0x17, false, 0}, {25, 0xDB, 0x08, true, 25}, {9, 0xFF, 0x0F, true, 0},
        {3, ' ', 0x87, true, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.row);
        console_reset();
        view = tty_view{};
        EXPECT_EQ(tty_lowest_drawn_row(view, each.colour), -1) << "nothing known yet";
        if (each.row > 0)
            dc_console.screen[each.row - 1][40] = dc_cell{each.ch, each.attribute};
        tty_flush how;
        how.clear = true;
        how.colour = each.colour;
        flush(how);
        EXPECT_EQ(tty_lowest_drawn_row(view, each.colour), each.lowest);
    }
}

// ---- text and ansi final screens ---------------------------------------------

class RenderFinal : public ::testing::Test {
protected:
    void SetUp() override
    {
        console_reset();
        con_goto(3, 2);
        dc_console.attribute = 0x1F;
        con_puts("\xc9\xcd\xbb  ");  // ╔═╗ and two blue blanks
        dc_console.attribute = 0x07;
        con_puts("   ");
        con_goto(1, 4);
        dc_console.attribute = 0x8E;
        con_puts("\x01 x");
    }
};

TEST_F(RenderFinal, TextDropsTrailingBlanksAndBlankRowsAndSendsNoEscapes)
{
    std::string out;
    out = render_text(dc_console);
    EXPECT_EQ(out, "\n  ╔═╗\n\n☺ x\n");
}

TEST_F(RenderFinal, AnsiColoursEachRowAndEndsItInTheDefaultColours)
{
    std::string out;
    out = render_ansi(dc_console);
    EXPECT_EQ(out,
              "\n  \x1b[0;97;44m╔═╗  \x1b[m\n"
              "\n\x1b[0;93;40;5m☺ x\x1b[m\n");
}

// One row of the text screen: runs of spaces of every length, in any
// colour, between letters, block graphics and the other blanks (0x00, 0xFF),
// and text that reaches the row's last column.
struct text_row_case {
    int column;         // where the CP437 bytes start on row 2
    std::string bytes;
    uint8_t attribute;  // of those cells
    std::string text;   // row 2 as the text screen shows it
};

class RenderTextRow : public ::testing::TestWithParam<text_row_case> {};

using namespace std::string_literals;

TEST_P(RenderTextRow, ShowsEachCellsGlyphAndDropsTheTrailingBlanks)
{
    const text_row_case& c = GetParam();
    console_reset();
    for (size_t i = 0; i < c.bytes.size(); ++i)
        dc_console.screen[1][c.column - 1 + static_cast<int>(i)] =
            dc_cell{static_cast<uint8_t>(c.bytes[i]), c.attribute};
    std::string out;
    out = render_text(dc_console);
    EXPECT_EQ(out, "\n" + c.text + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    RenderFinal, RenderTextRow,
    ::testing::Values(
        text_row_case{1, "a b  c   d    e     f      g       h        i         j", 0x07,
                      "a b  c   d    e     f      g       h        i         j"},
        text_row_case{3, "\xba        Calender Date         \xba\xdb\xdb", 0x1F,
                      "  ║        Calender Date         ║██"},
        text_row_case{1, "    \xc9\xcd\xcd\xbb", 0x1F, "    ╔══╗"},
        // The other blanks show as spaces inside a row and go at its end.
        text_row_case{1, "a\x00 \xff b    \x00\x00\x00\x00    c \x00\xff\x00  "s, 0x07,
                      "a    b            c"},
        text_row_case{1, std::string(76, ' ') + "wxyz", 0x4E, std::string(76, ' ') + "wxyz"},
        text_row_case{1, std::string(77, ' ') + "xyz", 0x07, std::string(77, ' ') + "xyz"},
        text_row_case{1, std::string(79, ' ') + "\x01", 0x07, std::string(79, ' ') + "☺"},
        text_row_case{5, std::string(71, ' ') + "\xdb\xdb\xdb\xdb", 0x07,
                      std::string(75, ' ') + "████"},
        text_row_case{1, std::string(80, '\xdb'), 0x08, [] {
                          std::string blocks;
                          for (int i = 0; i < 80; ++i)
                              blocks += "█";
                          return blocks;
                      }()}));

TEST_F(RenderFinal, BlankScreenPrintsNothing)
{
    console_reset();
    std::string out = "old";
    out = render_text(dc_console);
    EXPECT_EQ(out, "");
    out = render_ansi(dc_console);
    EXPECT_EQ(out, "");
}

// ---- the CP437 display table -------------------------------------------------

// Decodes one UTF-8 character; -1 when the bytes are not exactly one.
long decode_one(const char* s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    int length = p[0] < 0x80 ? 1 : (p[0] & 0xE0) == 0xC0 ? 2 : (p[0] & 0xF0) == 0xE0 ? 3 : 0;
    if (length == 0)
        return -1;
    long code = length == 1 ? p[0] : p[0] & (length == 2 ? 0x1F : 0x0F);
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        code = code << 6 | (p[i] & 0x3F);
    }
    static const long smallest[] = {0, 0, 0x80, 0x800};
    if (p[length] != 0 || code < smallest[length])
        return -1;
    return code;
}

TEST(RenderCp437, EveryByteShowsItsPcGlyph)
{
    // The PC's display glyphs; ASCII 0x20-0x7E is itself.  0x00 and 0xFF
    // show as blanks.
    const long low[32] = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
        0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
        0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
        0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    };
    const long high[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
        0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
        0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
        0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
        0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
        0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
        0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
        0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
        0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
        0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
        0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
        0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
        0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
        0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
        0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,
    };
    for (int byte = 0; byte < 256; ++byte) {
        long want = byte < 0x20 ? low[byte] : byte == 0x7F ? 0x2302 : byte < 0x80 ? byte
                                                                                 : high[byte - 0x80];
        EXPECT_EQ(decode_one(cp437_utf8[byte]), want) << "byte " << byte;
    }
}

// ---- the I/O path --------------------------------------------------------------

std::string drain(int fd)
{
    std::string bytes;
    char chunk[4096];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return bytes;
        bytes.append(chunk, static_cast<size_t>(n));
    }
}

// A TERM that no terminfo database holds: the built-in bytes, as the
// golden bytes below give them.
constexpr const char* unknown_term = "daycount-test-no-such-terminal";

class TerminalOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        console_reset();
        ASSERT_EQ(pipe(fds), 0);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        if (const char* term = getenv("TERM"))
            saved_term = term;
        setenv("TERM", unknown_term, 1);
    }
    void TearDown() override
    {
        con_close();
        close(fds[0]);
        close(fds[1]);
        if (saved_term.empty())
            unsetenv("TERM");
        else
            setenv("TERM", saved_term.c_str(), 1);
    }
    int fds[2] = {-1, -1};
    std::string saved_term;
};

TEST_F(TerminalOutput, TtyFlushesDiffAndTheCloseRestoresTheTerminal)
{
    unsetenv("NO_COLOR");
    con_open_on(dc_render_mode::tty, fds[1]);
    EXPECT_TRUE(con_delays_wait());
    con_cursor(0);
    con_clear();
    con_goto(10, 5);
    con_set_bg(1);
    con_set_fg(14);
    con_puts("3280");
    spk_tone(300);
    spk_tone(150);
    con_flush();
    EXPECT_EQ(drain(fds[0]), "\x1b[?7l\x1b[?25l\x1b[m\x1b[H\x1b[2J\x1b[5;10H\x1b[93;44m3280\a");
    con_flush();
    EXPECT_EQ(drain(fds[0]), "");
    con_goto(1, 22);
    con_close();
    // The cursor goes to its place, then the modes are undone, last first.
    EXPECT_EQ(drain(fds[0]), "\x1b[22H\x1b[?25h\x1b[m\x1b[?7h");
    EXPECT_FALSE(con_delays_wait());
    con_close();
    EXPECT_EQ(drain(fds[0]), "") << "a second close does nothing";
}

TEST_F(TerminalOutput, OnlyAWholeScreenClearClearsTheTerminal)
{
    con_open_on(dc_render_mode::tty, fds[1]);
    con_clear();
    con_flush();
    drain(fds[0]);
    con_window(2, 2, 10, 5);
    con_clear();
    con_flush();
    EXPECT_EQ(drain(fds[0]).find("\x1b[2J"), std::string::npos);
    con_window(1, 1, 80, 25);
    con_puts("x");
    con_clear();
    con_flush();
    EXPECT_NE(drain(fds[0]).find("\x1b[2J"), std::string::npos);
}

TEST_F(TerminalOutput, TextAndAnsiPrintTheFinalScreenOnceAtTheClose)
{
    for (dc_render_mode mode : {dc_render_mode::text, dc_render_mode::ansi, dc_render_mode::none}) {
        console_reset();
        con_open_on(mode, fds[1]);
        EXPECT_FALSE(con_delays_wait());
        dc_console.attribute = 0x1F;
        con_puts("Netmail Day");
        con_flush();
        EXPECT_EQ(drain(fds[0]), "");
        con_close();
        std::string want;
        if (mode == dc_render_mode::text)
            want = render_text(dc_console);
        else if (mode == dc_render_mode::ansi)
            want = render_ansi(dc_console);
        EXPECT_EQ(drain(fds[0]), want);
    }
}

TEST_F(TerminalOutput, ChoiceFollowsDaycountConsoleThenTheTerminal)
{
    struct choice_case {
        const char* asked;
        dc_render_mode chosen;
    };
    const char* saved = getenv("DAYCOUNT_CONSOLE");
    std::string kept = saved ? saved : "";
    const choice_case cases[] = {{"tty", dc_render_mode::tty},
                                 {"text", dc_render_mode::text},
                                 {"ansi", dc_render_mode::ansi},
                                 {"none", dc_render_mode::none}};
    for (const auto& each : cases) {
        setenv("DAYCOUNT_CONSOLE", each.asked, 1);
        EXPECT_EQ(con_choose_renderer(), each.chosen) << each.asked;
    }
    // Standard output here is no terminal when the output is a pipe.
    int out = dup(1);
    dup2(fds[1], 1);
    setenv("DAYCOUNT_CONSOLE", "bogus", 1);
    dc_render_mode chosen = con_choose_renderer();
    dup2(out, 1);
    close(out);
    EXPECT_EQ(chosen, dc_render_mode::text);
    if (saved)
        setenv("DAYCOUNT_CONSOLE", kept.c_str(), 1);
    else
        unsetenv("DAYCOUNT_CONSOLE");
}

// A terminating signal ends the run by that signal, after the prepared
// restore: CAN (ending a half-sent sequence), the modes undone, then the
// cursor to column 1 below the lowest row drawn.
TEST_F(TerminalOutput, SignalRestoresTheTerminalAndEndsByThatSignal)
{
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        pid_t child = fork();
        if (child == 0) {
            signal(signal_number, SIG_DFL);
            console_reset();
            con_open_on(dc_render_mode::tty, fds[1]);
            con_cursor(0);
            dc_console.attribute = 0x4F;
            con_puts("drawing");
            con_flush();
            kill(getpid(), signal_number);
            _exit(0);  // not reached
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal_number);
        std::string bytes = drain(fds[0]);
        const std::string restore = "\x18\x1b[?25h\x1b[m\x1b[?7h\x1b[2H";
        ASSERT_GE(bytes.size(), restore.size());
        EXPECT_EQ(bytes.substr(bytes.size() - restore.size()), restore);
    }
}

// Ctrl-Z: the terminal restored and the cursor below the drawing before the
// process stops; continued, the next flush clears and draws everything, the
// modes included, as the terminal has been the shell's meanwhile.
TEST_F(TerminalOutput, StopRestoresTheTerminalAndTheContinuedRunDrawsItAllAgain)
{
    pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);  // a group of its own, which a stop really stops
        signal(SIGTSTP, SIG_DFL);
        console_reset();
        con_open_on(dc_render_mode::tty, fds[1]);
        con_cursor(0);
        con_goto(1, 3);
        dc_console.attribute = 0x4F;
        con_puts("drawing");
        con_flush();
        kill(getpid(), SIGTSTP);
        con_flush();
        con_close();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the run did not stop";
    std::string stopped = drain(fds[0]);
    const std::string restore = "\x18\x1b[?25h\x1b[m\x1b[?7h\x1b[4H";
    ASSERT_GE(stopped.size(), restore.size());
    EXPECT_EQ(stopped.substr(stopped.size() - restore.size()), restore);
    kill(child, SIGCONT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string resumed = drain(fds[0]);
    EXPECT_EQ(resumed.find("\x1b[?7l\x1b[?25l\x1b[m\x1b[H\x1b[2J"), 0u) << resumed;
    EXPECT_NE(resumed.find("drawing"), std::string::npos) << resumed;
}

// A fault raised by the processor restores the terminal too, and is then
// taken as before: the process ends by it.
TEST_F(TerminalOutput, ProcessorFaultRestoresTheTerminalAndEndsByTheFault)
{
#ifdef DAYCOUNT_SANITIZED
    GTEST_SKIP() << "the sanitizers take faults over themselves";
#endif
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    pid_t child = fork();
    if (child == 0) {
        rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        signal(SIGSEGV, SIG_DFL);
        console_reset();
        con_open_on(dc_render_mode::tty, fds[1]);
        con_cursor(0);
        con_puts("drawing");
        con_flush();
        *static_cast<volatile char*>(page) = 1;
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    munmap(page, 4096);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    std::string bytes = drain(fds[0]);
    const std::string restore = "\x18\x1b[?25h\x1b[m\x1b[?7h\x1b[2H";
    ASSERT_GE(bytes.size(), restore.size());
    EXPECT_EQ(bytes.substr(bytes.size() - restore.size()), restore);
}

// nohup's promise holds: a signal ignored at the start stays ignored.  The
// real-time signals end the run as the others do.
TEST_F(TerminalOutput, SignalIgnoredAtTheStartStaysIgnoredAndRealTimeOnesEndTheRun)
{
    const int real_time = SIGRTMIN + 2;
    pid_t child = fork();
    if (child == 0) {
        signal(SIGUSR1, SIG_IGN);
        signal(real_time, SIG_DFL);
        console_reset();
        con_open_on(dc_render_mode::tty, fds[1]);
        con_puts("drawing");
        con_flush();
        kill(getpid(), SIGUSR1);
        kill(getpid(), real_time);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended by " << (WIFEXITED(status) ? "exit" : "?");
    EXPECT_EQ(WTERMSIG(status), real_time);
    EXPECT_NE(drain(fds[0]).find("\x18\x1b[m\x1b[?7h\x1b[2H"), std::string::npos) << "not restored first";
}

// The text and ansi final screens report a failure to write them (the run
// then fails, status 3); the live screen and none have nothing to report.
TEST_F(TerminalOutput, CloseGivesTheFailureOfAFinalScreenThatCannotBeWritten)
{
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full here";
    struct write_case {
        dc_render_mode mode;
        int error;
    };
    for (const write_case& each : {write_case{dc_render_mode::text, ENOSPC},
                                   write_case{dc_render_mode::ansi, ENOSPC},
                                   write_case{dc_render_mode::none, 0}}) {
        console_reset();
        con_open_on(each.mode, full);
        con_puts("Netmail Day");
        EXPECT_EQ(con_close(), each.error) << static_cast<int>(each.mode);
    }
    int closed = dup(full);
    close(closed);
    console_reset();
    con_open_on(dc_render_mode::text, closed);
    con_puts("Netmail Day");
    EXPECT_EQ(con_close(), EBADF);
    close(full);

    // Where SIGPIPE is ignored a closed pipe is a failed write like another.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    struct sigaction ignore {}, before {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &before);
    console_reset();
    con_open_on(dc_render_mode::text, ends[1]);
    con_puts("Netmail Day");
    EXPECT_EQ(con_close(), EPIPE);
    sigaction(SIGPIPE, &before, nullptr);
    close(ends[1]);
}

// The alternate screen comes up cleared, goes back to the main screen as it
// was, and is left at the end of the run.
TEST_F(TerminalOutput, AlternateScreenComesUpClearedGoesBackAndIsLeftAtTheEnd)
{
    con_open_on(dc_render_mode::tty, fds[1]);
    con_cursor(0);
    con_clear();
    con_puts("main");
    con_flush();
    drain(fds[0]);
    con_alternate_screen(true);
    con_clear();
    con_goto(1, 2);
    con_puts("list");
    con_flush();
    EXPECT_EQ(drain(fds[0]), "\x1b[?1049h\x1b[H\x1b[2J\x1b[Blist");
    con_flush();
    EXPECT_EQ(drain(fds[0]), "");
    con_alternate_screen(false);
    con_flush();
    std::string back = drain(fds[0]);
    EXPECT_EQ(back.find("\x1b[?1049l"), 0u) << back;
    EXPECT_EQ(back.find("\x1b[2J"), std::string::npos) << "the main screen is as it was";
    EXPECT_NE(back.find("list"), std::string::npos) << "then the model is drawn over it";
    con_alternate_screen(true);
    con_flush();
    EXPECT_EQ(drain(fds[0]).find("\x1b[?1049h"), 0u);
    con_close();
    std::string end = drain(fds[0]);
    const std::string leave = "\x1b[?1049l\x1b[?25h\x1b[?7h";
    ASSERT_GE(end.size(), leave.size());
    EXPECT_EQ(end.substr(end.size() - leave.size()), leave);
}

}  // namespace
