// A program that hosts the window kit as any program does: built on the
// installed headers alone, against the shared or the static library, in
// C++17.  It has functions of its own with the names of some of the kit's
// inner ones, may handle signals itself, and ends as its argument asks:
//
//   kit_guest names    its own key_read, render_text and on_resize beside the
//                      kit's; reads one key; ends with sys_exit
//   kit_guest return   returns from main, leaving the end to the kit
//   kit_guest usr1     handles SIGUSR1 itself (installed before con_open),
//                      raises it, and goes on
//   kit_guest wait     waits for a key, for signals sent from outside
//   kit_guest term     handles SIGTERM itself: con_restore_terminal, then
//                      _exit(3); waits for a key meanwhile
//
// Each draws a window whose last line says what happened.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <daycount/platform/console_render.h>
#include <daycount/platform/system.h>
#include <daycount/version.h>
#include <daycount/winkit/text_window.h>

static_assert(DAYCOUNT_VERSION_MAJOR >= 2, "the kit of version 2 or later");

// The same names (and so the same symbols) as functions inside the kit.
struct dc_console_state {
    int unused;
};
int key_read(int) { return 42; }
const char* render_text(const dc_console_state&) { return "the guest's own"; }
extern "C" void on_resize(int) {}

namespace {

dc_console_state own_state{};
volatile sig_atomic_t usr1_handled = 0;

void on_usr1(int) { usr1_handled = 1; }

void on_term(int)
{
    con_restore_terminal();
    _exit(3);
}

void handle(int number, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

text_window window{};

void show(const char* line)
{
    if (window.image == nullptr &&
        win_create(window, 10, 3, 50, 7, 1, 15, win_frame_double, win_shadow_grey) != 0)
        return;
    win_puts(window, place_centre, 1, 1, 14, "kit guest");
    win_puts_plain(window, place_centre, 3, 1, 15, line);
    win_show(window);
}

}  // namespace

int main(int argc, char** argv)
{
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "usr1") == 0)
        handle(SIGUSR1, on_usr1);
    if (std::strcmp(mode, "term") == 0)
        handle(SIGTERM, on_term);
    con_open(con_choose_renderer());
    con_cursor(con_cursor_hidden);
    char line[80];

    if (std::strcmp(mode, "names") == 0) {
        on_resize(0);
        int key = con_get_key();
        std::snprintf(line, sizeof line, "key %d, own %d, %s", key, key_read(0),
                      render_text(own_state));
        show(line);
        sys_exit(0);
    }
    if (std::strcmp(mode, "return") == 0) {
        show("returned from main");
        return 0;
    }
    if (std::strcmp(mode, "usr1") == 0) {
        show("raising SIGUSR1");
        con_flush();
        raise(SIGUSR1);
        show(usr1_handled ? "SIGUSR1 handled by the guest" : "SIGUSR1 not handled");
        return sys_end_run(0);
    }
    if (std::strcmp(mode, "wait") == 0 || std::strcmp(mode, "term") == 0) {
        show("waiting for a key");
        con_get_key();
        show("a key came");
        return sys_end_run(0);
    }
    show("no such mode");
    return sys_end_run(2);
}
