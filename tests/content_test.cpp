// The window content operations: recolouring, a cleared line, fill, clear,
// a corner character and the scroll, on the image and, for a shown window,
// on the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>

#include "platform/core/console_state.h"
#include "support/kit_fixture.h"
#include "support/screen_text.h"

namespace {

// The window's rectangle, columns 10-22 and rows 5-11.
std::string window_rows() { return rows(10, 5, 22, 11); }
// Two hex digits stand for each cell, background before foreground, so a row of 13 columns gives
// 26 digits. The rectangle takes in the two shadow columns right of the body and the shadow row
// below it.
std::string window_attrs() { return attrs(10, 5, 22, 11); }

// A single-framed, shadowed window, body 10-20 x 5-10, whose four interior
// rows hold 1s to 4s in light cyan, light red, light magenta and yellow.
constexpr const char* base_rows =
    "┌─────────┐  \n"
    "│111111111│██\n"
    "│222222222│██\n"
    "│333333333│██\n"
    "│444444444│██\n"
    "└─────────┘██\n"
    " ████████████";
// 1F is background 1 with foreground 15, and 1B to 1E keep that background under colours 11 to 14.
// The 07 cells, two at the top right and one at the bottom left, lie outside both body and shadow,
// because the shadow starts one row down and one column in.
constexpr const char* base_attrs =
    "1F1F1F1F1F1F1F1F1F1F1F0707\n"
    "1F1B1B1B1B1B1B1B1B1B1F0808\n"
    "1F1C1C1C1C1C1C1C1C1C1F0808\n"
    "1F1D1D1D1D1D1D1D1D1D1F0808\n"
    "1F1E1E1E1E1E1E1E1E1E1F0808\n"
    "1F1F1F1F1F1F1F1F1F1F1F0808\n"
    "07080808080808080808080808";

// Gives each test its own unshown window in win. A test that needs another shape frees this one
// first and then creates its own in the same record.
class Content : public kit_test {
protected:
    void SetUp() override
    {
        // This override replaces the base set-up, so it has to call it, and does so before the
        // first window is created.
        kit_test::SetUp();
        // A fatal failure here leaves SetUp at once, and googletest then skips the test body, so
        // no test works on a window that was not created.
        ASSERT_EQ(win_create(win, 10, 5, 20, 10, 1, 15, 1, 3), 0);
        // Nine characters fill the interior exactly: columns 10 to 20 are 11 cells, less the two
        // frame columns. A different digit and colour in each row let a moved or overwritten row
        // be recognised by text and by attribute.
        win_puts(win, place_left, 1, 1, 11, "111111111");
        win_puts(win, place_left, 2, 1, 12, "222222222");
        win_puts(win, place_left, 3, 1, 13, "333333333");
        win_puts(win, place_left, 4, 1, 14, "444444444");
    }
};

// Pins the starting picture that the other tests take for granted. If this one fails, look at
// creation, writing and showing before the content operations.
TEST_F(Content, BaseWindow)
{
    win_show(win);
    EXPECT_EQ(window_rows(), base_rows);
    EXPECT_EQ(window_attrs(), base_attrs);
}

using operation = void (*)(text_window&);

// One operation with the whole rectangle expected after it, frame and shadow included, so that a
// write outside the interior is noticed too. The operation is a plain function pointer, so the
// lambdas given for it cannot capture anything.
struct content_case {
    const char* name;
    operation apply;
    const char* rows;
    const char* attrs;
};

class ContentOperation : public Content, public ::testing::WithParamInterface<content_case> {};

// There is no second win_show after the operation, so the operation itself has to bring the change
// to the screen.
TEST_P(ContentOperation, ShownWindowShowsTheChangeAtOnce)
{
    win_show(win);
    GetParam().apply(win);
    EXPECT_EQ(window_rows(), GetParam().rows);
    EXPECT_EQ(window_attrs(), GetParam().attrs);
}

// The counterpart for a window not yet shown: the screen must stay as it was, and the later
// win_show must bring up the same result as the shown case. Together the two tests hold image and
// screen to one expectation.
TEST_P(ContentOperation, UnshownWindowChangesOnlyItsImage)
{
    const std::string before = picture();
    GetParam().apply(win);
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(win.shown, 0);
    win_show(win);
    EXPECT_EQ(window_rows(), GetParam().rows);
    EXPECT_EQ(window_attrs(), GetParam().attrs);
}

// The operations may change the cells but not the record. The image field has to compare equal
// even after its cells were changed, so an operation must work in the existing image and not put
// another in its place.
TEST_P(ContentOperation, RecordKeepsItsFields)
{
    const text_window before = win;
    GetParam().apply(win);
    EXPECT_EQ(win.left, before.left);
    EXPECT_EQ(win.top, before.top);
    EXPECT_EQ(win.right, before.right);
    EXPECT_EQ(win.bottom, before.bottom);
    EXPECT_EQ(win.image, before.image);
    EXPECT_EQ(win.under, before.under);
    EXPECT_EQ(win.shadow, before.shadow);
    EXPECT_EQ(win.frame, before.frame);
    EXPECT_EQ(win.shown, before.shown);
}

// googletest appends this to the test name, so the names in the table must be unique within the
// suite and made of letters and digits.
std::string case_name(const ::testing::TestParamInfo<content_case>& info)
{
    return info.param.name;
}

// Scrolling moves rows 2 to 4 up with their colours, but the freed last row loses only its
// characters and stays 1E. A cleared line gets its colour as background with foreground 0, and
// just the low three bits count: 5 and 13 both give 50. Recolouring to 3, 14 turns the frame from
// 1F to 3E, while interior cells change background and keep their foreground, 1B becoming 3B.
INSTANTIATE_TEST_SUITE_P(
    Content, ContentOperation,
    ::testing::Values(
        content_case{"ScrollUp", [](text_window& w) { win_scroll_up(w, 1); },
                     "┌─────────┐  \n"
                     "│222222222│██\n"
                     "│333333333│██\n"
                     "│444444444│██\n"
                     "│         │██\n"
                     "└─────────┘██\n"
                     " ████████████",
                     "1F1F1F1F1F1F1F1F1F1F1F0707\n"
                     "1F1C1C1C1C1C1C1C1C1C1F0808\n"
                     "1F1D1D1D1D1D1D1D1D1D1F0808\n"
                     "1F1E1E1E1E1E1E1E1E1E1F0808\n"
                     "1F1E1E1E1E1E1E1E1E1E1F0808\n"
                     "1F1F1F1F1F1F1F1F1F1F1F0808\n"
                     "07080808080808080808080808"},
        // Line 4 is the last interior row.
        content_case{"ClearLastLine", [](text_window& w) { win_clear_line(w, 4, 5); },
                     "┌─────────┐  \n"
                     "│111111111│██\n"
                     "│222222222│██\n"
                     "│333333333│██\n"
                     "│         │██\n"
                     "└─────────┘██\n"
                     " ████████████",
                     "1F1F1F1F1F1F1F1F1F1F1F0707\n"
                     "1F1B1B1B1B1B1B1B1B1B1F0808\n"
                     "1F1C1C1C1C1C1C1C1C1C1F0808\n"
                     "1F1D1D1D1D1D1D1D1D1D1F0808\n"
                     "1F5050505050505050501F0808\n"
                     "1F1F1F1F1F1F1F1F1F1F1F0808\n"
                     "07080808080808080808080808"},
        // Line 0 blanks the inner cells of the top frame row.
        content_case{"ClearLineZero", [](text_window& w) { win_clear_line(w, 0, 13); },
                     "┌         ┐  \n"
                     "│111111111│██\n"
                     "│222222222│██\n"
                     "│333333333│██\n"
                     "│444444444│██\n"
                     "└─────────┘██\n"
                     " ████████████",
                     "1F5050505050505050501F0707\n"
                     "1F1B1B1B1B1B1B1B1B1B1F0808\n"
                     "1F1C1C1C1C1C1C1C1C1C1F0808\n"
                     "1F1D1D1D1D1D1D1D1D1D1F0808\n"
                     "1F1E1E1E1E1E1E1E1E1E1F0808\n"
                     "1F1F1F1F1F1F1F1F1F1F1F0808\n"
                     "07080808080808080808080808"},
        content_case{"FillInColour", [](text_window& w) { win_fill(w, 14, 'A'); },
                     "┌─────────┐  \n"
                     "│AAAAAAAAA│██\n"
                     "│AAAAAAAAA│██\n"
                     "│AAAAAAAAA│██\n"
                     "│AAAAAAAAA│██\n"
                     "└─────────┘██\n"
                     " ████████████",
                     "1F1F1F1F1F1F1F1F1F1F1F0707\n"
                     "1F1E1E1E1E1E1E1E1E1E1F0808\n"
                     "1F1E1E1E1E1E1E1E1E1E1F0808\n"
                     "1F1E1E1E1E1E1E1E1E1E1F0808\n"
                     "1F1E1E1E1E1E1E1E1E1E1F0808\n"
                     "1F1F1F1F1F1F1F1F1F1F1F0808\n"
                     "07080808080808080808080808"},
        // Colour -1 keeps every attribute; only the low byte of the character counts.
        content_case{"FillKeepingColours", [](text_window& w) { win_fill(w, -1, 0x100 + '*'); },
                     "┌─────────┐  \n"
                     "│*********│██\n"
                     "│*********│██\n"
                     "│*********│██\n"
                     "│*********│██\n"
                     "└─────────┘██\n"
                     " ████████████",
                     base_attrs},
        content_case{"Clear", [](text_window& w) { win_clear(w); },
                     "┌─────────┐  \n"
                     "│         │██\n"
                     "│         │██\n"
                     "│         │██\n"
                     "│         │██\n"
                     "└─────────┘██\n"
                     " ████████████",
                     base_attrs},
        content_case{"BottomLeftCorner", [](text_window& w) { win_put_corner(w, 3, '+'); },
                     "┌─────────┐  \n"
                     "│111111111│██\n"
                     "│222222222│██\n"
                     "│333333333│██\n"
                     "│444444444│██\n"
                     "+─────────┘██\n"
                     " ████████████",
                     base_attrs},
        content_case{"Recolor", [](text_window& w) { win_recolor(w, 3, 14); },
                     base_rows,
                     "3E3E3E3E3E3E3E3E3E3E3E0707\n"
                     "3E3B3B3B3B3B3B3B3B3B3E0808\n"
                     "3E3C3C3C3C3C3C3C3C3C3E0808\n"
                     "3E3D3D3D3D3D3D3D3D3D3E0808\n"
                     "3E3E3E3E3E3E3E3E3E3E3E0808\n"
                     "3E3E3E3E3E3E3E3E3E3E3E0808\n"
                     "07080808080808080808080808"}),
    case_name);

struct ignored_case {
    const char* name;
    operation apply;
    bool repaints;  // still puts the image on the screen of a shown window
};

class ContentIgnored : public Content, public ::testing::WithParamInterface<ignored_case> {};

// Scribbling over the shown window makes any write visible, even one that would put back the same
// cells. Without it, a call that does nothing and one that repaints an unchanged image would look
// alike.
TEST_P(ContentIgnored, ChangesNothing)
{
    win_show(win);
    for (int y = 5; y <= 11; ++y)
        scribble_row(y);
    const std::string scribbled = picture();
    GetParam().apply(win);
    // A scroll direction other than 1 moves nothing but still repaints. The comparison needs the
    // full rectangle back, including the three scribbled cells that belong to neither body nor
    // shadow.
    if (GetParam().repaints) {
        EXPECT_EQ(window_rows(), base_rows);
        EXPECT_EQ(window_attrs(), base_attrs);
    } else {
        EXPECT_EQ(picture(), scribbled) << "nothing is written";
    }
    // Hiding and showing again draws the window afresh from its image, which shows that the
    // ignored call did not alter the image behind an untouched screen.
    win_hide(win);
    win_show(win);
    EXPECT_EQ(window_rows(), base_rows) << "the image is unchanged";
    EXPECT_EQ(window_attrs(), base_attrs);
}

std::string ignored_name(const ::testing::TestParamInfo<ignored_case>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    Content, ContentIgnored,
    ::testing::Values(
        ignored_case{"ClearLineBeyondTheLast", [](text_window& w) { win_clear_line(w, 5, 5); },
                     false},
        ignored_case{"ClearNegativeLine", [](text_window& w) { win_clear_line(w, -1, 5); },
                     false},
        ignored_case{"CornerZero", [](text_window& w) { win_put_corner(w, 0, '+'); }, false},
        ignored_case{"CornerFive", [](text_window& w) { win_put_corner(w, 5, '+'); }, false},
        ignored_case{"ScrollDirectionZero", [](text_window& w) { win_scroll_up(w, 0); }, true},
        ignored_case{"ScrollDirectionTwo", [](text_window& w) { win_scroll_up(w, 2); }, true}),
    ignored_name);

// x and y are screen positions counted from 1, as in win_create.
struct corner_case {
    int corner;
    int x, y;
};

class ContentCorner : public Content, public ::testing::WithParamInterface<corner_case> {};

TEST_P(ContentCorner, SetsTheCharacterOfOneBodyCorner)
{
    const corner_case& c = GetParam();
    win_show(win);
    const std::string before = picture();
    // The screen is indexed by row first and from 0, hence the subtraction and the swapped order.
    // This is a reference, so assigning to it later changes the screen itself.
    dc_cell& corner = dc_console.screen[c.y - 1][c.x - 1];
    const dc_cell was = corner;
    // Just the low byte of the character counts: 0x200 + '+' is 0x22B and leaves 0x2B, the plus
    // sign.
    win_put_corner(win, static_cast<int16_t>(c.corner), 0x200 + '+');
    EXPECT_EQ(corner, (dc_cell{'+', was.attr}));
    // Putting the old cell back lets one comparison of the whole picture prove that the other
    // cells were left alone.
    corner = was;
    EXPECT_EQ(picture(), before) << "no other cell changed";
}

// Corners are numbered left to right, top row before bottom row.
INSTANTIATE_TEST_SUITE_P(Content, ContentCorner,
                         ::testing::Values(corner_case{1, 10, 5}, corner_case{2, 20, 5},
                                           corner_case{3, 10, 10}, corner_case{4, 20, 10}));

TEST_F(Content, ClearLineWritesOnlyItsRow)
{
    win_free(win);
    ASSERT_EQ(win_create(win, 25, 5, 56, 11, 5, 15, 2, 3), 0);
    win_puts(win, place_left, 5, 5, 14, "message");
    win_show(win);
    for (int y = 1; y <= 25; ++y)
        scribble_row(y);
    win_clear_line(win, 5, 5);
    EXPECT_EQ(rows(24, 10, 59, 10), "##                              ║█##");
    EXPECT_EQ(attrs(24, 10, 59, 10),
              "07075050505050505050505050505050505050505050505050505050505050505F080707");
    EXPECT_EQ(rows(1, 9, 80, 9), std::string(80, '#'));
    EXPECT_EQ(rows(1, 11, 80, 11), std::string(80, '#'));
}

TEST_F(Content, ClearLineLeavesTheBorderOfAFramelessWindow)
{
    win_free(win);
    ASSERT_EQ(win_create(win, 10, 5, 20, 10, 1, 15, 0, 0), 0);
    win_fill(win, 14, 'x');
    win_clear_line(win, 2, 4);
    win_show(win);
    EXPECT_EQ(rows(10, 7, 20, 7), "x         x");
    EXPECT_EQ(attrs(10, 7, 20, 7), "1E4040404040404040401E");
}

// Frame -1 has no border to spare, so all 11 by 6 body cells are filled and cleared, and the
// shadow stays as it was.
TEST_F(Content, FillAndClearOfAFramelessWindowCoverTheWholeBody)
{
    win_free(win);
    ASSERT_EQ(win_create(win, 10, 5, 20, 10, 1, 15, -1, 3), 0);
    win_show(win);
    win_fill(win, 14, 'x');
    EXPECT_EQ(window_rows(),
              "xxxxxxxxxxx  \n"
              "xxxxxxxxxxx██\n"
              "xxxxxxxxxxx██\n"
              "xxxxxxxxxxx██\n"
              "xxxxxxxxxxx██\n"
              "xxxxxxxxxxx██\n"
              " ████████████");
    EXPECT_EQ(window_attrs(),
              "1E1E1E1E1E1E1E1E1E1E1E0707\n"
              "1E1E1E1E1E1E1E1E1E1E1E0808\n"
              "1E1E1E1E1E1E1E1E1E1E1E0808\n"
              "1E1E1E1E1E1E1E1E1E1E1E0808\n"
              "1E1E1E1E1E1E1E1E1E1E1E0808\n"
              "1E1E1E1E1E1E1E1E1E1E1E0808\n"
              "07080808080808080808080808");
    const std::string filled_attrs = window_attrs();
    win_clear(win);
    EXPECT_EQ(window_rows(),
              "             \n"
              "           ██\n"
              "           ██\n"
              "           ██\n"
              "           ██\n"
              "           ██\n"
              " ████████████");
    EXPECT_EQ(window_attrs(), filled_attrs) << "clear keeps the attributes";
}

// Foreground 143 is 0x8F, which with background 1 gives 0x9F, blink bit 0x80 included. Recolouring
// keeps the low four bits of an interior cell and replaces the rest, so 9F becomes 3F and not BF.
TEST_F(Content, RecolorClearsTheBlinkBitOfInteriorCells)
{
    win_free(win);
    ASSERT_EQ(win_create(win, 10, 5, 20, 10, 1, 143, 1, 3), 0);  // every body cell 0x9F
    win_recolor(win, 3, 14);
    win_show(win);
    EXPECT_EQ(attrs(10, 5, 20, 6), "3E3E3E3E3E3E3E3E3E3E3E\n3E3F3F3F3F3F3F3F3F3F3E");
}

// Rows 5 to 7 leave one interior row, so there is no row below to move up and only the blanking
// remains. The three cells that held abc keep 1E, as the freed row does in a taller window.
TEST_F(Content, ScrollOfASingleInteriorRowBlanksOnlyItsCharacters)
{
    win_free(win);
    ASSERT_EQ(win_create(win, 10, 5, 20, 7, 1, 15, 1, 0), 0);
    win_puts(win, place_left, 1, 1, 14, "abc");
    win_scroll_up(win, 1);
    win_show(win);
    EXPECT_EQ(rows(10, 5, 20, 7), "┌─────────┐\n│         │\n└─────────┘");
    EXPECT_EQ(attrs(10, 6, 20, 6), "1F1E1E1E1F1F1F1F1F1F1F");
}

// Rows 5 and 6 are both frame rows, so the interior height is zero. The scroll must then neither
// move nor blank a row, or it would damage the frame.
TEST_F(Content, ScrollWithoutInteriorRowsChangesNothing)
{
    win_free(win);
    ASSERT_EQ(win_create(win, 10, 5, 20, 6, 1, 15, 1, 0), 0);
    win_show(win);
    const std::string before = picture();
    win_scroll_up(win, 1);
    EXPECT_EQ(picture(), before);
}

}  // namespace
