// Windows on fuzzed geometry, colours, frame and shadow, then fuzzed line
// writes and content operations on them.  Checked after every operation:
//   - a window that is not shown (or has no image) leaves the screen alone;
//   - a line writer changes screen cells only on the row it wrote and only
//     inside the window's rectangle, and each changed cell is the image's;
//   - in the image a line writer changes only that row, and never the right
//     frame column or the shadow margin;
//   - a content operation changes screen cells only inside the window's
//     rectangle and never changes the image's shadow cells;
//   - nothing is read or written outside the two buffers, which are
//     allocated exactly as large as the rectangle (AddressSanitizer).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>

#include "fuzz_support.h"
#include "platform/core/console_state.h"
#include "platform/core/heap.h"

namespace {

enum class writer_kind { coded, coded_format, plain, plain_format, shaded };

int16_t fuzzed_column(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: return static_cast<int16_t>(in.ConsumeIntegralInRange(200, 203));
    case 1: return in.ConsumeIntegral<int16_t>();
    default: return static_cast<int16_t>(in.ConsumeIntegralInRange(-3, 84));
    }
}

int16_t fuzzed_small(FuzzedDataProvider& in, int low, int high)
{
    return in.ConsumeBool() ? in.ConsumeIntegral<int16_t>()
                            : static_cast<int16_t>(in.ConsumeIntegralInRange(low, high));
}

int16_t fuzzed_colour(FuzzedDataProvider& in) { return fuzzed_small(in, -1, 16); }

struct rect {
    int left, top, right, bottom;
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

std::string where(const text_window& w)
{
    return "window " + std::to_string(w.left) + "," + std::to_string(w.top) + "-" +
           std::to_string(w.right) + "," + std::to_string(w.bottom) + " shadow " +
           std::to_string(w.shadow) + " frame " + std::to_string(w.frame) + " shown " +
           std::to_string(w.shown);
}

bool same_record(const text_window& a, const text_window& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
           a.image == b.image && a.under == b.under && a.shadow == b.shadow &&
           a.frame == b.frame && a.shown == b.shown;
}

size_t image_cells(const text_window& w)
{
    return static_cast<size_t>(w.right - w.left + 1) * static_cast<size_t>(w.bottom - w.top + 1);
}

// The screen changed only where allowed, and every changed cell is the
// image's cell of the same place.
template <typename Allowed>
void check_screen(const text_window& w, const screen_copy& before, Allowed allowed,
                  const std::string& what)
{
    const screen_copy after = copy_screen();
    const bool may_write = w.image && w.shown;
    for (int y = 1; y <= con_screen_height; ++y) {
        if (std::memcmp(before.cells[y - 1], after.cells[y - 1], sizeof after.cells[0]) == 0)
            continue;
        for (int x = 1; x <= con_screen_width; ++x) {
            const dc_cell& was = before.cells[y - 1][x - 1];
            const dc_cell& now = after.cells[y - 1][x - 1];
            if (was == now)
                continue;
            FUZZ_CHECK(may_write, what + ": screen changed by a window not shown, " + where(w) +
                                      " " + describe_changes(before, after));
            FUZZ_CHECK(allowed(x, y), what + ": screen cell (" + std::to_string(x) + "," +
                                          std::to_string(y) + ") changed outside, " + where(w));
            const dc_cell& image =
                w.image[static_cast<size_t>(y - w.top) * (w.right - w.left + 1) + (x - w.left)];
            FUZZ_CHECK(now == image, what + ": screen cell (" + std::to_string(x) + "," +
                                         std::to_string(y) + ") is not the image's, " + where(w));
        }
    }
}

// Only image cells that allowed(x, y) names changed (x, y screen positions).
template <typename Allowed>
void check_image(const text_window& w, const std::vector<dc_cell>& before, Allowed allowed,
                 const std::string& what)
{
    if (!w.image || std::memcmp(before.data(), w.image, before.size() * sizeof(dc_cell)) == 0)
        return;
    const int width = w.right - w.left + 1;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == w.image[i])
            continue;
        const int x = w.left + static_cast<int>(i) % width;
        const int y = w.top + static_cast<int>(i) / width;
        FUZZ_CHECK(allowed(x, y), what + ": image cell (" + std::to_string(x) + "," +
                                      std::to_string(y) + ") changed, " + where(w));
    }
}

void write_line(text_window& w, FuzzedDataProvider& in)
{
    const auto kind = static_cast<writer_kind>(in.ConsumeIntegralInRange(0, 4));
    const int16_t col = fuzzed_column(in);
    const int16_t row = fuzzed_small(in, -2, 14);
    const int16_t bg = fuzzed_colour(in);
    const int16_t fg = fuzzed_colour(in);
    const std::string text = in.ConsumeRandomLengthString(160);

    const screen_copy screen_before = copy_screen();
    std::vector<dc_cell> image_before(w.image, w.image ? w.image + image_cells(w) : w.image);
    const text_window record = w;
    switch (kind) {
    case writer_kind::coded: win_puts(w, col, row, bg, fg, text.c_str()); break;
    case writer_kind::coded_format: win_printf(w, col, row, bg, fg, "%s", text.c_str()); break;
    case writer_kind::plain: win_puts_plain(w, col, row, bg, fg, text.c_str()); break;
    case writer_kind::plain_format: win_printf_plain(w, col, row, bg, fg, "%s", text.c_str()); break;
    case writer_kind::shaded: win_puts_shaded(w, col, row, bg, fg, text.c_str()); break;
    }
    const std::string what = "writer " + std::to_string(static_cast<int>(kind)) + " col " +
                             std::to_string(col) + " row " + std::to_string(row);
    FUZZ_CHECK(same_record(record, w), what + ": the window record changed");

    // The plain writers take a negative row as row 0.
    const bool coded = kind == writer_kind::coded || kind == writer_kind::coded_format;
    const int written_row = w.top + (!coded && row < 0 ? 0 : row);
    const rect window{w.left, w.top, w.right, w.bottom};
    check_screen(w, screen_before,
                 [&](int x, int y) { return y == written_row && window.holds(x, y); }, what);
    // Text never passes the last interior column; from column 0 it may
    // start on the left frame column.
    const int last_interior = w.shadow ? w.right - 3 : w.right - 1;
    const int first = col == 0 ? w.left : w.left + 1;
    check_image(w, image_before,
                [&](int x, int y) { return y == written_row && x >= first && x <= last_interior; },
                what);
}

void content_operation(text_window& w, FuzzedDataProvider& in)
{
    const int op = in.ConsumeIntegralInRange(0, 5);
    const int16_t a = fuzzed_small(in, -2, 16);
    const int16_t b = fuzzed_small(in, -2, 260);

    const screen_copy screen_before = copy_screen();
    std::vector<dc_cell> image_before(w.image, w.image ? w.image + image_cells(w) : w.image);
    const text_window record = w;
    switch (op) {
    case 0: win_recolor(w, a, b); break;
    case 1: win_clear_line(w, a, b); break;
    case 2: win_fill(w, a, b); break;
    case 3: win_clear(w); break;
    case 4: win_put_corner(w, a, b); break;
    case 5: win_scroll_up(w, a); break;
    }
    const std::string what = "content operation " + std::to_string(op) + " (" +
                             std::to_string(a) + ", " + std::to_string(b) + ")";
    FUZZ_CHECK(same_record(record, w), what + ": the window record changed");
    const rect window{w.left, w.top, w.right, w.bottom};
    check_screen(w, screen_before, [&](int x, int y) { return window.holds(x, y); }, what);
    // The body: the rectangle less the shadow margin.
    const rect body{w.left, w.top, w.shadow ? w.right - 2 : w.right,
                    w.shadow ? w.bottom - 1 : w.bottom};
    check_image(w, image_before, [&](int x, int y) { return body.holds(x, y); }, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    console_reset();
    mem_set_limit(SIZE_MAX);
    fill_screen_pattern(in.ConsumeIntegral<uint8_t>());
    // Now and then too little heap for the buffers: the window gets none.
    if (in.ConsumeIntegralInRange(0, 15) == 0)
        mem_set_limit(in.ConsumeIntegralInRange<size_t>(0, 8000));

    text_window w{};
    const int16_t left = fuzzed_small(in, -2, 82);
    const int16_t top = fuzzed_small(in, -2, 27);
    const int16_t right = fuzzed_small(in, -2, 82);
    const int16_t bottom = fuzzed_small(in, -2, 27);
    const int16_t background = fuzzed_colour(in);
    const int16_t foreground = fuzzed_colour(in);
    const int16_t frame = fuzzed_small(in, -2, 3);
    const int16_t shadow = fuzzed_small(in, -1, 4);
    const size_t heap_before = mem_in_use();

    const screen_copy before_create = copy_screen();
    const int16_t made =
        win_create(w, left, top, right, bottom, background, foreground, frame, shadow);
    const screen_copy after_create = copy_screen();
    FUZZ_CHECK(std::memcmp(&before_create, &after_create, sizeof before_create) == 0,
               "win_create drew on the screen");
    FUZZ_CHECK(made == 0 || made == 1, "win_create returned " + std::to_string(made));
    if (made != 0) {
        FUZZ_CHECK(!w.image && !w.under, "a failed win_create left buffers");
        FUZZ_CHECK(mem_in_use() == heap_before, "a failed win_create kept heap");
    } else {
        FUZZ_CHECK(w.image && w.under, "win_create succeeded without buffers");
        FUZZ_CHECK(w.left >= 1 && w.top >= 1 && w.right <= con_screen_width &&
                       w.bottom <= con_screen_height && w.left < w.right && w.top <= w.bottom,
                   "win_create made a rectangle off the screen: " + where(w));
        FUZZ_CHECK(mem_in_use() - heap_before == 2 * image_cells(w) * sizeof(dc_cell),
                   "the buffers are not the rectangle's size");
    }

    if (in.ConsumeBool()) {
        const screen_copy before = copy_screen();
        win_show(w);
        const rect window{w.left, w.top, w.right, w.bottom};
        check_screen(w, before, [&](int x, int y) { return window.holds(x, y); }, "win_show");
    }

    for (int step = 0; step < 48 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: content_operation(w, in); break;
        case 1:
            // Something else draws over the window now and then.
            if (in.ConsumeBool())
                fill_screen_pattern(in.ConsumeIntegral<uint8_t>());
            break;
        default: write_line(w, in); break;
        }
    }

    const bool was_shown = w.image && w.shown;
    const screen_copy before_free = copy_screen();
    win_free(w);
    FUZZ_CHECK(!w.image && !w.under, "win_free kept buffers");
    FUZZ_CHECK(mem_in_use() == heap_before, "win_free did not release both buffers");
    if (!was_shown) {
        const screen_copy after_free = copy_screen();
        FUZZ_CHECK(std::memcmp(&before_free, &after_free, sizeof before_free) == 0,
                   "win_free of a window not shown changed the screen");
    }
    mem_set_limit(SIZE_MAX);
    return 0;
}
