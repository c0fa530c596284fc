// The screen box, drawn straight onto the console and left as the console
// window, and the screen snapshot.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>

#include "platform/core/console_state.h"
#include "platform/core/heap.h"
#include "platform/core/process.h"
#include "support/kit_fixture.h"
#include "support/screen_text.h"

namespace {

// Drives scr_box and scr_snapshot and checks what they leave behind: the cells of
// dc_console.screen, read as text by rows() and as hexadecimal attributes by attrs(), the window
// and cursor given by con_info, and the bytes taken from the heap. The box tests pass absolute
// screen corners, then background, foreground, border style and shadow colour. The snapshot tests
// pick an operation by number, 1 to save and 2 to restore, and what was saved lives on between
// calls, so the order of calls inside a test matters. Heap use is measured from heap_at_start, so
// only what the test took is counted.
class ScreenBox : public kit_test {
protected:
    static console_info info()
    {
        console_info i;
        con_info(i);
        return i;
    }
};

TEST_F(ScreenBox, DoubleBoxWithShadowLeavesItsInsideAsTheConsoleWindow)
{
    // Background 1 with foreground 15 gives the box attribute 0x1F; shadow colour 8 is drawn on
    // the same background, which gives 0x18.
    EXPECT_EQ(scr_box(10, 5, 49, 14, 1, 15, 2, 8), 0);
    // The area read is wider than the box, so stray cells show up. The box fills columns 10 to 49,
    // the shadow takes columns 50 and 51 from row 6 down and row 15 from column 15 on, and columns
    // 9 and 52 must stay blank.
    EXPECT_EQ(rows(9, 4, 52, 16),
              "                                            \n"
              " ╔══════════════════════════════════════╗   \n"
              " ║                                      ║██ \n"
              " ║                                      ║██ \n"
              " ║                                      ║██ \n"
              " ║                                      ║██ \n"
              " ║                                      ║██ \n"
              " ║                                      ║██ \n"
              " ║                                      ║██ \n"
              " ║                                      ║██ \n"
              " ╚══════════════════════════════════════╝██ \n"
              "      █████████████████████████████████████ \n"
              "                                            ");
    // Two hexadecimal digits for a cell, background first: 1F is the box, 18 the shadow and 07 the
    // screen as it was before the call.
    EXPECT_EQ(attrs(9, 4, 52, 16),
              "0707070707070707070707070707070707070707070707070707070707070707070707070707070707070707\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F070707\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F181807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F181807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F181807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F181807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F181807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F181807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F181807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F181807\n"
              "071F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F181807\n"
              "0707070707071818181818181818181818181818181818181818181818181818181818181818181818181807\n"
              "0707070707070707070707070707070707070707070707070707070707070707070707070707070707070707");
    // The window is the box less its border on each side, in absolute positions: 10 to 49 becomes
    // 11 to 48. The cursor is counted within the window, so 1, 1 is the absolute cell 11, 6.
    const console_info c = info();
    EXPECT_EQ(c.win_left, 11);
    EXPECT_EQ(c.win_top, 6);
    EXPECT_EQ(c.win_right, 48);
    EXPECT_EQ(c.win_bottom, 13);
    EXPECT_EQ(c.cur_x, 1);
    EXPECT_EQ(c.cur_y, 1);
    EXPECT_EQ(c.attribute, 0x1F);
    // The wrap step is console state shared with later text output, so it has to read 1 once the
    // box is done.
    EXPECT_EQ(con_wrap_step, 1);

    // Ordinary console output now starts at the window's own corner, which shows that the window
    // is really in use and not just reported.
    con_puts("inside");
    EXPECT_EQ(rows(11, 6, 16, 6), "inside");
}

struct shadow_case {
    int left, top, right, bottom;
    int first_row;     // s: where the right part starts
    int first_column;  // x: where the bottom part starts
};

class ScreenBoxShadow : public ScreenBox, public ::testing::WithParamInterface<shadow_case> {};

TEST_P(ScreenBoxShadow, RightAndBottomPartsStartWhereTheBoxSizeSays)
{
    const shadow_case& c = GetParam();
    // Background 3 and shadow colour 0 make the shadow attribute 0x30, which cannot be mistaken
    // for the untouched 0x07 or for the box's 0x3E.
    scr_box(static_cast<int16_t>(c.left), static_cast<int16_t>(c.top),
            static_cast<int16_t>(c.right), static_cast<int16_t>(c.bottom), 3, 14, 1, 0);
    // Walks all 2000 cells rather than the shadow alone, so a cell painted anywhere else on the
    // screen fails too.
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            const bool right_part =
                (x == c.right + 1 || x == c.right + 2) && y >= c.first_row && y <= c.bottom + 1;
            const bool bottom_part = y == c.bottom + 1 && x >= c.first_column && x <= c.right + 2;
            // Character 219 is the full block. Cells inside the box are compared with themselves,
            // which leaves the border and the interior to the other tests.
            const dc_cell want = right_part || bottom_part ? dc_cell{219, 0x30}
                              : x >= c.left && x <= c.right && y >= c.top && y <= c.bottom
                                  ? dc_console.screen[y - 1][x - 1]  // the box itself
                                  : dc_cell{' ', 0x07};
            EXPECT_EQ(dc_console.screen[y - 1][x - 1], want) << "column " << x << " row " << y;
        }
    }
}

// The expected starts follow the box size in whole-number division. The right part begins at top +
// (bottom - top) / 5, but no higher than top + 1: 2 to 17 is 15 apart, so 2 + 3 = 5. The bottom
// part begins at left + (right - left) / 7: 10 to 70 is 60 apart, so 10 + 8 = 18. With 10 to 11
// the quotient is 0 and the start is left + 2 = 12.
INSTANTIATE_TEST_SUITE_P(
    ScreenBox, ScreenBoxShadow,
    ::testing::Values(shadow_case{10, 5, 30, 8, 6, 12},    // 3 rows apart: the row below the top
                      shadow_case{10, 5, 31, 9, 6, 13},    // 4 apart; right - left = 21
                      shadow_case{10, 5, 50, 10, 6, 15},   // 5 apart: p = 1; 40: q = 5
                      shadow_case{10, 5, 11, 15, 7, 12},   // 10 apart; 1: q = 0
                      shadow_case{10, 2, 70, 17, 5, 18},   // 15 apart: p = 3; 60: q = 8
                      shadow_case{5, 2, 76, 22, 6, 15}));  // 20 apart: p = 4; 71: q = 10

struct style_case {
    int style;
    const char* picture;
    int win_left, win_top, win_right, win_bottom;
};

class ScreenBoxStyle : public ScreenBox, public ::testing::WithParamInterface<style_case> {};

TEST_P(ScreenBoxStyle, StyleChoosesTheBorderAndTheFinalWindow)
{
    const style_case& c = GetParam();
    // Shadow colour -1 keeps the shadow out of the picture, so a case differs from the next by its
    // style alone. Colours 2 and 14 give 0x2E in every cell, border and inside alike.
    scr_box(20, 5, 27, 8, 2, 14, static_cast<int16_t>(c.style), -1);
    EXPECT_EQ(rows(20, 5, 27, 8), c.picture);
    EXPECT_EQ(attrs(20, 5, 27, 8),
              "2E2E2E2E2E2E2E2E\n"
              "2E2E2E2E2E2E2E2E\n"
              "2E2E2E2E2E2E2E2E\n"
              "2E2E2E2E2E2E2E2E");
    const console_info i = info();
    EXPECT_EQ(i.win_left, c.win_left);
    EXPECT_EQ(i.win_top, c.win_top);
    EXPECT_EQ(i.win_right, c.win_right);
    EXPECT_EQ(i.win_bottom, c.win_bottom);
    EXPECT_EQ(i.cur_x, 1);
    EXPECT_EQ(i.cur_y, 1);
}

constexpr const char* blank_box =
    "        \n"
    "        \n"
    "        \n"
    "        ";

// Styles 0 and 5 draw no visible border yet still keep its cells out of the window, 21 to 26.
// Style -1 has no border at all, so the window is the full box, 20 to 27.
INSTANTIATE_TEST_SUITE_P(ScreenBox, ScreenBoxStyle,
                         ::testing::Values(style_case{1,
                                                      "┌──────┐\n"
                                                      "│      │\n"
                                                      "│      │\n"
                                                      "└──────┘",
                                                      21, 6, 26, 7},
                                           style_case{2,
                                                      "╔══════╗\n"
                                                      "║      ║\n"
                                                      "║      ║\n"
                                                      "╚══════╝",
                                                      21, 6, 26, 7},
                                           style_case{0, blank_box, 21, 6, 26, 7},
                                           style_case{5, blank_box, 21, 6, 26, 7},
                                           style_case{-1, blank_box, 20, 5, 27, 8}));

TEST_F(ScreenBox, NoShadowColourDrawsNoShadow)
{
    scr_box(20, 5, 27, 8, 2, 14, 2, -1);
    EXPECT_EQ(rows(1, 1, 80, 25).find("█"), std::string::npos);
    EXPECT_EQ(con_wrap_step, 1);
}

TEST_F(ScreenBox, ShadowThatWouldLeaveTheScreenIsNotDrawn)
{
    // The shadow of this box would need columns 80 and 81, and the screen ends at 80. The whole
    // shadow is dropped, not just the part that does not fit.
    scr_box(60, 10, 79, 15, 1, 15, 2, 8);  // no room on the right
    EXPECT_EQ(rows(61, 11, 78, 14).find_first_not_of(" \n"), std::string::npos)
        << "nothing landed inside the box";
    // This shadow would fall on row 25, below a box that ends on row 24, and it is expected to be
    // missing as well. The corners are absolute even though the first box has left a small console
    // window behind.
    scr_box(10, 18, 30, 24, 1, 15, 2, 8);  // no room below
    EXPECT_EQ(rows(11, 19, 29, 23).find_first_not_of(" \n"), std::string::npos);
    EXPECT_EQ(rows(1, 1, 80, 25).find("█"), std::string::npos);
    EXPECT_EQ(con_wrap_step, 1);
    const console_info i = info();
    EXPECT_EQ(i.win_left, 11);
    EXPECT_EQ(i.win_top, 19);
    EXPECT_EQ(i.win_right, 29);
    EXPECT_EQ(i.win_bottom, 23);
}

// What the screen holds when the end of the run comes, for standard error:
// the run's own exit routine sees it as the run ends.
void describe_screen_at_exit()
{
    // Builds three parts for the pattern in the test below: 17 columns of two rows from the box's
    // corner, the attributes of the first 15 cells, and whether a double border line stands
    // anywhere on the screen.
    std::string seen = "[";
    seen += rows(10, 5, 26, 6);
    seen += "] [";
    seen += attrs(10, 5, 24, 5);
    seen += rows(1, 1, 80, 25).find("═") == std::string::npos ? "] no box" : "] a box";
    std::fputs(seen.c_str(), stderr);
}

TEST_F(ScreenBox, NoWorkBufferEndsTheRunWithStatusOne)
{
    // The block runs in a process of its own, so the exit routine and the heap limit do not reach
    // the tests that follow. Only its status and its standard error come back, which is why the
    // screen is described there.
    EXPECT_EXIT(
        {
            sys_at_exit(describe_screen_at_exit);
            mem_set_limit(heap_at_start);
            scr_box(10, 5, 49, 14, 1, 15, 2, 8);
        },
        testing::ExitedWithCode(1),
        // In the box colours, and no box drawn.
        "\\[Error Mallocing  \n                 \\] \\[1F1F1F1F1F1F1F1F1F1F1F1F1F1F1F\\] no box");
}

// ---- the snapshot ----------------------------------------------------------

TEST_F(ScreenBox, SnapshotRestoreWithNothingSavedDoesNothing)
{
    paint_screen('a');
    const std::string before = picture();
    // Operation 2 restores and gives nullptr; with nothing held it must not touch the screen.
    EXPECT_EQ(scr_snapshot(2), nullptr);
    EXPECT_EQ(picture(), before);
}

TEST_F(ScreenBox, SnapshotHoldsTheWholeScreen)
{
    paint_screen('a');
    dc_cell* saved = scr_snapshot(1);
    ASSERT_NE(saved, nullptr);
    // One snapshot takes 81 * 26 * 2 = 4212 bytes, more than the 4000 that 80 by 25 cells of two
    // bytes need.
    EXPECT_EQ(mem_in_use() - heap_at_start, size_t{81 * 26 * 2});
    EXPECT_EQ(std::memcmp(saved, dc_console.screen, sizeof dc_console.screen), 0);
    EXPECT_EQ(scr_snapshot(3), saved) << "another operation gives the one held";
    EXPECT_EQ(scr_snapshot(0), saved);
}

TEST_F(ScreenBox, SecondSaveReplacesTheFirst)
{
    paint_screen('a');
    ASSERT_NE(scr_snapshot(1), nullptr);
    paint_screen('A');
    const std::string second = picture();
    // Saving again without a restore must free the old buffer; two held at once would show as 8424
    // bytes in the check below.
    ASSERT_NE(scr_snapshot(1), nullptr);
    EXPECT_EQ(mem_in_use() - heap_at_start, size_t{81 * 26 * 2}) << "the first is released";
    // A third pattern covers the screen, so the restore has to bring back the second one and
    // cannot pass by leaving the screen alone.
    paint_screen('0');
    EXPECT_EQ(scr_snapshot(2), nullptr);
    EXPECT_EQ(picture(), second);
    EXPECT_EQ(mem_in_use(), heap_at_start);

    paint_screen('a');
    const std::string now = picture();
    EXPECT_EQ(scr_snapshot(2), nullptr) << "a restore releases what it held";
    EXPECT_EQ(picture(), now);
}

TEST_F(ScreenBox, SaveWithoutMemoryHoldsNothing)
{
    paint_screen('a');
    ASSERT_NE(scr_snapshot(1), nullptr);
    // The limit is one byte short of a snapshot, counted from the start. The earlier save is
    // released before the new buffer is asked for, so when that request fails neither is left.
    mem_set_limit(heap_at_start + 81 * 26 * 2 - 1);
    EXPECT_EQ(scr_snapshot(1), nullptr);
    EXPECT_EQ(mem_in_use(), heap_at_start) << "the earlier save is gone";
    paint_screen('A');
    const std::string now = picture();
    EXPECT_EQ(scr_snapshot(2), nullptr);
    EXPECT_EQ(picture(), now);
}

}  // namespace
