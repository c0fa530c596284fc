// The text-window kit: framed, shadowed pop-up windows composed off screen in
// cell buffers, the writers that put text into them, operations on their
// contents and place, and writers, a box and a snapshot that work on the
// screen itself.  The kit reaches the screen only through the console's
// rectangle copies, con_info and its cursor writes.
//
// Conventions of every call:
// - Positions are absolute screen columns 1-80 and rows 1-25, rectangles
//   inclusive of both corners.
// - Colours are the PC's sixteen, 0 black, 1 blue, 2 green, 3 cyan, 4 red,
//   5 magenta, 6 brown, 7 light grey and 8-15 their bright forms (14
//   yellow, 15 white); a background takes 0-7.  An attribute is
//   background * 16 + foreground.  In the writers and win_fill a colour of
//   win_keep_colour (-1) keeps that half of each cell's attribute.
// - Text is NUL-terminated code page 437, one byte a cell; the bytes 7, 8,
//   10 and 13 take no cell in a window or screen writer.  A program's UTF-8
//   strings go through cp437_from_utf8 (<daycount/platform/cp437_text.h>)
//   first.
// - The operations that can be refused return 0 for success and 1 for a
//   refusal; the others fail silently, changing nothing.
// - Windows are composed off screen, in their own cell buffers; a change to
//   a shown window reaches the screen at once.  "The screen" is the
//   console's model: the terminal catches up at the console's next flush
//   (con_flush, con_get_key, sys_exit).  Only scr_box and scr_center (and
//   scr_center_far) move the console's cursor or change its window.
#pragma once

#include <cstdint>

#include <daycount/platform/console.h>

// What this header declares is the kit's interface: exported from its
// libraries, where everything else is hidden.
#pragma GCC visibility push(default)

// A window.  Start it zeroed (text_window w{};) and let win_create fill it;
// a window whose win_create failed has no image, and every win_ operation
// on it does nothing.
struct text_window {
    int16_t left, top;      // 1-based screen column and row
    int16_t right, bottom;  // shadow margin included
    dc_cell* image;            // the composed window, every cell of the rectangle
    dc_cell* under;            // the screen beneath, as last saved
    int16_t shadow;         // 0 none, 1, 2 or 3
    int16_t frame;          // 1 single, 2 double, -1 none
    int16_t shown;          // 1 while the image is on the screen
};

// Frame styles of win_create.  Any style other than single and double draws
// no frame: the border cells are blanks in the window's colours.
inline constexpr int16_t win_frame_single = 1;
inline constexpr int16_t win_frame_double = 2;
inline constexpr int16_t win_frame_none = -1;

// Shadow styles of win_create: two columns to the right of the body and one
// row below it, open at the top-right and bottom-left ends.
inline constexpr int16_t win_shadow_none = 0;
inline constexpr int16_t win_shadow_dim = 1;    // the characters beneath, in grey on black
inline constexpr int16_t win_shadow_black = 2;  // full blocks in black
inline constexpr int16_t win_shadow_grey = 3;   // full blocks in dark grey

// A colour that keeps what each cell has in that half of its attribute.
inline constexpr int16_t win_keep_colour = -1;

// Placement arguments of the window writers (`col`).  Any other value is a
// column: 0 starts on the left frame column, n >= 1 on the interior's
// column n + 1 (never past its last column), a negative one on the
// interior's first; from the window's `right` on, nothing is written.
inline constexpr int16_t place_left_fill = 200;
inline constexpr int16_t place_left = 201;
inline constexpr int16_t place_centre = 202;
inline constexpr int16_t place_right = 203;

// Corners of win_put_corner: the corner cells of the body (the shadow aside).
inline constexpr int16_t win_corner_top_left = 1;
inline constexpr int16_t win_corner_top_right = 2;
inline constexpr int16_t win_corner_bottom_left = 3;
inline constexpr int16_t win_corner_bottom_right = 4;

// The direction of win_scroll_up: the interior moves up one row.
inline constexpr int16_t win_scroll_upward = 1;

// Frame styles of scr_box.  Single and double draw that frame, any other
// style draws the border as spaces; after the box, the console window is
// its inside, but for scr_box_blank_whole, where it is the whole box.
inline constexpr int16_t scr_box_single = 1;
inline constexpr int16_t scr_box_double = 2;
inline constexpr int16_t scr_box_blank = 0;
inline constexpr int16_t scr_box_blank_whole = -1;
// The shadow colour of a box without a shadow.
inline constexpr int16_t scr_box_no_shadow = -1;

// Operations of scr_snapshot.
inline constexpr int16_t scr_snapshot_save = 1;
inline constexpr int16_t scr_snapshot_restore = 2;

// Window record and lifecycle.

// Builds a window in `win` for the body left..right x top..bottom (absolute,
// inclusive) in `background` and `foreground`, with a frame of
// `frame_style` (win_frame_*) and a shadow of `shadow_style`
// (win_shadow_*).  The shadow is dropped (win.shadow reads 0) unless
// right <= 77 and bottom <= 23; kept, it widens the window's rectangle by
// two columns and one row.  Reads the screen beneath; puts nothing on it
// and leaves the cursor alone.  Returns 0 when built, 1 when refused: the
// body off the screen, narrower than 2 columns or upside down, or no
// memory.  Free a window (win_free) before building it anew.
int16_t win_create(text_window& win, int16_t left, int16_t top, int16_t right, int16_t bottom,
                   int16_t background, int16_t foreground, int16_t frame_style,
                   int16_t shadow_style);
// Puts the window on the screen.  A window not shown first saves the cells
// it covers (to put back on win_hide); a shown one is repainted and saves
// nothing.  The cursor stays where it is.
void win_show(text_window& win);
// Puts back the cells saved when the window was last shown (at creation,
// if it never was), shown or not; the window is then not shown.
void win_hide(text_window& win);
// Releases the window's buffers; a shown window is hidden first, so the
// screen it covered comes back.  The window keeps its rectangle but no
// image: win_ operations on it do nothing, and win_create may build it anew.
void win_free(text_window& win);

// Colour-coded writers.

// Writes one line of `text` into the window on `row` (0 the top frame row,
// 1 the first interior row, the last the bottom frame row; others write
// nothing) at `col` (place_* or a column, above), in background `bg` and
// starting foreground `fg` (-1 keeps each cell's).  Colour codes in the
// text, two slashes and a letter (k b g c r m n w: colours 0-7, K B G C R
// M Y W: 8-15), switch the foreground for the rest of the line and take no
// cell.  The text is cut at the interior's last column.  A shown window
// shows the row at once; the cursor stays where it is.
void win_puts(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
              const char* text);
// win_puts of the printf-style formatting of `format` and its values, cut
// at 99 characters; colour codes may come from the values.
void win_printf(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
                const char* format, ...) __attribute__((format(printf, 6, 7)));

// Plain writers.

// win_puts without colour codes: every byte but 7, 8, 10 and 13 is a
// character, slashes included, all in `fg`.  A negative row writes into the
// top frame row.
void win_puts_plain(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
                    const char* text);
// win_puts_plain of the printf-style formatting of `format`, cut at 99
// characters.
void win_printf_plain(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
                      const char* format, ...) __attribute__((format(printf, 6, 7)));
// win_puts_plain in which each byte 255 is a marker cell: a light-shade
// block in yellow on black (character 176, attribute 14), whatever the
// colours given.
void win_puts_shaded(text_window& win, int16_t col, int16_t row, int16_t bg, int16_t fg,
                     const char* text);

// Content operations.  Each changes the window's image and, when the
// window is shown, the screen (the whole window, or the one row of
// win_clear_line); the shadow never changes and the cursor stays where it
// is.  The interior is the body less its border rows and columns.

// New colours: the border takes `background` and `foreground`; interior
// cells take `background` and keep their foreground (the blink bit goes).
void win_recolor(text_window& win, int16_t background, int16_t foreground);
// Blanks interior row `line` (1 the first; beyond the last, nothing) in
// `background` with a black foreground.
void win_clear_line(text_window& win, int16_t line, int16_t background);
// Fills the interior (the whole body of a window without a frame) with
// `character`, in foreground `colour` (-1 keeps each cell's attribute).
void win_fill(text_window& win, int16_t colour, int16_t character);
// Blanks the interior (the whole body of a window without a frame),
// keeping the attributes.
void win_clear(text_window& win);
// Puts `character` into one corner cell of the body (win_corner_*; any other
// value does nothing), keeping its attribute.
void win_put_corner(text_window& win, int16_t corner, int16_t character);
// With `direction` win_scroll_upward, moves the interior's rows up one row
// and blanks the characters of its last row; any other direction changes
// nothing.  A shown window is put on the screen either way.
void win_scroll_up(text_window& win, int16_t direction);

// Placement: the window's rectangle, shadow included, gets its top-left
// cell at (new_left, new_top), keeping its size and picture, and the window
// is shown there.  Both return 0 when done, 1 when the rectangle would not
// fit on the screen (nothing changes).  The cursor stays where it is.

// Puts back what the window covered at its old place (as win_hide), then
// shows it at the new one.
int16_t win_move(text_window& win, int16_t new_left, int16_t new_top);
// Shows the window at the new place and leaves the old place as it is: a
// shown window's picture stays there too, and a later win_hide puts the
// cells saved at the old place onto the new one.
int16_t win_relocate(text_window& win, int16_t new_left, int16_t new_top);

// Screen box and snapshot.

// Draws a box straight onto the screen: left..right x top..bottom in
// `background` and `foreground` with a frame of `style` (scr_box_*) and,
// unless `shadow_colour` is scr_box_no_shadow, a shadow of full blocks in
// that colour two columns to its right and one row below (leave room for
// it: right + 2 <= 80, bottom + 2 <= 25).  Leaves the console window set to
// the box's inside (the whole box for scr_box_blank_whole), the cursor at
// its (1, 1) and the console's attribute at the box's colours, so that
// con_puts and con_printf write inside it.  Returns 0; without memory for
// its work it writes "Error Mallocing" and ends the run (sys_exit(1)).
int16_t scr_box(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t background,
                int16_t foreground, int16_t style, int16_t shadow_colour);
// scr_snapshot_save copies the whole screen into a buffer the kit holds
// (replacing one held) and returns it, or nullptr without memory;
// scr_snapshot_restore puts the held screen back, releases it and returns
// nullptr (with nothing held it changes nothing).  Any other operation
// returns the buffer held.  The cursor stays where it is.
dc_cell* scr_snapshot(int16_t operation);

// Direct screen writers and the centred line.

// Writes `text` at screen column `col`, row `row` (a row below 1 is row 1;
// past the last row, or a column past the last, nothing), in `bg` and `fg`
// with the colour codes of win_puts, cut at the screen's last column; what
// falls left of column 1 is dropped.  The cursor stays where it is.
void scr_puts(int16_t col, int16_t row, int16_t bg, int16_t fg, const char* text);
// scr_puts without colour codes: slashes are characters, all in `fg`.
void scr_puts_plain(int16_t col, int16_t row, int16_t bg, int16_t fg, const char* text);
// scr_puts of the printf-style formatting of `format`, cut at 99 characters.
void scr_printf(int16_t col, int16_t row, int16_t bg, int16_t fg, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// scr_puts_plain of the printf-style formatting of `format`, cut at 99
// characters.
void scr_printf_plain(int16_t col, int16_t row, int16_t bg, int16_t fg, const char* format,
                      ...) __attribute__((format(printf, 5, 6)));
// Clears the cursor's row of the console window (the next row when the
// text begins with a line feed) from column 1, in the console's attribute,
// and writes `text` centred on it with con_puts; the cursor ends after the
// text.  A text as wide as the window or wider is cut to its width.
void scr_center(const char* text);
// scr_center, writing through con_printf: the same on the screen.
void scr_center_far(const char* text);

#pragma GCC visibility pop
