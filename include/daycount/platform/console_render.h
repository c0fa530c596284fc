// Where the console's picture goes.  The model (console.h) calls these at its
// flush points; the program opens a renderer once at start-up, as
// con_open(con_choose_renderer()), and sys_exit makes the final flush.
#pragma once

#include <cstdint>

// What this header declares is the kit's interface: exported from its
// libraries, where everything else is hidden.
#pragma GCC visibility push(default)

enum class dc_render_mode : uint8_t { none, text, ansi, tty };

// The renderer the environment asks for: DAYCOUNT_CONSOLE if set to a known
// name, else tty when standard output is a terminal and TERM is not dumb,
// else text.
dc_render_mode con_choose_renderer();

// Starts presenting the model.  The tty renderer draws the live screen on
// standard output; so do the text and ansi renderers, on /dev/tty, from the
// first key read from a terminal when standard output is no terminal (and
// TERM is not dumb), and their final screen still goes to standard output.
// The live screen follows the locale: UTF-8 when its character set is
// UTF-8, else a 7-bit rule (line drawing from the VT100 set, blocks in
// reverse video, the rest the nearest ASCII).  While it is drawn, the
// restoring signal handlers are in place: ending signals, Ctrl-Z and fg,
// resizes.  Autowrap goes off with the first flush.  An open console
// closes itself when the process exits (con_close, after the atexit
// routines), so a program that returns from main leaves the terminal as it
// found it and its final screen printed.
void con_open(dc_render_mode mode);
// The same, presenting on fd in place of standard output (tests read the
// exact bytes from a pipe).  Opening again first closes the open renderer.
void con_open_on(dc_render_mode mode, int fd);

// Puts the terminal back as the kit found it: the modes of the live screen
// undone, the cursor visible on column 1 below what was drawn, the
// terminal's own input settings.  Safe in a signal handler (it writes bytes
// prepared at the last flush and sets the terminal's settings, nothing
// else), for a program's own handler of a signal that then ends the
// process; the kit handles the signals the program leaves at their default
// itself.  Nothing without a live screen.
void con_restore_terminal();

// A flush point: tty brings the terminal up to date with one write; the
// other renderers wait for con_close.
void con_flush();

// The final flush and the terminal restored (modes, then the input mode),
// then the text or ansi final screen; later calls do nothing.  0, or the
// errno value of a failure to write the final screen (a full disk, a closed
// descriptor, a closed pipe where SIGPIPE is ignored).
int con_close();

// With a live screen: from the next flush on, draw on the terminal's
// alternate screen (terminfo's smcup, cleared when it comes up), or leave it
// (rmcup), after which the main screen shows again what it showed and the
// model is drawn over that.  Every end of the run and every stop leaves it;
// a resumed run enters it again.  False, changing nothing, without a live
// screen or where the terminal has no alternate screen.
bool con_alternate_screen(bool on);

// The size of the terminal the live screen is drawn on: false without a
// live screen.  For a program that places its windows by it (and places
// them again on dc_key_resize).
bool con_terminal_size(int& rows, int& columns);

// The size of the terminal on standard output, before any renderer opens:
// false when standard output is no terminal.
bool con_output_terminal_size(int& rows, int& columns);

// Whether the run's screen reaches the user only as the tty renderer draws
// it and that terminal (rows x columns) is too small to show the screen
// rectangle left..right, top..bottom whole: what does not fit is cut.
bool con_cut_off(int left, int top, int right, int bottom, int& rows, int& columns);

// Whether keys can come from a terminal: standard input is one, or it is
// not but /dev/tty opens, and then con_get_key reads from /dev/tty (as
// less does).
bool con_keys_from_terminal();

// The next flush paints the whole terminal again (Ctrl-L): it is cleared,
// and every cell drawn.
void con_repaint();

// Asking line by line, where keys typed on the terminal would go unseen:
// con_prompts_needed is true when standard input is a terminal and no live
// screen shows what is typed (TERM=dumb, or a text, ansi or none renderer
// asked for on the terminal).  con_prompt writes a line of text to the
// terminal (never to standard output); con_prompt_line reads one line there,
// in the terminal's own line editing, into buffer (size bytes: at most
// size - 1 kept, the newline dropped), or gives null at the end of input.
bool con_prompts_needed();
void con_prompt(const char* text);
char* con_prompt_line(char* buffer, int size);

// The model cleared the whole screen: tty clears the terminal and homes it
// with the next flush, and from then diffs against blanks.
void con_screen_cleared();

// A tone was struck: tty rings the bell with the next flush.
void con_ring_bell();

// Whether speaker delays really wait (only on a terminal).
bool con_delays_wait();

// Whether the live screen draws by the 7-bit rule (the locale's character
// set is not UTF-8).
bool con_seven_bit();

#pragma GCC visibility pop
