// The window record and its lifecycle: composing a framed, shadowed window
// off screen, showing, hiding and freeing it, and the creations refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>

#include "platform/core/console_state.h"
#include "platform/core/heap.h"
#include "support/kit_fixture.h"
#include "support/screen_text.h"

namespace {

// The image and under members are compared as addresses, so a record holding another buffer with
// equal cells still counts as changed. WindowRefused relies on this to see that a refused creation
// wrote nothing.
bool same_record(const text_window& a, const text_window& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
           a.image == b.image && a.under == b.under && a.shadow == b.shadow &&
           a.frame == b.frame && a.shown == b.shown;
}

class Window : public kit_test {};

TEST_F(Window, ResultWindowIsComposedOffScreenAndShownWhole)
{
    fill_screen('.', 0x07);
    const std::string before = picture();
    // The body covers columns 25 to 56 and rows 5 to 11. The shadow widens the recorded rectangle
    // by two columns and one row, to right 58 and bottom 12, so code that needs the body's own
    // edge must take the margin off again.
    ASSERT_EQ(win_create(win, 25, 5, 56, 11, 1, 15, 2, 3), 0);
    EXPECT_EQ(win.left, 25);
    EXPECT_EQ(win.top, 5);
    EXPECT_EQ(win.right, 58);
    EXPECT_EQ(win.bottom, 12);
    EXPECT_EQ(win.shadow, 3);
    EXPECT_EQ(win.frame, 2);
    EXPECT_EQ(win.shown, 0);
    EXPECT_EQ(picture(), before) << "win_create draws nothing";

    win_show(win);
    EXPECT_EQ(win.shown, 1);
    // The area read is one cell larger than the rectangle on each side, so a stray write would
    // replace a dot. The right margin is shaded from the second body row and the bottom margin
    // from the fourth column, 28; the margin cells before these keep the screen's dots.
    EXPECT_EQ(rows(24, 4, 59, 13),
              "....................................\n"
              ".╔══════════════════════════════╗...\n"
              ".║                              ║██.\n"
              ".║                              ║██.\n"
              ".║                              ║██.\n"
              ".║                              ║██.\n"
              ".║                              ║██.\n"
              ".╚══════════════════════════════╝██.\n"
              "....███████████████████████████████.\n"
              "....................................");
    EXPECT_EQ(attrs(24, 4, 59, 13),
              "070707070707070707070707070707070707070707070707070707070707070707070707\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F070707\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F080807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F080807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F080807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F080807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F080807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F080807\n"
              "070707070808080808080808080808080808080808080808080808080808080808080807\n"
              "070707070707070707070707070707070707070707070707070707070707070707070707");
}

// The first shaded body row r0 and bottom-margin cell c0, from the body's
// height difference d and width difference e.
struct shade_case {
    // d is bottom - top and e is right - left, each one less than the body's size in cells: d = 1
    // is a body two rows high.
    int d, e;
    int r0, c0;
};

class WindowShadeStart : public Window, public ::testing::WithParamInterface<shade_case> {};

// Builds both margins as text from r0 and c0 and compares them with the screen. The window starts
// at 1, 1 so that the largest case, d = 22 and e = 76, ends at row 23 and column 77, the last
// positions that leave the shadow its room.
TEST_P(WindowShadeStart, MarginIsShadedFromTheFirstShadedRowAndColumn)
{
    const shade_case& c = GetParam();
    fill_screen('.', 0x07);
    const int left = 1, top = 1, right = left + c.e, bottom = top + c.d;
    ASSERT_EQ(win_create(win, left, top, right, bottom, 1, 15, 2, 2), 0);
    ASSERT_EQ(win.shadow, 2);
    win_show(win);

    // For e = 1 and c0 = 2 the bottom margin is one dot, then blocks in columns 2 to 4: four
    // cells, two below the body and two below the right margin.
    std::string right_margin, bottom_margin(c.c0 - 1, '.');
    for (int r = 1; r <= c.d + 1; ++r) {
        right_margin += r >= c.r0 ? "██" : "..";
        if (r <= c.d)
            right_margin += '\n';
    }
    for (int x = left + c.c0 - 1; x <= right + 2; ++x)
        bottom_margin += "█";
    EXPECT_EQ(rows(right + 1, top, right + 2, bottom), right_margin);
    EXPECT_EQ(rows(left, bottom + 1, right + 2, bottom + 1), bottom_margin);
    EXPECT_EQ(attrs(right + 1, bottom, right + 2, bottom), "0000") << "style 2 is 219 on black";
}

// From the second case to the third both differences grow by one and both starts move from 2 to 3,
// so the pair pins the step. Even the smallest body starts at 2, which leaves the first row and
// column clear.
INSTANTIATE_TEST_SUITE_P(Window, WindowShadeStart,
                         ::testing::Values(shade_case{1, 1, 2, 2}, shade_case{14, 20, 2, 2},
                                           shade_case{15, 21, 3, 3}, shade_case{20, 40, 4, 5},
                                           shade_case{10, 41, 2, 6}, shade_case{9, 60, 2, 8},
                                           shade_case{22, 76, 4, 11}));

struct room_case {
    int right, bottom;
    bool kept;
};

class WindowShadowRoom : public Window, public ::testing::WithParamInterface<room_case> {};

// Dropping the shadow is no failure: win_create still returns 0, but records shadow 0 and leaves
// right and bottom as given. A caller must read the style from the record and not assume the one
// it asked for.
TEST_P(WindowShadowRoom, ShadowNeedsAFreeColumnAndRowBeyondIt)
{
    const room_case& c = GetParam();
    ASSERT_EQ(win_create(win, 10, 5, c.right, c.bottom, 1, 15, 2, 3), 0);
    EXPECT_EQ(win.shadow, c.kept ? 3 : 0);
    EXPECT_EQ(win.right, c.kept ? c.right + 2 : c.right);
    EXPECT_EQ(win.bottom, c.kept ? c.bottom + 1 : c.bottom);
}

// On 80 columns and 25 rows, right + 2 may reach 79 and bottom + 1 may reach 24. So 77 and 23 keep
// the shadow while 78 and 24 lose it, and a lack of room in one direction drops both margins.
INSTANTIATE_TEST_SUITE_P(Window, WindowShadowRoom,
                         ::testing::Values(room_case{78, 10, false}, room_case{77, 10, true},
                                           room_case{50, 24, false}, room_case{50, 23, true},
                                           room_case{80, 25, false}));

TEST_F(Window, WithoutRoomTheShadowIsDroppedAndNothingIsShaded)
{
    fill_screen('.', 0x07);
    ASSERT_EQ(win_create(win, 70, 20, 78, 22, 1, 15, 1, 3), 0);
    win_show(win);
    EXPECT_EQ(rows(69, 19, 80, 23),
              "............\n"
              ".┌───────┐..\n"
              ".│       │..\n"
              ".└───────┘..\n"
              "............");
}

struct refused_case {
    int left, top, right, bottom;
};

class WindowRefused : public Window, public ::testing::WithParamInterface<refused_case> {};

// A bad rectangle is refused without writing the record, so the -7 fields and null buffers must
// come back unchanged. Running out of memory also returns 1, but there the record is filled in.
TEST_P(WindowRefused, ReturnsOneAndTouchesNothing)
{
    const refused_case& c = GetParam();
    paint_screen();
    const std::string before = picture();
    const text_window sentinel{-7, -7, -7, -7, nullptr, nullptr, -7, -7, -7};
    win = sentinel;
    EXPECT_EQ(win_create(win, c.left, c.top, c.right, c.bottom, 1, 15, 2, 3), 1);
    EXPECT_TRUE(same_record(win, sentinel)) << "the record was changed";
    EXPECT_EQ(mem_in_use(), heap_at_start);
    EXPECT_EQ(picture(), before);
    win = text_window{};
}

INSTANTIATE_TEST_SUITE_P(
    Window, WindowRefused,
    ::testing::Values(refused_case{0, 5, 20, 10},  // left of the screen
                      refused_case{5, 0, 20, 10},  // above it
                      refused_case{5, 5, 81, 10},  // right of it
                      refused_case{5, 5, 20, 26},  // below it
                      refused_case{5, 5, 5, 10},   // a body one column wide
                      refused_case{20, 5, 5, 10},  // right < left
                      refused_case{5, 10, 20, 5}));  // bottom < top

// right = left + 1 is the narrowest body: two frame columns and no interior. A body one row high
// is accepted as well, so the least width and the least height differ.
TEST_F(Window, BodyTwoColumnsWideIsAccepted)
{
    ASSERT_EQ(win_create(win, 5, 5, 6, 7, 1, 15, 2, 0), 0);
    win_show(win);
    EXPECT_EQ(rows(5, 5, 6, 7), "╔╗\n║║\n╚╝");
}

struct frame_case {
    int style;
    int frame;
    const char* picture;
};

class WindowFrame : public Window, public ::testing::WithParamInterface<frame_case> {};

// Styles 1 and 2 are recorded as given; 0, 3 and -1 become frame -1, with blanks where the frame
// would be. The colour fills the body either way: 2 * 16 + 14 = 0x2E.
TEST_P(WindowFrame, StyleChoosesTheFrameCharacters)
{
    const frame_case& c = GetParam();
    ASSERT_EQ(win_create(win, 10, 3, 15, 6, 2, 14, static_cast<int16_t>(c.style), 0), 0);
    EXPECT_EQ(win.frame, c.frame);
    win_show(win);
    EXPECT_EQ(rows(10, 3, 15, 6), c.picture);
    EXPECT_EQ(attrs(10, 3, 15, 6),
              "2E2E2E2E2E2E\n"
              "2E2E2E2E2E2E\n"
              "2E2E2E2E2E2E\n"
              "2E2E2E2E2E2E");
}

constexpr const char* blank_body =
    "      \n"
    "      \n"
    "      \n"
    "      ";

INSTANTIATE_TEST_SUITE_P(Window, WindowFrame,
                         ::testing::Values(frame_case{1, 1,
                                                      "┌────┐\n"
                                                      "│    │\n"
                                                      "│    │\n"
                                                      "└────┘"},
                                           frame_case{2, 2,
                                                      "╔════╗\n"
                                                      "║    ║\n"
                                                      "║    ║\n"
                                                      "╚════╝"},
                                           frame_case{0, -1, blank_body},
                                           frame_case{3, -1, blank_body},
                                           frame_case{-1, -1, blank_body}));

struct colour_case {
    int background, foreground;
    uint8_t attribute;
};

class WindowColours : public Window, public ::testing::WithParamInterface<colour_case> {};

// The attribute is (background & 7) * 16 + foreground. The foreground is not masked, so 16 carries
// into the background, 16 + 16 = 0x20, and 143 gives 16 + 143 = 0x9F. Background 9 is masked to 1
// and gives 0x1F.
TEST_P(WindowColours, AttributeIsAnEightBitSum)
{
    const colour_case& c = GetParam();
    ASSERT_EQ(win_create(win, 10, 3, 15, 6, static_cast<int16_t>(c.background),
                         static_cast<int16_t>(c.foreground), 2, 0),
              0);
    win_show(win);
    // The screen array is indexed by row, then column, from 0, while the window calls count from
    // 1: [2][9] is row 3, column 10.
    EXPECT_EQ(dc_console.screen[2][9].attr, c.attribute) << "frame corner";
    EXPECT_EQ(dc_console.screen[3][10].attr, c.attribute) << "interior";
}

INSTANTIATE_TEST_SUITE_P(Window, WindowColours,
                         ::testing::Values(colour_case{1, 16, 0x20},  // carries into the background
                                           colour_case{9, 15, 0x1F},  // background masked to 3 bits
                                           colour_case{15, 15, 0x7F},
                                           colour_case{1, 143, 0x9F}));  // sets the blink bit

TEST_F(Window, ShadowStyleOneKeepsTheCharactersInAttributeSeven)
{
    paint_screen();
    dc_cell before[con_screen_height][con_screen_width];
    std::memcpy(before, dc_console.screen, sizeof before);
    ASSERT_EQ(win_create(win, 10, 5, 40, 15, 1, 15, 2, 1), 0);
    // d = 10: r0 = 2; e = 30: c0 = 4.  Cover the screen so only the image counts.
    fill_screen('#', 0x07);
    // The margin characters in the image were read when the window was created. The screen has
    // been covered since, so a '#' in the margin would mean that they were read at show time.
    win_show(win);
    for (int y = 5; y <= 16; ++y) {
        for (int x = 41; x <= 42; ++x) {
            if (y == 16)
                continue;
            const dc_cell& was = before[y - 1][x - 1];
            // Counts the row from 1 at the body's top: row 5 gives 1 and keeps its old attribute,
            // row 6 gives 2 and is the first shaded one.
            const bool shaded = y - 5 + 1 >= 2;
            EXPECT_EQ(dc_console.screen[y - 1][x - 1],
                      (dc_cell{was.ch, shaded ? uint8_t{7} : was.attr}))
                << "right margin, column " << x << " row " << y;
        }
    }
    for (int x = 10; x <= 42; ++x) {
        const dc_cell& was = before[15][x - 1];
        // Shading starts at column 10 + 4 - 1 = 13, so columns 10 to 12 keep their attribute as
        // well as their character.
        const bool shaded = x >= 10 + 4 - 1;
        EXPECT_EQ(dc_console.screen[15][x - 1], (dc_cell{was.ch, shaded ? uint8_t{7} : was.attr}))
            << "bottom margin, column " << x;
    }
}

struct solid_shade_case {
    int style;
    dc_cell shade;
};

class WindowSolidShade : public Window, public ::testing::WithParamInterface<solid_shade_case> {};

// Styles 2 and 3 replace the character too, where style 1 only recolours it. Both cells checked
// lie past the unshaded start of their margin: row 15, column 41, and row 16, column 42, the last
// cell of the rectangle.
TEST_P(WindowSolidShade, ShadowCellsAreFullBlocks)
{
    paint_screen();
    ASSERT_EQ(win_create(win, 10, 5, 40, 15, 1, 15, 2, static_cast<int16_t>(GetParam().style)), 0);
    win_show(win);
    EXPECT_EQ(dc_console.screen[14][40], GetParam().shade) << "bottom body row, right margin";
    EXPECT_EQ(dc_console.screen[15][41], GetParam().shade) << "bottom margin, last column";
}

INSTANTIATE_TEST_SUITE_P(Window, WindowSolidShade,
                         ::testing::Values(solid_shade_case{2, dc_cell{219, 0x00}},
                                           solid_shade_case{3, dc_cell{219, 0x08}}));

// Style 4 takes the same room as a real shadow and is recorded as 4, but shades no cell, so the
// margin shows what the screen held at creation.
TEST_F(Window, OtherShadowStylesLeaveTheMarginAsTheScreenWas)
{
    paint_screen();
    dc_cell before[con_screen_height][con_screen_width];
    std::memcpy(before, dc_console.screen, sizeof before);
    ASSERT_EQ(win_create(win, 10, 5, 40, 15, 1, 15, 2, 4), 0);
    ASSERT_EQ(win.shadow, 4);
    fill_screen('#', 0x07);  // cover the screen so only the image counts
    win_show(win);
    for (int y = 5; y <= 16; ++y) {
        for (int x = 10; x <= 42; ++x) {
            if (x >= 41 || y == 16) {
                EXPECT_EQ(dc_console.screen[y - 1][x - 1], before[y - 1][x - 1])
                    << "column " << x << " row " << y;
            }
        }
    }
}

// With top equal to bottom the body is its top frame row alone, with no bottom frame. The
// rectangle still grows by the margin, but both margins keep their dots.
TEST_F(Window, OneRowBodyHasOnlyItsTopRowAndNoShadowCells)
{
    fill_screen('.', 0x07);
    ASSERT_EQ(win_create(win, 10, 5, 20, 5, 1, 15, 2, 3), 0);
    EXPECT_EQ(win.right, 22);
    EXPECT_EQ(win.bottom, 6);
    win_show(win);
    EXPECT_EQ(rows(9, 4, 23, 7),
              "...............\n"
              ".╔═════════╗...\n"
              "...............\n"
              "...............");
}

// win_show reads the cells under the window afresh. The screen changes between creation and show,
// and hiding must bring back the '#' screen, not the painted one that win_create saw.
TEST_F(Window, ShowSavesTheScreenAsItIsWhenTheWindowGoesUp)
{
    paint_screen();
    ASSERT_EQ(win_create(win, 25, 5, 56, 11, 1, 15, 2, 3), 0);
    fill_screen('#', 0x4E);
    const std::string before = picture();
    win_show(win);
    EXPECT_NE(picture(), before);
    win_hide(win);
    EXPECT_EQ(win.shown, 0);
    EXPECT_EQ(picture(), before);
}

TEST_F(Window, ShowingTwiceSavesOnlyOnce)
{
    paint_screen();
    const std::string before = picture();
    ASSERT_EQ(win_create(win, 25, 5, 56, 11, 1, 15, 2, 3), 0);
    win_show(win);
    const std::string shown = picture();
    const dc_cell scribble{'X', 0x4E};
    con_write_rect(30, 7, 30, 7, &scribble);
    // The X inside the window makes both effects visible: the image is painted over it, and the
    // saved cells remain those of the first show. A second save would store the window itself, and
    // hiding would then leave it on the screen.
    win_show(win);
    EXPECT_EQ(picture(), shown) << "the second show repaints the image";
    win_hide(win);
    EXPECT_EQ(picture(), before) << "and did not save the screen again";
}

// win_hide writes the saved cells back even while shown is 0, and win_create has already filled
// them. Hiding a window that is not up therefore does change the screen.
TEST_F(Window, HidingANeverShownWindowPutsBackTheCellsReadAtCreation)
{
    paint_screen();
    const std::string at_creation = rows(25, 5, 58, 12) + attrs(25, 5, 58, 12);
    ASSERT_EQ(win_create(win, 25, 5, 56, 11, 1, 15, 2, 3), 0);
    fill_screen('#', 0x4E);
    win_hide(win);
    EXPECT_EQ(rows(25, 5, 58, 12) + attrs(25, 5, 58, 12), at_creation);
    EXPECT_EQ(rows(24, 5, 24, 5) + rows(59, 12, 59, 12) + rows(25, 13, 25, 13), "###")
        << "nothing outside the rectangle";
}

// win_free takes a shown window down before it releases the buffers. The second call finds null
// buffers and shown 0 and changes neither screen nor heap, so freeing twice is allowed.
TEST_F(Window, FreeingAShownWindowRestoresTheScreenAndEmptiesIt)
{
    paint_screen();
    const std::string before = picture();
    ASSERT_EQ(win_create(win, 25, 5, 56, 11, 1, 15, 2, 3), 0);
    win_show(win);
    win_free(win);
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(win.image, nullptr);
    EXPECT_EQ(win.under, nullptr);
    EXPECT_EQ(win.shown, 0);
    EXPECT_EQ(mem_in_use(), heap_at_start);
    EXPECT_EQ(win.right, 58) << "the rectangle, shadow and frame stay";
    EXPECT_EQ(win.bottom, 12);
    EXPECT_EQ(win.shadow, 3);
    EXPECT_EQ(win.frame, 2);

    win_free(win);
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(mem_in_use(), heap_at_start);
}

// win_free writes to the screen only while shown is set. After win_hide the saved cells may be out
// of date, so they are released without being put back.
TEST_F(Window, FreeingAHiddenWindowLeavesTheScreenAlone)
{
    ASSERT_EQ(win_create(win, 25, 5, 56, 11, 1, 15, 2, 3), 0);
    win_show(win);
    win_hide(win);
    fill_screen('#', 0x4E);
    const std::string before = picture();
    win_free(win);
    EXPECT_EQ(picture(), before);
}

// The bytes the heap may still hand out beyond what it holds: one buffer is
// 34 x 8 cells of 2 bytes for the result window.
class WindowNoMemory : public Window, public ::testing::WithParamInterface<size_t> {};

// After this failure the geometry is filled in, both buffers are null and shown is 0. The other
// window calls must accept such a record and draw nothing, and win_move reports 1.
TEST_P(WindowNoMemory, CreationFailsHoldingNothingAndTheRecordDoesNothing)
{
    paint_screen();
    const std::string before = picture();
    mem_set_limit(heap_at_start + GetParam());
    EXPECT_EQ(win_create(win, 25, 5, 56, 11, 1, 15, 2, 3), 1);
    // Lifted before the calls below, so that they do nothing because of the null buffers and not
    // because the heap refuses them.
    mem_set_limit(SIZE_MAX);
    EXPECT_EQ(win.image, nullptr);
    EXPECT_EQ(win.under, nullptr);
    EXPECT_EQ(mem_in_use(), heap_at_start) << "the first buffer is released";
    EXPECT_EQ(win.right, 58) << "the grown rectangle is written";
    EXPECT_EQ(win.bottom, 12);
    EXPECT_EQ(win.shadow, 3);
    EXPECT_EQ(win.frame, 2);
    EXPECT_EQ(win.shown, 0);

    win_show(win);
    win_puts(win, 1, 1, 1, 15, "text");
    win_clear(win);
    win_hide(win);
    EXPECT_EQ(win_move(win, 30, 8), 1);
    win_free(win);
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(win.shown, 0);
}

// One buffer is 544 bytes: 543 stops the first, 544 admits it and stops the second, and 1087 is
// one byte short of both.
INSTANTIATE_TEST_SUITE_P(Window, WindowNoMemory,
                         ::testing::Values(size_t{0},            // no buffer at all
                                           size_t{34 * 8 * 2 - 1},  // not even the first
                                           size_t{34 * 8 * 2},      // the first, not the second
                                           size_t{34 * 8 * 4 - 1}));

}  // namespace
