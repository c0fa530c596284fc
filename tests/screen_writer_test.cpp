// The direct screen writers, which put a line at an absolute screen position
// through one row segment, and the line centred in the console window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>

#include "platform/core/console_state.h"
#include "platform/core/heap.h"
#include "support/kit_fixture.h"
#include "support/screen_text.h"

namespace {

// Checks the writers that place a line at an absolute column and row, and the two that centre a
// line on the cursor's row of the console window. The screen is first filled with dots in
// attribute 0x07, a writer is called, and the cells are read back with rows() and attrs(), so that
// both what was written and what had to stay can be seen. Tables of function pointers run several
// writers through the same cases, and the screen is refilled or compared with an earlier picture
// between them. Lowering the heap limit shows what happens when a writer gets no buffer.
void fill_row(int y, uint8_t ch, uint8_t attr)
{
    for (auto& each : dc_console.screen[y - 1])
        each = dc_cell{ch, attr};
}

console_info info()
{
    console_info i;
    con_info(i);
    return i;
}

class ScreenWriter : public kit_test {
protected:
    void SetUp() override
    {
        // The base set-up runs first and the dots go on top of it. Dots are used because a blank
        // written by mistake would not show on a blank screen.
        kit_test::SetUp();
        fill_screen('.', 0x07);
    }
};

using screen_line_writer = void (*)(int16_t, int16_t, int16_t, int16_t, const char*);

struct named_writer {
    const char* name;
    screen_line_writer write;
};

// The formatted writers take variable arguments, so small lambdas bring them to the common
// signature. The text goes in as the value of "%s", which keeps a percent sign in it from being
// read as a format.
const named_writer line_writers[] = {
    {"scr_puts", scr_puts},
    {"scr_puts_plain", scr_puts_plain},
    {"scr_printf",
     [](int16_t col, int16_t row, int16_t bg, int16_t fg, const char* text) {
         scr_printf(col, row, bg, fg, "%s", text);
     }},
    {"scr_printf_plain",
     [](int16_t col, int16_t row, int16_t bg, int16_t fg, const char* text) {
         scr_printf_plain(col, row, bg, fg, "%s", text);
     }},
};

// Columns and rows count from 1, as the writers take them. The cells pointer may be null only
// where screen_row is 0, since the test builds a string from it otherwise.
struct line_case {
    int col, row;
    const char* text;
    int screen_row;  // 0: the screen stays as it was
    int left;        // the expected cells start here on that row
    const char* cells;
};

class ScreenWriterLine : public ScreenWriter, public ::testing::WithParamInterface<line_case> {};

TEST_P(ScreenWriterLine, LandsWhereTheColumnAndRowSay)
{
    const line_case& c = GetParam();
    for (const named_writer& w : line_writers) {
        SCOPED_TRACE(w.name);
        // The writers share one screen, so it is refilled for each; otherwise the text of the one
        // before could pass for this one's.
        fill_screen('.', 0x07);
        const std::string before = picture();
        w.write(static_cast<int16_t>(c.col), static_cast<int16_t>(c.row), 1, 14, c.text);
        // Has to leave the loop body before the cells are used, as these cases carry a null
        // pointer there.
        if (c.screen_row == 0) {
            EXPECT_EQ(picture(), before);
            continue;
        }
        // The expected row is 80 dots with the visible characters laid over them. As many dots are
        // replaced as characters put in, so the row stays 80 long.
        std::string want(80, '.');
        want.replace(static_cast<size_t>(c.left - 1), std::string(c.cells).size(), c.cells);
        EXPECT_EQ(rows(1, c.screen_row, 80, c.screen_row), want);
        for (int y = 1; y <= 25; ++y) {
            if (y != c.screen_row) {
                EXPECT_EQ(rows(1, y, 80, y), std::string(80, '.')) << "row " << y;
            }
        }
    }
}

// Rows below 1 count as row 1, but a row past 25 writes nothing. Characters keep their own columns
// when the text starts off the left edge: from column -1, "abcd" puts 'a' at -1 and 'b' at 0, both
// dropped, and 'c' at 1. Line feed, return, bell and backspace take up no column.
INSTANTIATE_TEST_SUITE_P(
    ScreenWriter, ScreenWriterLine,
    ::testing::Values(line_case{10, 5, "abc", 5, 10, "abc"},
                      line_case{10, 0, "abc", 1, 10, "abc"},  // row 0 is row 1
                      line_case{10, -3, "abc", 1, 10, "abc"},
                      line_case{10, 25, "abc", 25, 10, "abc"},
                      line_case{10, 26, "abc", 0, 0, nullptr},
                      line_case{80, 5, "abc", 5, 80, "a"},  // cut at the last column
                      line_case{78, 5, "abcdef", 5, 78, "abc"},
                      line_case{81, 5, "abc", 0, 0, nullptr},
                      line_case{0, 5, "abc", 5, 1, "bc"},  // left of column 1 is dropped
                      line_case{-1, 5, "abcd", 5, 1, "cd"},
                      line_case{-3, 5, "abc", 0, 0, nullptr},
                      line_case{-5, 5, "ab", 0, 0, nullptr},
                      line_case{10, 5, "\na\r\a\bb\n", 5, 10, "ab"},  // skipped bytes
                      line_case{10, 5, "", 0, 0, nullptr}));

struct code_case {
    const char* text;
    const char* coded;  // shown by scr_puts
    const char* coded_attrs;
};

class ScreenWriterCodes : public ScreenWriter, public ::testing::WithParamInterface<code_case> {};

TEST_P(ScreenWriterCodes, ColourCodesOnlyInTheCodedWriters)
{
    const code_case& c = GetParam();
    // Two digits stand for one cell, so the attribute string gives the number of cells shown. For
    // "//W" that is 0, and the range from column 10 to 9 has to read as empty.
    const int n = static_cast<int>(std::string(c.coded_attrs).size() / 2);
    scr_puts(10, 5, 1, 10, c.text);
    EXPECT_EQ(rows(10, 5, 9 + n, 5), c.coded);
    EXPECT_EQ(attrs(10, 5, 9 + n, 5), c.coded_attrs);
    // The cell after the last shown character is still a dot, so the bytes of a colour code
    // neither take a cell nor leave a blank behind.
    EXPECT_EQ(rows(10 + n, 5, 10 + n, 5), ".");
    scr_printf(10, 6, 1, 10, "%s", c.text);
    EXPECT_EQ(rows(10, 6, 10 + n, 6), rows(10, 5, 10 + n, 5));

    const int length = static_cast<int>(std::string(c.text).size());
    scr_puts_plain(10, 7, 1, 10, c.text);
    EXPECT_EQ(rows(10, 7, 9 + length, 7), c.text) << "plain shows every slash";
    std::string plain_attrs;
    for (int i = 0; i < length; ++i)
        plain_attrs += "1A";
    EXPECT_EQ(attrs(10, 7, 9 + length, 7), plain_attrs) << "all in the starting colours";
}

// Two slashes and a colour letter change the foreground for what follows; without such a letter
// the slashes are shown. In "///Wx" the first two slashes are followed by another slash, so one is
// printed in 1A, and then "//W" turns the foreground to 15 and 'x' comes out as 1F.
INSTANTIATE_TEST_SUITE_P(ScreenWriter, ScreenWriterCodes,
                         ::testing::Values(code_case{"a/b", "a/b", "1A1A1A"},
                                           code_case{"a//xb", "a//xb", "1A1A1A1A1A"},
                                           code_case{"ab//", "ab//", "1A1A1A1A"},
                                           code_case{"///Wx", "/x", "1A1F"},
                                           code_case{"//W", "", ""},
                                           code_case{"a//Yb//kc", "abc", "1A1E10"}));

struct colour_case {
    uint8_t old;
    int bg, fg;
    const char* text;
    const char* attributes;
};

class ScreenWriterColours : public ScreenWriter,
                            public ::testing::WithParamInterface<colour_case> {};

TEST_P(ScreenWriterColours, MinusOneKeepsThatHalfOfTheCell)
{
    const colour_case& c = GetParam();
    fill_row(5, '.', c.old);
    scr_puts(10, 5, static_cast<int16_t>(c.bg), static_cast<int16_t>(c.fg), c.text);
    const int n = static_cast<int>(std::string(c.attributes).size() / 2);
    EXPECT_EQ(attrs(10, 5, 9 + n, 5), c.attributes);
}

// The old 0xCE is blink bit, background 4 and foreground 14. Giving background 1 replaces the
// whole upper half, so the blink bit goes and 1E is left; giving only foreground 2 leaves the
// upper half alone and makes C2. Background 15 keeps its low three bits, 7, which gives 7E.
INSTANTIATE_TEST_SUITE_P(
    ScreenWriter, ScreenWriterColours,
    ::testing::Values(colour_case{0xCE, 1, -1, "abc", "1E1E1E"},  // blink bit cleared
                      colour_case{0xCE, -1, -1, "abc", "CECECE"},
                      colour_case{0xCE, -1, -1, "ab//Bcd", "CECEC9C9"},  // keeps the blink bit
                      colour_case{0xCE, -1, 2, "abc", "C2C2C2"},
                      colour_case{0x07, 15, 14, "abc", "7E7E7E"},  // only 3 bits of background
                      colour_case{0x07, 2, 4, "a//Cb", "242B"}));

TEST_F(ScreenWriter, CellsOfTheSegmentThatGetNoCharacterStayAsTheyWere)
{
    fill_row(5, '.', 0xCE);
    // Seven bytes of text show only four characters, in columns 10 to 13. The cells after them
    // must keep both their dot and their 0xCE, though the segment covers them.
    scr_puts(10, 5, 1, 14, "ab//Ycd");  // the segment reaches column 18
    EXPECT_EQ(rows(9, 5, 19, 5), ".abcd......");
    EXPECT_EQ(attrs(9, 5, 19, 5), "CE1E1E1E1ECECECECECECE");
}

TEST_F(ScreenWriter, FormattedCodesMayComeFromAValue)
{
    // Codes are looked for after formatting, so one that arrives in a value works: "42//Yok" shows
    // 42 in 1A and "ok" in 1E. The plain writer shows the same slashes as text.
    scr_printf(10, 5, 1, 10, "%d%s", 42, "//Yok");
    scr_printf_plain(10, 6, 1, 10, "%d%s", 42, "//Yok");
    EXPECT_EQ(rows(10, 5, 14, 6), "42ok.\n42//Y");
    EXPECT_EQ(attrs(10, 5, 13, 5), "1A1A1E1E");
}

TEST_F(ScreenWriter, FormattedTextIsCutAt99Characters)
{
    // Line feeds use up the length limit without taking a cell. After 95 of them only four
    // characters fit into 99, so "abcd" is shown and "efgh" is lost.
    const std::string feeds(95, '\n');
    scr_printf(10, 5, 1, 14, "%s%s", feeds.c_str(), "abcdefgh");
    scr_printf_plain(10, 6, 1, 14, "%s%s", feeds.c_str(), "abcdefgh");
    EXPECT_EQ(rows(10, 5, 18, 6), "abcd.....\nabcd.....");
}

TEST_F(ScreenWriter, NoSegmentBufferWritesNothing)
{
    const std::string before = picture();
    // No more heap can be had from here on. Each writer must then come back without having changed
    // a single cell.
    mem_set_limit(heap_at_start);
    for (const named_writer& w : line_writers) {
        SCOPED_TRACE(w.name);
        w.write(10, 5, 1, 14, "abc");
        EXPECT_EQ(picture(), before);
    }
}

// ---- the centred line ------------------------------------------------------

using centre_writer = void (*)(const char*);

struct named_centre {
    const char* name;
    centre_writer write;
};

// The tests that loop over this table hold both functions to the same cells and the same cursor.
const named_centre centre_writers[] = {{"scr_center", scr_center},
                                       {"scr_center_far", scr_center_far}};

class ScreenWriterCentre : public ScreenWriter {
protected:
    void SetUp() override
    {
        // The dots are drawn in 0x07 before the console colours change to 0x1E, so a cleared cell
        // differs from an untouched one in its attribute too.
        ScreenWriter::SetUp();
        con_set_bg(1);
        con_set_fg(14);
    }
};

struct centre_case {
    const char* text;
    int column;  // where the text's first character lands on the cursor's row
    int cursor_x;
};

class ScreenWriterCentreRow : public ScreenWriterCentre,
                              public ::testing::WithParamInterface<centre_case> {};

TEST_P(ScreenWriterCentreRow, ClearsTheCursorsRowAndCentresTheText)
{
    const centre_case& c = GetParam();
    for (const named_centre& w : centre_writers) {
        SCOPED_TRACE(w.name);
        fill_screen('.', 0x07);
        con_goto(5, 10);
        w.write(c.text);
        std::string want(80, ' ');
        std::string shown;
        // Bell and backspace print nothing, so they are left out of the expected row although they
        // are part of the text passed in.
        for (const char* p = c.text; *p; ++p)
            if (*p != '\a' && *p != '\b')
                shown += *p;
        want.replace(static_cast<size_t>(c.column - 1), shown.size(), shown);
        EXPECT_EQ(rows(1, 10, 80, 10), want);
        EXPECT_EQ(attrs(1, 10, 1, 10), "1E") << "cleared in the console's attribute";
        EXPECT_EQ(rows(1, 9, 80, 9), std::string(80, '.'));
        EXPECT_EQ(rows(1, 11, 80, 11), std::string(80, '.'));
        EXPECT_EQ(info().cur_x, c.cursor_x);
        EXPECT_EQ(info().cur_y, 10);
    }
}

// The start column fits 40 - (n - 1) / 2 in whole-number division: ten characters start at 40 - 4
// = 36, five at 38, and an empty text at 40. "abcd\b" counts as five and starts at 38; its cursor
// goes on to 42 and the backspace takes it back to 41. "abcd\a" counts as four and starts at 39.
INSTANTIATE_TEST_SUITE_P(ScreenWriter, ScreenWriterCentreRow,
                         ::testing::Values(centre_case{"0123456789", 36, 46},
                                           centre_case{"abcde", 38, 43},
                                           centre_case{"", 40, 40},
                                           centre_case{"x", 40, 41},
                                           centre_case{"abcd\b", 38, 41},  // a backspace counts
                                           centre_case{"abcd\a", 39, 43},  // a bell does not
                                           centre_case{"abcd", 39, 43}));

TEST_F(ScreenWriterCentre, EightyCharactersOrMoreStartInColumnOneAndWrap)
{
    const std::string eighty = "0123456789ABCDEFGHIJ0123456789abcdefghij"
                               "0123456789ABCDEFGHIJ0123456789abcdefghij";
    // Lengths 80, 81 and 110 must all look alike: the first 80 characters fill the row, the cursor
    // wraps to column 1 of row 11, and nothing is written there.
    for (const std::string& text : {eighty, eighty + "X", eighty + std::string(30, 'Y')}) {
        for (const named_centre& w : centre_writers) {
            SCOPED_TRACE(std::string(w.name) + " of " + std::to_string(text.size()));
            fill_screen('.', 0x07);
            con_goto(5, 10);
            w.write(text.c_str());
            EXPECT_EQ(rows(1, 10, 80, 10), eighty);
            EXPECT_EQ(rows(1, 11, 80, 11), std::string(80, '.')) << "the rest is cut";
            EXPECT_EQ(info().cur_x, 1);
            EXPECT_EQ(info().cur_y, 11);
        }
    }
}

TEST_F(ScreenWriterCentre, EightyCharactersOnTheLastRowScrollTheWindow)
{
    const std::string eighty(80, 'Z');
    // The wrap after column 80 has no row to go to, so the window scrolls: the text ends up on row
    // 24 and a fresh row 25 appears in the console's attribute, with the cursor still on 25.
    con_goto(5, 25);
    scr_center(eighty.c_str());
    EXPECT_EQ(rows(1, 24, 80, 24), eighty);
    EXPECT_EQ(rows(1, 25, 80, 25), std::string(80, ' '));
    EXPECT_EQ(attrs(1, 25, 1, 25), "1E");
    EXPECT_EQ(info().cur_y, 25);
}

TEST_F(ScreenWriterCentre, LeadingLineFeedWritesOnTheRowBelow)
{
    for (const named_centre& w : centre_writers) {
        SCOPED_TRACE(w.name);
        fill_screen('.', 0x07);
        con_goto(5, 10);
        // The line feed is counted in the length though it is not shown. Five characters start at
        // column 38, one to the left of where "abcd" alone would, and the cursor ends at 42.
        w.write("\nabcd");
        EXPECT_EQ(rows(1, 10, 80, 10), std::string(80, '.')) << "the cursor's row stays";
        EXPECT_EQ(rows(1, 11, 80, 11),
                  std::string(37, ' ') + "abcd" + std::string(39, ' '));
        EXPECT_EQ(info().cur_x, 42);
        EXPECT_EQ(info().cur_y, 11);
    }
}

TEST_F(ScreenWriterCentre, LeadingLineFeedOnTheLastRowScrollsItUp)
{
    // The cursor's column matters here, unlike in the cases above: clearing starts at column 5, so
    // four dots are left on the row that scrolls up to 24.
    con_goto(5, 25);
    scr_center("\nabcd");
    EXPECT_EQ(rows(1, 24, 80, 24), "...." + std::string(76, ' '))
        << "the old last row, cleared from the cursor on";
    EXPECT_EQ(rows(1, 25, 80, 25), std::string(37, ' ') + "abcd" + std::string(39, ' '));
    EXPECT_EQ(rows(1, 23, 80, 23), std::string(80, '.'));
    EXPECT_EQ(info().cur_x, 42);
    EXPECT_EQ(info().cur_y, 25);
}

TEST_F(ScreenWriterCentre, CentresInTheBoxLeftAsTheConsoleWindow)
{
    scr_box(10, 5, 49, 14, 1, 15, 2, -1);
    // Dots go over the whole of row 8, the box's side borders included, so the edge of the
    // clearing can be seen on both sides.
    fill_row(8, '.', 0x07);
    con_goto(1, 3);  // absolute row 8
    scr_center("abc");
    // The window is 38 columns wide, 11 to 48, and "abc" is centred in that and not in the screen:
    // 17 blanks, 3 characters and 18 blanks make up the 38.
    EXPECT_EQ(rows(9, 8, 50, 8), ".." + std::string(17, ' ') + "abc" + std::string(18, ' ') + "..")
        << "cleared only inside the window";
    // The clearing uses 1F, the colours scr_box left in the console, and not the 1E from the
    // set-up.
    EXPECT_EQ(attrs(11, 8, 11, 8), "1F");
}

TEST_F(ScreenWriterCentre, NoCopyDoesNothing)
{
    con_goto(5, 10);
    const std::string before = picture();
    // The centring functions need heap memory for a copy of the text. Without it they must return
    // before the row is cleared or the cursor moved.
    mem_set_limit(heap_at_start);
    for (const named_centre& w : centre_writers) {
        SCOPED_TRACE(w.name);
        w.write("abc");
        EXPECT_EQ(picture(), before);
        EXPECT_EQ(info().cur_x, 5);
        EXPECT_EQ(info().cur_y, 10);
    }
}

}  // namespace
