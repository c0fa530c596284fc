// The terminal modes the platform changes besides drawing: the input mode
// while a key is awaited.  terminal.cpp owns every change, so that one place
// restores them all at the end of the run and on a terminating signal.
#pragma once

// Puts the terminal on fd in non-canonical, no-echo mode (signals still
// raised) until term_raw_end.  False, changing nothing, when fd is no
// terminal.  eof_byte receives the terminal's end-of-file character, or -1.
bool term_raw_begin(int fd, int& eof_byte);
// Back to the settings found by term_raw_begin, at once (typed-ahead input
// is kept).
void term_raw_end();
