// Window placement: moving a window, which puts back what it covered, and
// relocating it, which does not; the bound check with the shadow margin.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>

#include "platform/core/console_state.h"
#include "platform/core/heap.h"
#include "support/kit_fixture.h"
#include "support/screen_text.h"

namespace {

// Wrapping the array in a struct lets a whole screen be returned and copied by value. The first
// index is the row and the second the column, both from 0, while window coordinates count from 1.
struct screen_copy {
    dc_cell cells[con_screen_height][con_screen_width];
};

screen_copy save_screen()
{
    screen_copy copy;
    std::memcpy(copy.cells, dc_console.screen, sizeof copy.cells);
    return copy;
}

void load_screen(const screen_copy& copy)
{
    std::memcpy(dc_console.screen, copy.cells, sizeof copy.cells);
}

// Screen `base` with the rectangle left..bottom replaced by cells, row after row.
screen_copy with_cells(screen_copy base, int left, int top, int right, int bottom,
                       const dc_cell* cells)
{
    // The rectangle includes its right and bottom edges, so a row of `cells` is right - left + 1
    // wide. With 30..63 by 8..15, column 31 of row 9 takes index 1 * 34 + 1 = 35 and goes to
    // cells[8][30].
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            base.cells[y - 1][x - 1] = cells[(y - top) * (right - left + 1) + (x - left)];
    return base;
}

// picture() takes no argument and draws from the live screen, so `screen` is loaded for the call
// and the live cells are put back. Without that, EXPECT_EQ(picture(), picture_of(...)) would
// depend on which argument is evaluated first.
std::string picture_of(const screen_copy& screen)
{
    const screen_copy now = save_screen();
    load_screen(screen);
    std::string result = picture();
    load_screen(now);
    return result;
}

std::vector<dc_cell> read_cells(int left, int top, int right, int bottom)
{
    std::vector<dc_cell> cells(static_cast<size_t>((right - left + 1) * (bottom - top + 1)));
    con_read_rect(left, top, right, bottom, cells.data());
    return cells;
}

using placement = int16_t (*)(text_window&, int16_t, int16_t);

struct named_placement {
    const char* name;
    placement place;
};

const named_placement both_placements[] = {{"win_move", win_move},
                                           {"win_relocate", win_relocate}};

// win_create is given the corner 56, 11, but the record ends at 58, 12: the shadow margin adds two
// columns and one row. The rectangle is therefore 34 by 8 cells, the size used wherever `image` or
// `under` is copied.
class Placement : public kit_test {
protected:
    // The result window: record columns 25-58, rows 5-12.
    void create_result_window() { ASSERT_EQ(win_create(win, 25, 5, 56, 11, 1, 15, 2, 3), 0); }
};

// `result` is what the placement call returns: 0 for a window that was placed, 1 for a refusal.
struct bound_case {
    int new_left, new_top;
    int result;
};

class PlacementBounds : public Placement, public ::testing::WithParamInterface<bound_case> {};

TEST_P(PlacementBounds, WholeRectangleWithItsShadowMustFitOnTheScreen)
{
    const bound_case& c = GetParam();
    for (const named_placement& p : both_placements) {
        SCOPED_TRACE(p.name);
        // The window of the previous pass is released first, so that each function starts from a
        // new one at the old place.
        win_free(win);
        fill_screen('.', 0x07);
        // Taken before the window exists; `shown` below is taken with it on the screen. These are
        // the two backgrounds a successful call can leave at the old place.
        const screen_copy dots = save_screen();
        create_result_window();
        win_show(win);
        const screen_copy shown = save_screen();

        EXPECT_EQ(p.place(win, static_cast<int16_t>(c.new_left), static_cast<int16_t>(c.new_top)),
                  c.result);
        // A refusal has to come before any change: position, shown flag and screen must all be as
        // they were.
        if (c.result == 1) {
            EXPECT_EQ(win.left, 25);
            EXPECT_EQ(win.top, 5);
            EXPECT_EQ(win.right, 58);
            EXPECT_EQ(win.bottom, 12);
            EXPECT_EQ(win.shown, 1);
            EXPECT_EQ(picture(), picture_of(shown));
            continue;
        }
        EXPECT_EQ(win.left, c.new_left);
        EXPECT_EQ(win.top, c.new_top);
        EXPECT_EQ(win.right, c.new_left + 33);
        EXPECT_EQ(win.bottom, c.new_top + 7);
        EXPECT_EQ(win.shown, 1);
        EXPECT_EQ(win.shadow, 3);
        EXPECT_EQ(win.frame, 2);
        // A move puts the dots back at the old place; a relocation leaves the picture there.
        const screen_copy& base = p.place == win_move ? dots : shown;
        // The position is read from the record after the call, and `image` includes the margin, so
        // the whole 34 by 8 block is expected at the new place.
        const screen_copy want =
            with_cells(base, win.left, win.top, win.right, win.bottom, win.image);
        EXPECT_EQ(picture(), picture_of(want));
    }
}

// The window reaches 33 columns and 7 rows beyond its corner: 47 + 33 = 80 and 18 + 7 = 25 just
// fit, one more does not. Rows and columns start at 1, so 0 is refused as well as -3. The last
// case touches both far edges at once.
INSTANTIATE_TEST_SUITE_P(Placement, PlacementBounds,
                         ::testing::Values(bound_case{47, 5, 0},   // ends at column 80
                                           bound_case{48, 5, 1},   // would end at 81
                                           bound_case{25, 18, 0},  // ends on row 25
                                           bound_case{25, 19, 1}, bound_case{0, 5, 1},
                                           bound_case{25, 0, 1}, bound_case{-3, 5, 1},
                                           bound_case{1, 1, 0}, bound_case{47, 18, 0}));

TEST_F(Placement, MoveOfAShownWindowPutsBackWhatItCovered)
{
    paint_screen();
    const screen_copy painted = save_screen();
    create_result_window();
    win_show(win);
    ASSERT_EQ(win_move(win, 30, 8), 0);
    // The new place, 30-63 by 8-15, overlaps the old one. The old cells must go back before the
    // new ones are saved, or `under` would pick up parts of the window itself and the hide below
    // would draw them.
    EXPECT_EQ(picture(), picture_of(with_cells(painted, 30, 8, 63, 15, win.image)));
    win_hide(win);
    EXPECT_EQ(picture(), picture_of(painted)) << "under holds the cells of the new place";
}

TEST_F(Placement, MoveToItsOwnPlaceChangesNothing)
{
    paint_screen();
    create_result_window();
    win_show(win);
    const std::string before = picture();
    // Copied before the move, since the move may write to `under` even when the place is the same.
    const std::vector<dc_cell> under(win.under, win.under + 34 * 8);
    ASSERT_EQ(win_move(win, 25, 5), 0);
    EXPECT_EQ(picture(), before);
    EXPECT_EQ(std::vector<dc_cell>(win.under, win.under + 34 * 8), under);
}

TEST_F(Placement, MoveOfANeverShownWindowPutsBackTheCellsReadAtCreation)
{
    paint_screen();
    const std::vector<dc_cell> at_creation = read_cells(25, 5, 58, 12);
    create_result_window();
    // The screen changes after creation, so the painted cells expected at the old place can only
    // come from what win_create saved.
    fill_screen('#', 0x07);
    const screen_copy covered = save_screen();
    ASSERT_EQ(win_move(win, 40, 14), 0);
    const screen_copy old_place_back = with_cells(covered, 25, 5, 58, 12, at_creation.data());
    EXPECT_EQ(picture(), picture_of(with_cells(old_place_back, 40, 14, 73, 21, win.image)));
    win_hide(win);
    EXPECT_EQ(picture(), picture_of(old_place_back)) << "the new place saved '#'";
}

TEST_F(Placement, MoveOfAHiddenWindowPutsBackTheCellsSavedAtTheLastShow)
{
    paint_screen();
    create_result_window();
    // Each stage has its own background: painted at creation, '+' at the show, '#' at the move.
    // Only '+' at the old place proves that the show saved the cells again.
    fill_screen('+', 0x1E);
    win_show(win);
    win_hide(win);
    fill_screen('#', 0x07);
    const screen_copy covered = save_screen();
    ASSERT_EQ(win_move(win, 40, 14), 0);
    const std::vector<dc_cell> plus(34 * 8, dc_cell{'+', 0x1E});
    const screen_copy old_place_back = with_cells(covered, 25, 5, 58, 12, plus.data());
    EXPECT_EQ(picture(), picture_of(with_cells(old_place_back, 40, 14, 73, 21, win.image)));
}

TEST_F(Placement, RelocateOfAShownWindowLeavesItsPictureBehind)
{
    paint_screen();
    const std::vector<dc_cell> old_place = read_cells(25, 5, 58, 12);
    create_result_window();
    win_show(win);
    const screen_copy shown = save_screen();
    ASSERT_EQ(win_relocate(win, 40, 14), 0);
    EXPECT_EQ(picture(), picture_of(with_cells(shown, 40, 14, 73, 21, win.image)));
    EXPECT_EQ(std::vector<dc_cell>(win.under, win.under + 34 * 8), old_place)
        << "under keeps the cells saved at the old place";
    // Hiding writes `under` at the current position, so the cells of 25-58 by 5-12 turn up at
    // 40-73 by 14-21.
    win_hide(win);
    EXPECT_EQ(picture(), picture_of(with_cells(shown, 40, 14, 73, 21, old_place.data())));
}

TEST_F(Placement, RelocateOfAnUnshownWindowSavesTheNewPlace)
{
    paint_screen();
    create_result_window();
    // With the window not on the screen, relocation does refresh `under`: the hide below must
    // bring back '#', not the painted cells read at creation.
    fill_screen('#', 0x07);
    const screen_copy covered = save_screen();
    ASSERT_EQ(win_relocate(win, 40, 14), 0);
    EXPECT_EQ(picture(), picture_of(with_cells(covered, 40, 14, 73, 21, win.image)))
        << "the old place is not touched";
    win_hide(win);
    EXPECT_EQ(picture(), picture_of(covered));
}

TEST_F(Placement, MarginTravelsWithTheImage)
{
    paint_screen();
    const screen_copy at_creation = save_screen();
    ASSERT_EQ(win_create(win, 25, 5, 56, 11, 1, 15, 2, 1), 0);  // style 1 keeps characters
    ASSERT_EQ(win_move(win, 1, 14), 0);
    // Old column 57 is new column 33, old row 5 is new row 14.
    const auto& old_cell = [&](int x, int y) { return at_creation.cells[y - 1][x - 1]; };
    const auto& new_cell = [](int x, int y) { return dc_console.screen[y - 1][x - 1]; };
    EXPECT_EQ(new_cell(33, 14), old_cell(57, 5)) << "margin beside the top row keeps the screen";
    EXPECT_EQ(new_cell(34, 14), old_cell(58, 5));
    // The move is 24 columns left and 9 rows down, so this is old cell (58, 9). Its character
    // comes from the screen at creation, not from the new place; only the attribute becomes 7.
    EXPECT_EQ(new_cell(34, 18), (dc_cell{old_cell(58, 9).ch, 7})) << "a style-1 shadow cell";
    EXPECT_EQ(new_cell(1, 21), old_cell(25, 12)) << "bottom margin before c0";
    EXPECT_EQ(new_cell(4, 21), (dc_cell{old_cell(28, 12).ch, 7}));
}

TEST_F(Placement, WindowWithoutAnImageIsNotPlaced)
{
    // With the limit at the heap's starting size win_create cannot get its memory and returns 1,
    // yet the position is still recorded. The limit is lifted before the placements, so their
    // refusal is due to the absent image and not to the limit.
    mem_set_limit(heap_at_start);
    EXPECT_EQ(win_create(win, 25, 5, 56, 11, 1, 15, 2, 3), 1);
    mem_set_limit(SIZE_MAX);
    paint_screen();
    const std::string before = picture();
    for (const named_placement& p : both_placements) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.place(win, 30, 8), 1);
        EXPECT_EQ(picture(), before);
        EXPECT_EQ(win.left, 25);
        EXPECT_EQ(win.shown, 0);
    }
}

}  // namespace
