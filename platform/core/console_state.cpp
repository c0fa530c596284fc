// The console's state record and its initial value, built by the compiler:
// the model is in place before any code runs, with no start-up work.
#include "platform/core/console_state.h"

#include "platform/core/backend.h"

namespace {

constexpr dc_console_state initial_console()
{
    dc_console_state c{};
    for (auto& row : c.screen)
        for (auto& each : row)
            each = dc_cell{' ', 0x07};
    c.win_left = 1;
    c.win_top = 1;
    c.win_right = con_screen_width;
    c.win_bottom = con_screen_height;
    c.cur_x = 1;
    c.cur_y = 1;
    c.attribute = 0x07;
    c.normal_attribute = 0x07;
    c.shape = dc_cursor_shape::normal;
    return c;
}

}  // namespace

constinit dc_console_state dc_console = initial_console();
int16_t con_wrap_step = 1;

void console_reset()
{
    dc_console = initial_console();
    con_wrap_step = 1;
    con_set_key_source(nullptr, nullptr);
    backend_forget_keys();
}
