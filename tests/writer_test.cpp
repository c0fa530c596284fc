// The window line writers: placement by column and alignment, the row
// range, colour codes and the colour rule, the blank fill, the cut at the
// interior's edge and the write-through of a shown window; then what the
// plain and shaded writers do differently.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>

#include "platform/core/console_state.h"
#include "support/kit_fixture.h"
#include "support/screen_text.h"

namespace {

// The result window as created (left 25, top 5, right 56, bottom 11, white
// on blue, double frame, shadow style 3) on the initial screen.
constexpr const char* blank_result_window =
    "╔══════════════════════════════╗  \n"
    "║                              ║██\n"
    "║                              ║██\n"
    "║                              ║██\n"
    "║                              ║██\n"
    "║                              ║██\n"
    "╚══════════════════════════════╝██\n"
    "   ███████████████████████████████";

// Splits at each newline and keeps what follows the last one as a line too, so n newlines give n +
// 1 lines and an empty text gives one empty line. In a full picture, screen row y is then at index
// y - 1.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// y is a screen row, not a window row. Columns 26 to 55 are the 30 interior cells of a body from
// 25 to 56, so both helpers fit only windows created with those edges.
std::string interior(int y) { return rows(26, y, 55, y); }
std::string interior_attrs(int y) { return attrs(26, y, 55, y); }

using line_writer = void (*)(text_window&, int16_t, int16_t, int16_t, int16_t, const char*);

struct named_writer {
    const char* name;
    line_writer write;
    // Tests that run over the whole table branch on this: a coded writer drops // and its letter,
    // the others print them, and the others also treat a negative row differently.
    bool coded;  // reads colour codes
};

// Every window writer, the formatted ones passing the text through "%s".
const named_writer all_writers[] = {
    {"win_puts", win_puts, true},
    {"win_puts_plain", win_puts_plain, false},
    {"win_puts_shaded", win_puts_shaded, false},
    {"win_printf",
     [](text_window& w, int16_t col, int16_t row, int16_t bg, int16_t fg, const char* text) {
         // The text is passed as an argument and not as the format, so a percent sign in it is not
         // read as a conversion. A lambda without captures converts to the plain function pointer
         // the table holds.
         win_printf(w, col, row, bg, fg, "%s", text);
     },
     true},
    {"win_printf_plain",
     [](text_window& w, int16_t col, int16_t row, int16_t bg, int16_t fg, const char* text) {
         win_printf_plain(w, col, row, bg, fg, "%s", text);
     },
     false},
};

// Each test starts with the result window created in win but not yet shown, so writes stay in the
// image until the test calls win_show.
class Writer : public kit_test {
protected:
    void SetUp() override
    {
        kit_test::SetUp();
        ASSERT_EQ(win_create(win, 25, 5, 56, 11, 1, 15, 2, 3), 0);
    }

    void recreate(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t bg,
                  int16_t fg, int16_t shadow)
    {
        // The order matters. win_free needs the old buffers before win_create overwrites the
        // record, and freeing a shown window puts its saved cells back on the screen, so the
        // console is reset only after that.
        win_free(win);
        console_reset();
        ASSERT_EQ(win_create(win, left, top, right, bottom, bg, fg, 2, shadow), 0);
    }
};

TEST_F(Writer, ResultWindowTextsGoIntoTheImageUntilShown)
{
    const std::string before = picture();
    win_puts(win, 1, 6, 1, 11, "V");
    win_puts(win, 2, 6, 1, 11, "2.0");
    // A column from 1 on means screen column left + 1 + column, here 25 + 1 + 22 = 48. The code
    // //C takes no cell, so zedi follows ZUR directly, in 0x1B where ZUR has 0x1C.
    win_puts(win, 22, 6, 1, 12, "ZUR//Czedi");
    win_puts(win, place_centre, 1, 1, 15, "Calender Date");
    win_puts(win, place_centre, 4, 1, 15, "Netmail Day");
    win_printf(win, place_centre, 5, 1, 14, "%ld", 3280L);
    EXPECT_EQ(picture(), before) << "nothing reaches the screen before win_show";

    win_show(win);
    EXPECT_EQ(rows(25, 5, 58, 12),
              "╔══════════════════════════════╗  \n"
              "║        Calender Date         ║██\n"
              "║                              ║██\n"
              "║                              ║██\n"
              "║         Netmail Day          ║██\n"
              "║             3280             ║██\n"
              "╚═V2.0═════════════════ZURzedi═╝██\n"
              "   ███████████████████████████████");
    EXPECT_EQ(attrs(25, 5, 58, 12),
              "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F0707\n"
              "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F0808\n"
              "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F0808\n"
              "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F0808\n"
              "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F0808\n"
              "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1E1E1E1E1F1F1F1F1F1F1F1F1F1F1F1F1F1F0808\n"
              "1F1F1B1B1B1B1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1C1C1C1B1B1B1B1F1F0808\n"
              "07070708080808080808080808080808080808080808080808080808080808080808");
}

TEST_F(Writer, EchoAndDateEntryTextsLandOnTheirColumns)
{
    recreate(25, 14, 56, 20, 3, 15, 3);
    // Centring counts the characters placed, not the bytes: "5 Days Old" is ten long without its
    // code, so it starts (30 - 10) / 2 = 10 cells into the interior, at column 36. With 123 it is
    // twelve long and starts at column 35.
    win_printf(win, place_centre, 4, 3, 15, "%ld //bDays Old", 5L);
    win_printf(win, place_centre, 3, 3, 15, "%ld //bDays Old", 123L);
    win_show(win);
    EXPECT_EQ(rows(35, 18, 46, 18), " 5 Days Old ");
    EXPECT_EQ(attrs(36, 18, 45, 18), "3F3F3131313131313131");
    EXPECT_EQ(rows(35, 17, 46, 17), "123 Days Old");

    recreate(25, 5, 56, 11, 5, 15, 3);
    win_puts(win, place_centre, 4, 5, 15, "__ - __ - __");
    win_show(win);
    EXPECT_EQ(rows(34, 9, 47, 9), " __ - __ - __ ");
    // The centred mask of twelve characters starts (30 - 12) / 2 = 9 cells in, which is also
    // column 9, screen column 35. One field can therefore be overwritten in place, and since the
    // window is up the change shows at once.
    win_puts(win, 9, 4, 5, 14, "07");
    EXPECT_EQ(rows(34, 9, 47, 9), " 07 - __ - __ ");
    // The 3 is padded to two characters, and this text covers the whole mask again. The number and
    // the space after it take 0x5E from foreground 14; //W turns the rest to 0x5F.
    win_printf(win, 9, 4, 5, 14, "%2d //W- __ - __", 3);
    EXPECT_EQ(rows(34, 9, 47, 9), "  3 - __ - __ ");
    EXPECT_EQ(attrs(35, 9, 38, 9), "5E5E5E5F");
}

struct place_case {
    int col;
    const char* text;
    const char* screen_row;  // columns 24-59 of screen row 7, covered by '#' before the call
};

class WriterPlacement : public Writer, public ::testing::WithParamInterface<place_case> {};

// The '#' cover tells copied cells from untouched ones. A copy runs from column 26, or from 25
// when the column is 0, up to 57, one short of the grown right edge, so the frame at 25 and the
// last shadow column usually stay covered.
TEST_P(WriterPlacement, StartsWhereTheColumnSaysAndCopiesTheRow)
{
    const place_case& c = GetParam();
    for (const named_writer& w : all_writers) {
        SCOPED_TRACE(w.name);
        // Each writer gets a new window; otherwise the text of the writer before would still be in
        // the image and could hide a missing write.
        recreate(25, 5, 56, 11, 1, 15, 3);
        win_show(win);
        scribble_row(7);
        w.write(win, static_cast<int16_t>(c.col), 2, 1, 14, c.text);
        EXPECT_EQ(rows(24, 7, 59, 7), c.screen_row);
    }
}

constexpr const char* long_text = "0123456789ABCDEFGHIJ0123456789abcdefghij";

// Column 28 starts at screen column 54 and has room for two characters; column 30 has room for
// none, yet the row is still copied. 58, 199, 204 and 1000 are neither inside the window nor
// placement codes, so the screen is left alone. From column 0 a long text also gets 30 cells,
// which end one column earlier, at 54.
INSTANTIATE_TEST_SUITE_P(
    Writer, WriterPlacement,
    ::testing::Values(
        place_case{1, "abc", "## abc                          ║█##"},  // second interior column
        place_case{200, "abc", "##abc                           ║█##"},
        place_case{201, "abc", "##abc                           ║█##"},
        place_case{-1, "abc", "##abc                           ║█##"},
        place_case{-300, "abc", "##abc                           ║█##"},
        place_case{0, "abc", "#abc                            ║█##"},  // over the left frame
        place_case{202, "abc", "##             abc              ║█##"},
        place_case{203, "abc", "##                           abc║█##"},
        place_case{28, "abc", "##                            ab║█##"},  // cut at E
        place_case{29, "abc", "##                             a║█##"},
        place_case{30, "abc", "##                              ║█##"},  // W: nothing placed
        place_case{57, "abc", "##                              ║█##"},  // right - 1
        place_case{58, "abc", "####################################"},  // right: no copy
        place_case{199, "abc", "####################################"},
        place_case{204, "abc", "####################################"},
        place_case{1000, "abc", "####################################"},
        place_case{201, long_text, "##0123456789ABCDEFGHIJ0123456789║█##"},
        place_case{0, long_text, "#0123456789ABCDEFGHIJ0123456789 ║█##"},  // cut at E - 1
        place_case{202, long_text, "##0123456789ABCDEFGHIJ0123456789║█##"},
        place_case{203, long_text, "##0123456789ABCDEFGHIJ0123456789║█##"},
        place_case{5, long_text, "##     0123456789ABCDEFGHIJ01234║█##"}));

struct row_case {
    int row;
    int screen_row;           // 0: nothing is written
    const char* row_picture;  // columns 25-58 of that screen row
};

class WriterRows : public Writer, public ::testing::WithParamInterface<row_case> {};

TEST_P(WriterRows, FrameRowsAreRowsAndOthersAreIgnored)
{
    const row_case& c = GetParam();
    win_puts(win, 1, static_cast<int16_t>(c.row), 1, 14, "xyz");
    win_show(win);
    const std::vector<std::string> blank = lines_of(blank_result_window);
    // The null row_picture of the ignored rows is not turned into a string: screen_row 0 matches
    // no y from 5 to 12, so each row is then compared with the blank window.
    for (int y = 5; y <= 12; ++y)
        EXPECT_EQ(rows(25, y, 58, y), y == c.screen_row ? c.row_picture : blank[y - 5])
            << "screen row " << y;
}

// Row 0 is the top frame and row 6, that is 11 - 5, the bottom one. Row 7 is the shadow margin and
// lies outside the range although it belongs to the recorded rectangle.
INSTANTIATE_TEST_SUITE_P(Writer, WriterRows,
                         ::testing::Values(row_case{0, 5, "╔═xyz══════════════════════════╗  "},
                                           row_case{3, 8, "║ xyz                          ║██"},
                                           row_case{6, 11, "╚═xyz══════════════════════════╝██"},
                                           row_case{7, 0, nullptr}, row_case{-1, 0, nullptr},
                                           row_case{-32768, 0, nullptr}));

// An ignored row must skip the copy as well as the text: a copy of row 7 or of row 0 would wipe
// out the scribble.
TEST_F(Writer, IgnoredRowIsNotCopiedToTheScreen)
{
    win_show(win);
    for (int y = 5; y <= 12; ++y)
        scribble_row(y);
    const std::string before = picture();
    win_puts(win, 1, 7, 1, 14, "xyz");
    win_puts(win, 1, -1, 1, 14, "xyz");
    EXPECT_EQ(picture(), before);
}

struct centre_case {
    int width;   // W
    int length;  // L
    int offset;  // o
};

class WriterCentre : public Writer, public ::testing::WithParamInterface<centre_case> {};

// With W = 30 and L = 13 there are 17 spare cells, 8 to the left and 9 to the right. With W = 31
// and L = 10 there are 21, 11 to the left and 10 to the right. A text longer than W starts at
// offset 0 and is cut.
TEST_P(WriterCentre, SpareColumnGoesRightInAnEvenWidthAndLeftInAnOdd)
{
    const centre_case& c = GetParam();
    // Shadow 0 keeps right as given, so the interior is exactly W columns, 6 to 5 + W.
    recreate(5, 3, static_cast<int16_t>(5 + c.width + 1), 6, 1, 15, 0);
    win_puts(win, place_centre, 1, 1, 15, std::string(c.length, 'x').c_str());
    win_show(win);
    std::string want(c.width, ' ');
    want.replace(c.offset, c.length < c.width ? c.length : c.width,
                 std::string(c.length < c.width ? c.length : c.width, 'x'));
    EXPECT_EQ(rows(6, 4, 5 + c.width, 4), want);
}

INSTANTIATE_TEST_SUITE_P(Writer, WriterCentre,
                         ::testing::Values(centre_case{30, 13, 8}, centre_case{30, 12, 9},
                                           centre_case{30, 11, 9}, centre_case{30, 10, 10},
                                           centre_case{30, 1, 14}, centre_case{30, 30, 0},
                                           centre_case{30, 45, 0}, centre_case{31, 10, 11},
                                           centre_case{31, 11, 10}, centre_case{31, 1, 15}));

struct fill_case {
    int col, bg, fg;
    const char* text;
    const char* chars;  // the interior of screen row 8
    const char* attributes;
};

class WriterBlankFill : public Writer, public ::testing::WithParamInterface<fill_case> {};

TEST_P(WriterBlankFill, OnlyColumn200BlanksTheRestOfTheRow)
{
    const fill_case& c = GetParam();
    // Fills the row with Z in 4 * 16 + 14 = 0x4E first, so that each Z left afterwards marks a
    // cell the second call did not touch.
    win_puts(win, place_left, 3, 4, 14, "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ");
    win_puts(win, static_cast<int16_t>(c.col), 3, static_cast<int16_t>(c.bg),
             static_cast<int16_t>(c.fg), c.text);
    win_show(win);
    EXPECT_EQ(interior(8), c.chars);
    EXPECT_EQ(interior_attrs(8), c.attributes);
    EXPECT_EQ(rows(25, 8, 25, 8) + rows(56, 8, 58, 8), "║║██") << "frame and shadow stay";
}

// The blanks take the colour in force when the text ends, even if the text placed no character,
// and with -1 for both colours they keep the old 0x4E. An empty text still clears the row at
// column 200 and changes nothing at 201.
INSTANTIATE_TEST_SUITE_P(
    Writer, WriterBlankFill,
    ::testing::Values(
        fill_case{200, 1, 15, "abc", "abc                           ",
                  "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F"},
        // A colour code at the very end colours the blanks.
        fill_case{200, 1, 15, "abc//Y", "abc                           ",
                  "1F1F1F1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E1E"},
        fill_case{200, 2, 15, "", "                              ",
                  "2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F2F"},
        fill_case{200, 1, 15, "\n//R\r", "                              ",
                  "1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C1C"},
        fill_case{200, -1, -1, "ab", "ab                            ",
                  "4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E"},
        fill_case{201, 1, 15, "abc", "abcZZZZZZZZZZZZZZZZZZZZZZZZZZZ",
                  "1F1F1F4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E"},
        fill_case{201, 1, 15, "", "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ",
                  "4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E4E"}));

struct code_case {
    const char* text;
    const char* chars;
    const char* attributes;
};

class WriterColourCodes : public Writer, public ::testing::WithParamInterface<code_case> {};

TEST_P(WriterColourCodes, SlashesAreCodesOnlyBeforeACodeLetter)
{
    const code_case& c = GetParam();
    win_puts(win, place_left, 1, 1, 10, c.text);
    win_show(win);
    // Two hex digits stand for one cell, so n is the number of cells expected. The cell after them
    // must still be blank, which catches a slash or code letter that was printed by mistake.
    const size_t n = std::string(c.attributes).size() / 2;
    EXPECT_EQ(rows(26, 6, 25 + static_cast<int>(n), 6), c.chars);
    EXPECT_EQ(attrs(26, 6, 25 + static_cast<int>(n), 6), c.attributes);
    EXPECT_EQ(rows(26 + static_cast<int>(n), 6, 26 + static_cast<int>(n), 6), " ")
        << "no further cell";
}

// A slash starts a code only if a second slash and a code letter follow. In "///Wx" the first
// slash is followed by two more slashes, so it is printed, and the next two with W form the code.
// N and x are not code letters, so their slashes stay, as do two slashes at the end.
INSTANTIATE_TEST_SUITE_P(Writer, WriterColourCodes,
                         ::testing::Values(code_case{"a/b", "a/b", "1A1A1A"},
                                           code_case{"/", "/", "1A"},
                                           code_case{"a//xb", "a//xb", "1A1A1A1A1A"},
                                           code_case{"ab//", "ab//", "1A1A1A1A"},
                                           code_case{"ab//Y", "ab", "1A1A"},
                                           code_case{"///Wx", "/x", "1A1F"},
                                           code_case{"////Wx", "//x", "1A1A1F"},
                                           code_case{"//N//yz", "//N//yz", "1A1A1A1A1A1A1A"},
                                           code_case{"a//Yb//kc", "abc", "1A1E10"},
                                           code_case{"//Cabc", "abc", "1B1B1B"}));

TEST_F(Writer, TheSixteenCodeLetters)
{
    // A letter's position here is its colour number, from k = 0 to W = 15. Each code is followed
    // by one '#' to colour, and on background 0 the attribute equals the number. Case matters: b
    // is 1 and B is 9.
    const char letters[] = "kbgcrmnwKBGCRMYW";
    std::string text;
    for (const char* p = letters; *p; ++p)
        text += std::string("//") + *p + '#';
    win_puts(win, place_left, 1, 0, 7, text.c_str());
    win_show(win);
    EXPECT_EQ(rows(26, 6, 41, 6), "################");
    EXPECT_EQ(attrs(26, 6, 41, 6), "000102030405060708090A0B0C0D0E0F");
}

TEST_F(Writer, FormattedCodesAreReadAfterFormatting)
{
    win_printf(win, place_left, 1, 1, 10, "%c%c%c//Y///W%c%c%c", 'a', 'b', 'c', 'd', 'e', 'f');
    // The //R arrives through the argument and still acts as a code, because codes are looked for
    // in the finished text. Text that must keep its slashes has to go through a plain writer.
    win_printf(win, place_left, 2, 1, 10, "x%sy", "//R");
    win_show(win);
    EXPECT_EQ(rows(26, 6, 32, 6), "abc/def");
    EXPECT_EQ(attrs(26, 6, 32, 6), "1A1A1A1E1F1F1F");
    EXPECT_EQ(rows(26, 7, 27, 7), "xy");
    EXPECT_EQ(attrs(26, 7, 27, 7), "1A1C");
}

TEST_F(Writer, EachCallStartsInItsOwnForeground)
{
    win_puts(win, place_left, 1, 1, 10, "a//Y");
    // Column 2 is screen column 28. The first text ended in yellow, but b comes out in its own
    // 0x1A, so no colour is carried over between calls.
    win_puts(win, 2, 1, 1, 10, "b");
    win_show(win);
    EXPECT_EQ(attrs(28, 6, 28, 6), "1A");
}

struct colour_case {
    int create_bg, create_fg;  // give the cells their old attribute
    int bg, fg;
    const char* text;
    const char* attributes;
};

class WriterColours : public Writer, public ::testing::WithParamInterface<colour_case> {};

// The window is created with one attribute and then written with other colours. -1 takes that half
// from the cell already in the image; for the background half this includes the blink bit.
TEST_P(WriterColours, MinusOneKeepsThatHalfOfTheCell)
{
    const colour_case& c = GetParam();
    recreate(25, 5, 56, 11, static_cast<int16_t>(c.create_bg), static_cast<int16_t>(c.create_fg),
             3);
    win_puts(win, place_left, 1, static_cast<int16_t>(c.bg), static_cast<int16_t>(c.fg), c.text);
    win_show(win);
    const int n = static_cast<int>(std::string(c.attributes).size() / 2);
    EXPECT_EQ(attrs(26, 6, 25 + n, 6), c.attributes);
}

// 16 + 143 gives cells of 0x9F. A new background 2 replaces the whole upper half and gives 0x2F,
// while a new foreground 4 leaves it and gives 0x94. A colour code sets the foreground even when
// the call passed -1, so b in "a//Yb" becomes 0x9E.
INSTANTIATE_TEST_SUITE_P(
    Writer, WriterColours,
    ::testing::Values(colour_case{1, 15, 3, 14, "abc", "3E3E3E"},
                      colour_case{1, 15, 7, 14, "abc", "7E7E7E"},
                      colour_case{1, 15, 15, 14, "abc", "7E7E7E"},  // only 3 bits of background
                      colour_case{1, 143, -1, -1, "abc", "9F9F9F"},
                      colour_case{1, 143, 2, -1, "abc", "2F2F2F"},  // blink bit cleared
                      colour_case{1, 143, -1, 4, "abc", "949494"},  // blink bit kept
                      colour_case{4, 142, 1, -1, "abc", "1E1E1E"},  // 0xCE becomes 0x1E
                      colour_case{1, 143, -1, -1, "a//Yb", "9F9E"},
                      colour_case{1, 15, 2, 4, "a//Cbc", "242B2B"}));

TEST_F(Writer, MinusOneColoursChangeOnlyTheCharacters)
{
    win_puts(win, place_left, 1, 3, 10, "a//Rb//Gc");
    win_puts(win, place_left, 1, -1, -1, "xyz");
    win_show(win);
    EXPECT_EQ(rows(26, 6, 28, 6), "xyz");
    EXPECT_EQ(attrs(26, 6, 28, 6), "3A3C3A");
}

struct skip_case {
    int col;
    const char* text;
    const char* same_as;
};

class WriterSkippedBytes : public Writer, public ::testing::WithParamInterface<skip_case> {};

// Rows 1 and 2 get the text with and without the skipped bytes at the same column and must look
// alike. Alignment and the cut therefore have to count the cells placed, not the bytes read.
TEST_P(WriterSkippedBytes, TakeNoCellAndDoNotMoveTheText)
{
    const skip_case& c = GetParam();
    for (const named_writer& w : all_writers) {
        SCOPED_TRACE(w.name);
        recreate(25, 5, 56, 11, 1, 15, 3);
        w.write(win, static_cast<int16_t>(c.col), 1, 1, 14, c.text);
        w.write(win, static_cast<int16_t>(c.col), 2, 1, 14, c.same_as);
        win_show(win);
        EXPECT_EQ(interior(6), interior(7));
        EXPECT_EQ(interior_attrs(6), interior_attrs(7));
    }
}

// At column 28 only two cells are left. The three bell bytes must not use them up, so "ab" still
// appears.
INSTANTIATE_TEST_SUITE_P(Writer, WriterSkippedBytes,
                         ::testing::Values(skip_case{202, "\n\r\a\bab\ncd", "abcd"},
                                           skip_case{203, "\nabc", "abc"},
                                           skip_case{203, "abc\r\n", "abc"},
                                           skip_case{28, "\a\a\aabc", "abc"},
                                           skip_case{0, "\bab", "ab"}));

// Only line feed, carriage return, bell and backspace are skipped. Other control bytes, tab
// included, print as one glyph each: these seven are centred at (30 - 7) / 2 = 11 cells in, column
// 37.
TEST_F(Writer, OtherControlBytesAndSlashesOfUncodedTextTakeACell)
{
    for (const named_writer& w : all_writers) {
        SCOPED_TRACE(w.name);
        recreate(25, 5, 56, 11, 1, 15, 3);
        w.write(win, place_centre, 1, 1, 14, "\x01\x06\t\v\f\x0e\x1f");
        w.write(win, place_left, 2, 1, 14, "a//Yb");
        win_show(win);
        EXPECT_EQ(rows(37, 6, 43, 6), "☺♠○♂♀♫▼");
        EXPECT_EQ(attrs(37, 6, 43, 6), "1E1E1E1E1E1E1E");
        if (w.coded) {
            EXPECT_EQ(rows(26, 7, 27, 7), "ab");
        } else {
            EXPECT_EQ(rows(26, 7, 30, 7), "a//Yb");
            EXPECT_EQ(attrs(26, 7, 30, 7), "1E1E1E1E1E");
        }
    }
}

// A code before the first character must not count towards the length, or right-aligned and
// centred text would start too far left.
TEST_F(Writer, LeadingColourCodeIsPlacedLikeTheTextWithoutIt)
{
    win_puts(win, place_right, 1, 1, 14, "//Yabc");
    win_puts(win, place_right, 2, 1, 14, "abc");
    win_puts(win, place_centre, 3, 1, 14, "//Ya//Cbcd");
    win_puts(win, place_centre, 4, 1, 14, "abcd");
    win_show(win);
    EXPECT_EQ(interior(6), interior(7));
    EXPECT_EQ(interior(8), interior(9));
}

TEST_F(Writer, FormattedTextIsCutAt99Characters)
{
    // 95 line feeds take no cell, so the cut shows on the screen.
    const std::string feeds(95, '\n');
    // 95 line feeds and "abcd" make 99 characters, so "efgh" is lost. The feeds use up the limit
    // although they take no cell: the cut is made on the formatted text, before skipped bytes are
    // dropped.
    win_printf(win, place_left, 1, 1, 14, "%s%s", feeds.c_str(), "abcdefgh");
    win_printf_plain(win, place_left, 2, 1, 14, "%s%s", feeds.c_str(), "abcdefgh");
    win_show(win);
    EXPECT_EQ(rows(26, 6, 33, 7), "abcd    \nabcd    ");
}

TEST_F(Writer, UnshownWindowKeepsTheScreen)
{
    const std::string before = picture();
    for (const named_writer& w : all_writers) {
        SCOPED_TRACE(w.name);
        w.write(win, 1, 1, 1, 14, "abc");
        w.write(win, 0, 6, 1, 14, "abc");
        w.write(win, place_left_fill, 2, 1, 14, "abc");
        EXPECT_EQ(picture(), before);
    }
}

TEST_F(Writer, ShownWindowChangesOnlyTheRowWritten)
{
    win_show(win);
    for (int y = 1; y <= 25; ++y)
        if (y != 9)
            scribble_row(y);
    const std::string before = picture();
    // Row 4 is screen row 5 + 4 = 9, the one row not scribbled over. Copying more of the image
    // than this row would bring back window cells elsewhere and change a scribbled row.
    win_puts(win, 1, 4, 1, 14, "abc");
    std::vector<std::string> was = lines_of(before), now = lines_of(picture());
    for (int y = 1; y <= 25; ++y) {
        if (y != 9) {
            EXPECT_EQ(now[y - 1], was[y - 1]) << "screen row " << y;
        }
    }
    EXPECT_EQ(rows(26, 9, 29, 9), " abc");
}

// ---- the plain and shaded writers -----------------------------------------

TEST_F(Writer, PlainShowsEverySlashInOneColour)
{
    // The plain writer neither formats nor reads codes, so all 15 characters count and the text
    // starts (30 - 15) / 2 = 7 cells in, at column 33.
    win_puts_plain(win, place_centre, 1, 1, 15, "%ld //bDays Old");
    win_printf_plain(win, place_left, 2, 1, 12, "%s", "//W");
    win_show(win);
    EXPECT_EQ(rows(32, 6, 48, 6), " %ld //bDays Old ");
    EXPECT_EQ(attrs(33, 6, 47, 6), "1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F");
    EXPECT_EQ(rows(26, 7, 29, 7), "//W ");
    EXPECT_EQ(attrs(26, 7, 28, 7), "1C1C1C");
}

// The writers without colour codes take a negative row as row 0, whereas win_puts ignores it. Both
// kinds ignore row 7, so the shadow row below the frame stays as it was.
TEST_F(Writer, PlainNegativeRowWritesTheTopFrameRow)
{
    for (const named_writer& w : all_writers) {
        if (w.coded)
            continue;
        SCOPED_TRACE(w.name);
        recreate(25, 5, 56, 11, 1, 15, 3);
        win_show(win);
        scribble_row(5);
        w.write(win, 1, -1, 1, 14, "xy");
        EXPECT_EQ(rows(24, 5, 59, 5), "##═xy═══════════════════════════╗ ##") << "row 0 copied";
        EXPECT_EQ(attrs(27, 5, 28, 5), "1E1E");
        w.write(win, 1, 7, 1, 14, "xy");
        EXPECT_EQ(rows(25, 12, 31, 12), "   ████") << "row R + 1 is ignored";
    }
}

TEST_F(Writer, ShadedMarkersAreYellowLightShadeWhateverTheColours)
{
    // The markers keep 0x0E although both colours are -1, while the blanks that fill the rest of
    // the row keep the cell's own 0x1F.
    win_puts_shaded(win, place_left_fill, 2, -1, -1, "\xff\xff\xff\xff\xff");
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one. The marker's yellow does not carry on: a and b both have 2 * 16 + 4 = 0x24.
    win_puts_shaded(win, place_left, 3, 2, 4, "a\xff" "b");
    win_show(win);
    EXPECT_EQ(interior(7), "░░░░░                         ");
    EXPECT_EQ(interior_attrs(7), "0E0E0E0E0E1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F");
    EXPECT_EQ(rows(26, 8, 28, 8), "a░b");
    EXPECT_EQ(attrs(26, 8, 28, 8), "240E24");
}

// 40 markers are cut to the 30 interior cells, and when centred they start at offset 0. The frame
// and shadow beside them must keep their attributes, since a marker written too far would leave
// 0x0E there.
TEST_F(Writer, ShadedMarkersStopAtTheInteriorsEdge)
{
    win_puts_shaded(win, place_left, 2, 1, 14, std::string(40, '\xff').c_str());
    win_puts_shaded(win, place_centre, 3, 1, 14, std::string(40, '\xff').c_str());
    win_show(win);
    EXPECT_EQ(rows(25, 7, 58, 9),
              "║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░║██\n"
              "║░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░║██\n"
              "║                              ║██");
    EXPECT_EQ(attrs(56, 7, 58, 8), "1F0808\n1F0808");
}

// The same byte is stored as character 255 in the call's own colour by the other two writers, and
// as character 176 in 0x0E by the shaded one. Text that may contain byte 255 must therefore not go
// through win_puts_shaded.
TEST_F(Writer, ByteTwoFiftyFiveIsAMarkerOnlyInTheShadedWriter)
{
    win_puts_plain(win, place_left, 2, 2, 4, "\xff");
    win_puts(win, place_left, 3, 2, 4, "\xff");
    win_puts_shaded(win, place_left, 4, 2, 4, "\xff");
    win_show(win);
    EXPECT_EQ(dc_console.screen[6][25], (dc_cell{255, 0x24}));
    EXPECT_EQ(dc_console.screen[7][25], (dc_cell{255, 0x24}));
    EXPECT_EQ(dc_console.screen[8][25], (dc_cell{176, 0x0E}));
}

}  // namespace
