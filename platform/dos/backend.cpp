// The DOS back end's side of the seam (platform/core/backend.h): keys from
// the BIOS keyboard (int 16h) or from a redirected standard input, the DOS
// clock (21h 2Ah, 2Ch), the PC speaker (PIT channel 2 through port 61h),
// the environment of the PSP, DOS's standard handles and the end of the
// program (21h 4Ch, whose status IF ERRORLEVEL sees).
#include "platform/core/backend.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <daycount/platform/system.h>

#include "platform/core/key_decoder.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/pc.h"
#include "platform/dos/screen.h"

namespace {

// ---- keys ----------------------------------------------------------------------

constexpr int ctrl_c = 0x03;
constexpr int escape = 0x1B;
constexpr int interrupted_status = 128 + 2;  // as the Linux build ends on SIGINT

enum class key_source : uint8_t { not_asked, keyboard, input };

struct key_input {
    key_source source = key_source::not_asked;
    key_decoder decoder;
    bool ended = false;
    uint16_t buffered = 0, next = 0;
    unsigned char bytes[128];
};
constinit key_input input{};

// A key from the BIOS: AL the character, AH the scan code.  A key with no
// character (AL 0, or E0h for the grey keys of an enhanced keyboard) is an
// extended key by its scan code, as the Linux build decodes the same keys
// from a terminal; Esc is the lone Esc.
int keyboard_key()
{
    pc_regs r;
    r.ax = 0x0000;
    pc_keyboard(r);
    int character = r.ax & 0xFF;
    int scan = r.ax >> 8;
    if (character == 0x00 || (character == 0xE0 && scan != 0))
        return dc_key_extended + scan;
    if (character == escape)
        return dc_key_escape;
    return character;
}

// The next key of a redirected standard input, read as the Linux build
// reads one: its bytes through the key decoder, its end as the end of input.
int input_key()
{
    for (;;) {
        int key = key_decoder_take(input.decoder);
        if (key != key_none)
            return key;
        if (input.ended)
            return dc_key_end_of_input;
        if (input.next == input.buffered) {
            uint16_t got = 0;
            input.next = 0;
            if (dos_read(dos_stdin, input.bytes, sizeof input.bytes, got) != 0 || got == 0) {
                input.buffered = 0;
                input.ended = true;
                key_decoder_finish(input.decoder);
                continue;
            }
            input.buffered = got;
        }
        key_decoder_push(input.decoder, input.bytes[input.next++]);
    }
}

// ---- the speaker ----------------------------------------------------------------

constexpr uint32_t pit_hertz = 1193182;
constexpr uint16_t pit_command = 0x43, pit_channel_2 = 0x42, speaker_port = 0x61;
constexpr uint8_t channel_2_square_wave = 0xB6;
constexpr uint8_t speaker_on = 0x03;  // the gate of channel 2 and the speaker's data

// The BIOS tick count (0040:006Ch), 18.2 a second.
uint32_t bios_ticks()
{
    return static_cast<uint32_t>(pc_far_get16(0x0040, 0x006E)) << 16 | pc_far_get16(0x0040, 0x006C);
}

}  // namespace

void backend_await_key()
{
    if (input.source == key_source::not_asked) {
        input.source = dos_is_console_input(dos_stdin) ? key_source::keyboard : key_source::input;
        input.ended = dos_is_null_device(dos_stdin);
    }
    if (input.source == key_source::keyboard)
        con_keyboard_awaited();
}

int backend_read_key()
{
    if (input.source == key_source::not_asked)
        backend_await_key();
    if (input.source == key_source::input)
        return input_key();
    int key = keyboard_key();
    if (key == ctrl_c) {
        con_interrupted();
        backend_exit(interrupted_status);
    }
    return key;
}

void backend_forget_keys() { input = key_input{}; }

// The keyboard is always there, whatever standard input reads: a program
// that asks reads its keys from the BIOS from then on.
bool con_keys_from_terminal()
{
    input.source = key_source::keyboard;
    return true;
}

dc_wall_clock backend_wall_clock()
{
    // The date again after the time: a reading that crossed midnight is
    // taken once more.
    for (;;) {
        pc_regs date;
        date.ax = 0x2A00;
        pc_dos(date);
        pc_regs time;
        time.ax = 0x2C00;
        pc_dos(time);
        pc_regs again;
        again.ax = 0x2A00;
        pc_dos(again);
        if (again.cx == date.cx && again.dx == date.dx)
            return {date.cx, date.dx >> 8, date.dx & 0xFF, time.cx >> 8, time.cx & 0xFF, time.dx >> 8};
    }
}

// Sounds only where the screen is drawn, as on Linux, where tones and
// delays belong to a live terminal.
void backend_tone(int hertz)
{
    if (!con_delays_wait())
        return;
    uint32_t divisor = pit_hertz / static_cast<uint32_t>(hertz);
    if (divisor > 0xFFFF)
        divisor = 0xFFFF;
    pc_out8(pit_command, channel_2_square_wave);
    pc_out8(pit_channel_2, static_cast<uint8_t>(divisor));
    pc_out8(pit_channel_2, static_cast<uint8_t>(divisor >> 8));
    pc_out8(speaker_port, pc_in8(speaker_port) | speaker_on);
}

void backend_tone_off() { pc_out8(speaker_port, pc_in8(speaker_port) & ~speaker_on); }

void backend_bell() { con_ring_bell(); }

void backend_delay(int milliseconds)
{
    if (!con_delays_wait())
        return;
    con_flush();
    // int 15h 86h waits in microseconds; a BIOS without it leaves the
    // waiting to the tick count.
    uint32_t microseconds = static_cast<uint32_t>(milliseconds) * 1000u;
    pc_regs r;
    r.ax = 0x8600;
    r.cx = static_cast<uint16_t>(microseconds >> 16);
    r.dx = static_cast<uint16_t>(microseconds);
    if (!pc_interrupt<0x15>(r))
        return;
    uint32_t ticks = (static_cast<uint32_t>(milliseconds) * 182u + 9999u) / 10000u;
    uint32_t start = bios_ticks();
    while (bios_ticks() - start < ticks) {
    }
}

const char* backend_getenv(const char* name) { return std::getenv(name); }

int backend_write(dc_stream stream, const char* bytes, size_t length)
{
    FILE* to = stream == dc_stream::output ? stdout : stderr;
    if (length > 0 && (std::fwrite(bytes, 1, length, to) != length || std::fflush(to) != 0))
        return errno ? errno : EIO;
    return 0;
}

void backend_close_files() { files_close_all(); }

void backend_exit(int status) { std::exit(status); }

// With DAYCOUNT_DOS_MEMORY set, the run ends by telling how much of its
// stack and heap it used: the budget of the one 64 KB data segment.
extern "C" void dos_at_exit(int)
{
    if (std::getenv("DAYCOUNT_DOS_MEMORY"))
        std::fprintf(stderr, "daycount: stack %zu of %zu bytes used, heap %zu of %zu\n", dos_stack_used(),
                     dos_stack_bytes(), dos_heap_peak(), dos_heap_bytes());
}
