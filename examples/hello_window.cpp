// The smallest program on the window kit: one framed, shadowed window with a
// line of text, left on the screen when the program ends.  Build it against
// the installed kit with CMake (find_package(daycount 2), daycount::winkit or
// daycount::winkit_static) or with pkg-config (daycount-winkit, or
// daycount-winkit-static).
#include <daycount/platform/console_render.h>
#include <daycount/platform/system.h>
#include <daycount/winkit/text_window.h>
int main() {
    con_open(con_choose_renderer());
    text_window w{};
    if (win_create(w, 10, 3, 40, 8, 1, 15, win_frame_double, win_shadow_grey) != 0) return 1;
    win_puts(w, place_centre, 2, 1, 14, "Hello");
    win_show(w);
    sys_exit(0);
}
