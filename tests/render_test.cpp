// The renderers' bytes: golden bytes of tty flushes for small scenes, a
// small terminal emulator that replays random flushes and must end up
// showing the model, the text and ansi final screens, the CP437 table, and
// the I/O path (one write per flush, restore at close and on a signal).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/console_render.h"
#include "platform/cp437.h"
#include "platform/render_bytes.h"
#include "platform/test_hooks.h"

namespace {

// ---- a terminal, as far as the renderer may rely on one ------------------

// Colours as the terminal holds them: SGR numbers, 39/49 the defaults.
struct colours {
    int fg = 39, bg = 49;
    bool blink = false;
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

// Replays bytes with the rules of an xterm-like terminal and records
// anything the renderer must never do: a control byte it does not
// understand, a move or a glyph outside the terminal, a glyph written at the
// right margin with autowrap on.
struct fake_terminal {
    int rows, columns;
    std::vector<std::string> glyphs;
    std::vector<colours> looks;
    int row = 1, column = 1;
    colours now;
    bool wrap = true, visible = true;
    int shape = 0, bells = 0;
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
        case 'J':
            if (numbers.size() != 1 || numbers[0] != 2)
                fail("ED " + body);
            for (int i = 0; i < rows * columns; ++i) {
                glyphs[i] = " ";
                looks[i] = colours{now.fg, now.bg, false};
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
        if (column < columns)
            ++column;
        else if (wrap)
            fail("glyph at the right margin with autowrap on");
    }

    void feed(const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size();) {
            unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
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
            } else if (b < 0x20 || b == 0x7F) {
                fail("control byte " + std::to_string(b));
                ++i;
            } else {
                size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                put(bytes.substr(i, length));
                i += length;
            }
        }
    }

    // Empty when the terminal shows the model's visible part.
    std::string differs_from_model(bool colour) const
    {
        for (int r = 1; r <= std::min(rows, con_screen_height); ++r)
            for (int c = 1; c <= std::min(columns, con_screen_width); ++c) {
                const dc_cell& want = dc_console.screen[r - 1][c - 1];
                const std::string& glyph = glyphs[(r - 1) * columns + c - 1];
                colours look = looks[(r - 1) * columns + c - 1];
                colours should = colour ? expected_colours(want.attr) : colours{};
                if (glyph != cp437_utf8[want.ch] || !(look == should))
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
    EXPECT_EQ(flush(), "\x1b[5;10H\x1b[0;93;44mA");
}

TEST_F(RenderTty, AdjacentCellsNeedNoMoveAndSgrComesOnlyWithAChange)
{
    start_cleared();
    at(1, 3, 0x1F, "ab");
    dc_console.attribute = 0x1E;
    con_puts("cd\r\nef");
    EXPECT_EQ(flush(), "\x1b[3H\x1b[0;97;44mab\x1b[0;93;44mcd\x1b[4Hef");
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
// misdraw.
TEST_F(RenderTty, RandomFlushesAlwaysLeaveTheTerminalShowingTheModel)
{
    std::mt19937 random(20240229);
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
        for (int step = 0; step < 12; ++step) {
            bool whole_clear = false;
            for (int change = pick(1, 6); change > 0; --change) {
                switch (pick(0, 6)) {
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
            terminal.feed(flush(how));
            ASSERT_EQ(terminal.fault, "") << "step " << step;
            ASSERT_EQ(terminal.differs_from_model(colour), "") << "step " << step;
            bool visible = dc_console.shape != dc_cursor_shape::hidden;
            ASSERT_EQ(terminal.visible, visible);
            if (visible || how.final) {
                int row = dc_console.win_top + dc_console.cur_y - 1;
                int column = dc_console.win_left + dc_console.cur_x - 1;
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

class TerminalOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        console_reset();
        ASSERT_EQ(pipe(fds), 0);
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
    }
    void TearDown() override
    {
        con_close();
        close(fds[0]);
        close(fds[1]);
    }
    int fds[2] = {-1, -1};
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
    EXPECT_EQ(drain(fds[0]), "\x1b[?7l\x1b[?25l\x1b[m\x1b[H\x1b[2J\x1b[5;10H\x1b[0;93;44m3280\a");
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

}  // namespace
