// The Linux back end's side of the seam (platform/core/backend.h): keys from
// standard input or the terminal, the host's wall clock, the terminal's bell
// for the speaker, the environment, standard output and error, and the end
// of the process.
#include "platform/core/backend.h"

#include <cstdlib>
#include <ctime>

#include "platform/posix/console_render.h"
#include "platform/posix/files.h"
#include "platform/posix/keys.h"
#include "platform/posix/terminal_session.h"
#include "platform/posix/write_all.h"

void backend_await_key() { key_wait_begins(key_input_fd()); }

int backend_read_key()
{
    int key = key_read(key_input_fd());
    if (key != dc_key_resize && key != key_redraw)
        return key;
    // Resized, or back in the foreground: the flush draws the screen again
    // in the terminal's size, and the caller may place its windows anew; a
    // renderer with no live screen lets the request go.
    con_flush();
    term_take_events();
    return dc_key_resize;
}

void backend_forget_keys() { key_input_reset(); }

dc_wall_clock backend_wall_clock()
{
    // localtime_r reads the host's zone once per process, so a second always
    // converts to the same wall time: the run's many clock readings convert
    // once per second.
    static bool converted = false;
    static time_t converted_second;
    static dc_wall_clock converted_wall;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (!converted || now.tv_sec != converted_second) {
        tm local{};
        localtime_r(&now.tv_sec, &local);
        converted_wall = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                          local.tm_hour,        local.tm_min,     local.tm_sec};
        converted_second = now.tv_sec;
        converted = true;
    }
    return converted_wall;
}

// A terminal has one sound: its bell, rung with the next flush.
void backend_tone(int) { con_ring_bell(); }
void backend_tone_off() {}
void backend_bell() { con_ring_bell(); }

void backend_delay(int milliseconds)
{
    if (!con_delays_wait())
        return;
    con_sound_made();
    con_flush();
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0) {
    }
}

const char* backend_getenv(const char* name) { return std::getenv(name); }

int backend_write(dc_stream stream, const char* bytes, size_t length)
{
    return write_all(stream == dc_stream::output ? 1 : 2, bytes, length);
}

void backend_close_files() { files_close_all(); }

void backend_exit(int status) { std::exit(status); }
