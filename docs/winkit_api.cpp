// Every function and variable that the kit's installed headers declare,
// used once each: the names the kit's libraries export, and nothing else
// (tests/kit_exports.cmake checks both libraries against this file, and
// this file against the tables of winkit.md, which list the same names).
// It compiles as C++17 and links against either library; it is never run.
// A name added to a header comes here and into winkit.md's tables.
#include <daycount/platform/console.h>
#include <daycount/platform/console_render.h>
#include <daycount/platform/cp437_text.h>
#include <daycount/platform/path_buffer.h>
#include <daycount/platform/system.h>
#include <daycount/version.h>
#include <daycount/winkit/text_window.h>

namespace {

using any_function = void (*)();

template <typename Function>
any_function named(Function function)
{
    return reinterpret_cast<any_function>(function);
}

}  // namespace

// By address, so that each name is used without being called.
extern const any_function kit_functions[] = {
    // <daycount/winkit/text_window.h>: windows
    named(win_create), named(win_show), named(win_hide), named(win_free), named(win_puts),
    named(win_printf), named(win_puts_plain), named(win_printf_plain), named(win_puts_shaded),
    named(win_recolor), named(win_clear_line), named(win_fill), named(win_clear),
    named(win_put_corner), named(win_scroll_up), named(win_move), named(win_relocate),
    // <daycount/winkit/text_window.h>: the screen itself
    named(scr_box), named(scr_snapshot), named(scr_puts), named(scr_puts_plain),
    named(scr_printf), named(scr_printf_plain), named(scr_center), named(scr_center_far),
    // <daycount/platform/console_render.h>
    named(con_choose_renderer), named(con_open), named(con_open_on), named(con_restore_terminal),
    named(con_flush), named(con_close), named(con_alternate_screen), named(con_terminal_size),
    named(con_output_terminal_size), named(con_cut_off), named(con_keys_from_terminal),
    named(con_repaint), named(con_prompts_needed), named(con_prompt), named(con_prompt_line),
    named(con_screen_cleared), named(con_ring_bell), named(con_delays_wait), named(con_seven_bit),
    // <daycount/platform/console.h>
    named(con_window), named(con_goto), named(con_clear), named(con_clear_eol), named(con_set_fg),
    named(con_set_bg), named(con_puts), named(con_printf), named(con_read_rect),
    named(con_write_rect), named(con_info), named(con_cursor), named(con_get_key),
    named(con_set_key_source), named(con_read_line), named(spk_tone), named(spk_delay),
    named(spk_off),
    // <daycount/platform/system.h>
    named(sys_time), named(sys_local_time), named(sys_get_date), named(sys_set_date),
    named(dc_date_exists), named(dc_weekday), named(dc_days_from_civil),
    named(dc_civil_from_days), named(sys_split_path),
    named(sys_host_path), named(sys_find_first), named(sys_find_next), named(sys_find_close),
    named(sys_find_each), named(file_error_text), named(file_refused_link), named(file_create),
    named(file_printf), named(file_close), named(files_close_all), named(sys_getenv),
    named(mem_alloc), named(mem_alloc_far), named(mem_free), named(sys_at_exit), named(sys_exit),
    named(sys_end_run), named(sys_report), named(sys_on_output_failure),
    named(sys_open_standard_descriptors),
    // <daycount/platform/cp437_text.h>
    named(cp437_from_utf8),
};

// <daycount/platform/console.h>
extern const int16_t* const kit_variables[] = {&con_wrap_step};

// find_result's destructor, the one member function defined in a library,
// in both its forms: for a whole object and for a base-class part.
struct kit_search : find_result {};

void kit_search_ends()
{
    find_result search;
    sys_find_first("*.*", search, 0);
    kit_search derived;
    sys_find_first("*.*", derived, 0);
}

int main() { return DAYCOUNT_VERSION_MAJOR > 0 ? 0 : 1; }
