// RUNNER.COM: runs one check of the DOS tests.  `RUNNER NAME` reads
// NAME.JOB (lines of key=value: program, tail, date, time, keys, stdin,
// stdout), sets the DOS date (21h 2Bh) and time, puts the screen in text
// mode 3, EXECs the program (21h 4B00h) with the tail as its command line
// and standard input and output redirected as asked, and serves it keys
// from the keys file (little-endian words: what int 16h returns in AX)
// through an int 16h hook.  At each key read the hook first saves the
// screen as NAME.001, NAME.002, ...; after the program ends the runner
// saves it as NAME.SCR and writes NAME.RES.  A saved screen is the 4,000
// bytes of B800:0000, then the cursor's row, column, start and end line.
// A program that reads a key after the last one is ended (status 255,
// out_of_keys=1), so no run waits for a key that never comes.
//
// The hook calls DOS to write its files: it serves programs that read the
// BIOS keyboard themselves, not keys read through DOS.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_calls.h"
#include "platform/dos/pc.h"

extern "C" {
uint32_t runner_exec(const char* program, void* parameter_block);
void runner_hook16();
extern uint32_t runner_old_int16;
uint32_t runner_key_request(uint32_t ax);
int runner_main();
}

namespace {

constexpr uint16_t video = 0xB800;
constexpr size_t screen_bytes = 4000;

struct job {
    char name[9] = "";
    char program[80] = "";
    char tail[128] = "";
    char date[16] = "";
    char time[16] = "";
    char keys[16] = "";
    char in[16] = "";
    char out[16] = "";
};

job the_job;
uint16_t keys[1024];
size_t key_count = 0, keys_used = 0;
int waits = 0;
bool out_of_keys = false;
unsigned char dump[screen_bytes + 4];

uint16_t code_segment()
{
    uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

uint16_t address(const void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); }

size_t read_file(const char* name, void* into, size_t room)
{
    uint16_t handle = 0, got = 0;
    if (dos_open_read(name, handle) != 0)
        return 0;
    dos_read(handle, into, static_cast<uint16_t>(room), got);
    dos_close(handle);
    return got;
}

void write_file(const char* name, const void* data, size_t size)
{
    uint16_t handle = 0, written = 0;
    if (dos_create(name, handle) != 0)
        return;
    dos_write(handle, data, static_cast<uint16_t>(size), written);
    dos_close(handle);
}

void save_screen(const char* extension)
{
    pc_far_copy_in(dump, video, 0, screen_bytes);
    pc_regs r;
    r.ax = 0x0300;
    pc_video(r);
    dump[screen_bytes] = static_cast<unsigned char>(r.dx >> 8);
    dump[screen_bytes + 1] = static_cast<unsigned char>(r.dx);
    dump[screen_bytes + 2] = static_cast<unsigned char>(r.cx >> 8);
    dump[screen_bytes + 3] = static_cast<unsigned char>(r.cx);
    char name[16];
    snprintf(name, sizeof name, "%s.%s", the_job.name, extension);
    write_file(name, dump, sizeof dump);
}

void read_job()
{
    static char text[1024];
    char file[16];
    snprintf(file, sizeof file, "%s.JOB", the_job.name);
    size_t length = read_file(file, text, sizeof text - 1);
    text[length] = '\0';
    struct {
        const char* key;
        char* value;
        size_t room;
    } fields[] = {
        {"program", the_job.program, sizeof the_job.program}, {"tail", the_job.tail, sizeof the_job.tail},
        {"date", the_job.date, sizeof the_job.date},          {"time", the_job.time, sizeof the_job.time},
        {"keys", the_job.keys, sizeof the_job.keys},          {"stdin", the_job.in, sizeof the_job.in},
        {"stdout", the_job.out, sizeof the_job.out},
    };
    for (char* line = text; *line;) {
        size_t n = strcspn(line, "\r\n");
        char* equals = static_cast<char*>(memchr(line, '=', n));
        for (const auto& field : fields) {
            size_t key_length = strlen(field.key);
            if (equals && static_cast<size_t>(equals - line) == key_length &&
                strncmp(line, field.key, key_length) == 0) {
                size_t value_length = n - key_length - 1;
                if (value_length >= field.room)
                    value_length = field.room - 1;
                memcpy(field.value, equals + 1, value_length);
                field.value[value_length] = '\0';
            }
        }
        line += n;
        line += strspn(line, "\r\n");
    }
}

// "YYYY-MM-DD": 21h 2Bh, which answers AL = 0 when DOS took the date.
bool set_date(const char* text)
{
    char* end;
    long year = strtol(text, &end, 10);
    long month = strtol(end + 1, &end, 10);
    long day = strtol(end + 1, &end, 10);
    pc_regs r;
    r.ax = 0x2B00;
    r.cx = static_cast<uint16_t>(year);
    r.dx = static_cast<uint16_t>(month << 8 | day);
    pc_dos(r);
    return (r.ax & 0xFF) == 0;
}

bool clock_shows(long hours, long minutes, long seconds)
{
    pc_regs r;
    r.ax = 0x2C00;
    pc_dos(r);
    return r.cx == (hours << 8 | minutes) && (r.dx >> 8) == seconds;
}

// "HH:MM:SS": 21h 2Dh, or, where DOS does not set its clock so (DOSBox),
// the BIOS tick count at 0040:006C that DOS reads its time from.
const char* set_time(const char* text)
{
    char* end;
    long hours = strtol(text, &end, 10);
    long minutes = strtol(end + 1, &end, 10);
    long seconds = strtol(end + 1, &end, 10);
    pc_regs r;
    r.ax = 0x2D00;
    r.cx = static_cast<uint16_t>(hours << 8 | minutes);
    r.dx = static_cast<uint16_t>(seconds << 8);
    pc_dos(r);
    if (clock_shows(hours, minutes, seconds))
        return "dos";
    // The timer ticks at 1,193,180 / 65,536 Hz; rounded up, so that the
    // clock reads the second itself, not the one before.
    uint32_t day_seconds = static_cast<uint32_t>((hours * 60 + minutes) * 60 + seconds);
    uint32_t ticks = static_cast<uint32_t>((uint64_t{day_seconds} * 1193180u + 65535u) / 65536u);
    asm volatile("cli");
    pc_far_put16(0x0040, 0x006C, static_cast<uint16_t>(ticks));
    pc_far_put16(0x0040, 0x006E, static_cast<uint16_t>(ticks >> 16));
    pc_far_put8(0x0040, 0x0070, 0);
    asm volatile("sti");
    return clock_shows(hours, minutes, seconds) ? "bios" : "failed";
}

// 46h: `to` becomes another handle of what `from` is open on.
void put_on(uint16_t from, uint16_t to)
{
    pc_regs r;
    r.ax = 0x4600;
    r.bx = from;
    r.cx = to;
    pc_dos(r);
}

// Puts `file` on `handle` (0 or 1) and answers the handle that keeps what
// was there, or -1.
int redirect(uint16_t handle, const char* file, bool create)
{
    uint16_t opened = 0;
    if ((create ? dos_create(file, opened) : dos_open_read(file, opened)) != 0)
        return -1;
    pc_regs r;
    r.ax = 0x4500;
    r.bx = handle;
    int kept = pc_dos(r) ? -1 : r.ax;
    put_on(opened, handle);
    dos_close(opened);
    return kept;
}

void restore(uint16_t handle, int kept)
{
    if (kept < 0)
        return;
    put_on(static_cast<uint16_t>(kept), handle);
    dos_close(static_cast<uint16_t>(kept));
}

void set_int16(uint32_t vector)
{
    asm volatile("cli");
    pc_far_put16(0, 0x16 * 4, static_cast<uint16_t>(vector));
    pc_far_put16(0, 0x16 * 4 + 2, static_cast<uint16_t>(vector >> 16));
    asm volatile("sti");
}

struct [[gnu::packed]] exec_block {
    uint16_t environment;  // 0: a copy of the runner's
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};

}  // namespace

uint32_t runner_key_request(uint32_t ax)
{
    uint8_t function = static_cast<uint8_t>(ax >> 8);
    bool read = function == 0x00 || function == 0x10;
    if (read) {
        char extension[4];
        snprintf(extension, sizeof extension, "%03d", ++waits);
        save_screen(extension);
    }
    if (keys_used < key_count) {
        uint16_t key = keys[keys_used];
        if (read)
            ++keys_used;
        return 0x10000u | key;
    }
    if (!read)
        return 0;
    out_of_keys = true;
    return 0x20000u;
}

int runner_main()
{
    // The command tail, PSP:80h: the job's name.
    uint8_t length = pc_far_get8(code_segment(), 0x80);
    size_t n = 0;
    for (uint16_t i = 0; i < length && n + 1 < sizeof the_job.name; ++i) {
        char c = static_cast<char>(pc_far_get8(code_segment(), static_cast<uint16_t>(0x81 + i)));
        if (c != ' ' && c != '\t' && c != '\r')
            the_job.name[n++] = c;
    }
    the_job.name[n] = '\0';
    read_job();

    bool date_set = !the_job.date[0] || set_date(the_job.date);
    const char* time_set = the_job.time[0] ? set_time(the_job.time) : "not asked";
    if (the_job.keys[0])
        key_count = read_file(the_job.keys, keys, sizeof keys) / 2;

    pc_regs mode;
    mode.ax = 0x0003;
    pc_video(mode);

    static unsigned char tail[128];
    size_t tail_length = strlen(the_job.tail);
    if (tail_length > 126)
        tail_length = 126;
    tail[0] = static_cast<unsigned char>(tail_length);
    memcpy(tail + 1, the_job.tail, tail_length);
    tail[tail_length + 1] = '\r';
    static unsigned char fcb[2][16];
    uint16_t segment = code_segment();
    exec_block block{0, address(tail), segment, address(fcb[0]), segment, address(fcb[1]), segment};

    int kept_in = the_job.in[0] ? redirect(dos_stdin, the_job.in, false) : -1;
    int kept_out = the_job.out[0] ? redirect(dos_stdout, the_job.out, true) : -1;
    runner_old_int16 = static_cast<uint32_t>(pc_far_get16(0, 0x16 * 4 + 2)) << 16 | pc_far_get16(0, 0x16 * 4);
    set_int16(static_cast<uint32_t>(segment) << 16 | address(reinterpret_cast<const void*>(runner_hook16)));
    uint32_t exec_error = runner_exec(the_job.program, &block);
    set_int16(runner_old_int16);
    restore(dos_stdout, kept_out);
    restore(dos_stdin, kept_in);

    pc_regs ended;
    ended.ax = 0x4D00;
    pc_dos(ended);
    save_screen("SCR");

    char result[256];
    int size = snprintf(result, sizeof result,
                        "status=%u\r\nhow=%u\r\nwaits=%d\r\nkeys_used=%zu\r\nout_of_keys=%d\r\n"
                        "exec_error=%lu\r\ndate_set=%d\r\ntime_set=%s\r\n",
                        exec_error ? 0u : ended.ax & 0xFFu, exec_error ? 0u : ended.ax >> 8u, waits, keys_used,
                        out_of_keys, static_cast<unsigned long>(exec_error & 0xFFFF), date_set, time_set);
    char file[16];
    snprintf(file, sizeof file, "%s.RES", the_job.name);
    write_file(file, result, static_cast<size_t>(size));
    return 0;
}
