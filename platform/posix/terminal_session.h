// The terminal session: what the platform does to the terminal besides
// drawing, and the signals that must undo it.  terminal_session.cpp owns
// every change to the terminal's settings and every signal handler, so that
// one place restores them at the end of the run, on an ending signal and
// around a job-control stop.  The renderer (console_render.cpp) and the key reader
// (keys.cpp) use it; nothing here draws.
#pragma once

#include <cstddef>

// ---- signals -----------------------------------------------------------------
//
// Installed once by the first term_session_begin, for each signal whose
// action is then the default and for no other (a signal the program
// handles or ignores stays the program's; its own handler calls
// con_restore_terminal), and put back as they were by term_session_end
// (but where the program has put an action of its own in place since):
// - every signal whose default action ends the process (SIGHUP, SIGINT,
//   SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGXFSZ,
//   SIGVTALRM, SIGPROF, the real-time signals, ...: the one list and handler
//   of platform/posix/ending_signals.h, which the files share) removes the files'
//   named temporaries, writes the restore bytes, puts the input mode back
//   and ends the process by that signal; a fault (SIGSEGV and its kind
//   raised by the processor) is then taken again by whatever handled it
//   before.  Whoever changes a disposition later (the file layer ignores
//   SIGXFSZ while it writes) saves and puts back what it found.
// - SIGTSTP writes the restore bytes, puts the input mode back and stops;
// - SIGCONT, when the process is in the terminal's foreground, takes the
//   input mode again and asks for a redraw;
// - SIGWINCH asks for a redraw in the new size.
// In the background (the terminal's foreground group is not ours) the
// handlers never touch the terminal; SIGTTIN and SIGTTOU keep their default.
void term_session_begin();
// The input mode put back and the handlers removed.
void term_session_end();

// What the handlers write on the terminal draw_fd before the process ends or
// stops: bytes that undo every mode the renderer turned on.  Copied; the
// handlers always see a complete set.  draw_fd -1: nothing to write.
void term_set_restore(int draw_fd, const char* bytes, size_t length);

// Whether the process may touch the terminal on fd: false only when fd is a
// terminal whose foreground process group is another one.
bool term_foreground(int fd);

// The controlling terminal, /dev/tty, opened with `access` (O_RDONLY,
// O_RDWR) on a descriptor above the standard ones: one of those left
// closed stays closed, as the user left it.  -1 where it does not open
// (no controlling terminal).
int term_open_tty(int access);

// ---- the input mode ----------------------------------------------------------

// From the first call on, the terminal on fd is in non-canonical, no-echo
// mode (signals still raised) until term_session_end, so that keys typed
// ahead wait unechoed in order.  Started in the background, the first call
// waits (stopped by SIGTTOU) until the process is in the foreground.  False,
// changing nothing, when fd is no terminal.  eof_byte receives the
// terminal's end-of-file character, or -1.
bool term_input_begin(int fd, int& eof_byte);

// ---- events ------------------------------------------------------------------

// What the handlers ask of the renderer: a redraw of the whole screen after
// the terminal changed size or the process came back to the foreground.
inline constexpr unsigned term_event_resized = 1;
inline constexpr unsigned term_event_resumed = 2;
// The events asked for since the last take, cleared.
unsigned term_take_events();
// The same, left in place.
unsigned term_pending_events();
// Readable whenever a handler asked for something (a pipe the handlers
// write to); -1 while no session runs.  term_drain_wake empties it.
int term_wake_fd();
void term_drain_wake();
