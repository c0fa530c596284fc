// HELLO.EXE, the DOS build's proof: our C library, start-up code and
// linker script at work in a real DOS program.  It draws on text video
// memory (a frame in CP437's own line characters, its arguments, the DOS
// date and time, the heap and stack it has), prints the libc cases to
// standard output, checks the heap, and ends with the status its first
// argument gives (strtol, any base), else the number of heap checks that
// failed.  It says whether its standard input and output are the console
// (IOCTL 4400h); with /K it also shows each key it reads (int 16h) until
// Esc, with /I what its standard input holds.
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "libc_cases.h"
#include "platform/dos/dos_calls.h"
#include "platform/dos/pc.h"

namespace {

constexpr uint16_t video = 0xB800;
constexpr int columns = 80, rows = 25;

size_t case_lines = 0;

void put(int row, int column, const char* text, uint8_t attribute)
{
    for (; *text && column < columns; ++text, ++column)
        pc_far_put16(video, static_cast<uint16_t>((row * columns + column) * 2),
                     static_cast<uint16_t>(static_cast<unsigned char>(*text) | attribute << 8));
}

void __attribute__((format(printf, 3, 4))) put_line(int row, uint8_t attribute, const char* format, ...)
{
    char text[columns + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    put(row, 1, text, attribute);
}

void clear_screen()
{
    for (int cell = 0; cell < columns * rows; ++cell)
        pc_far_put16(video, static_cast<uint16_t>(cell * 2), 0x0720);
}

void frame(int top, int left, int bottom, int right, uint8_t attribute)
{
    char line[columns + 1];
    for (int row = top; row <= bottom; ++row) {
        bool edge = row == top || row == bottom;
        int n = 0;
        line[n++] = static_cast<char>(row == top ? 0xC9 : row == bottom ? 0xC8 : 0xBA);
        for (int c = left + 1; c < right; ++c)
            line[n++] = static_cast<char>(edge ? 0xCD : ' ');
        line[n++] = static_cast<char>(row == top ? 0xBB : row == bottom ? 0xBC : 0xBA);
        line[n] = '\0';
        put(row, left, line, attribute);
    }
}

void set_cursor(int row, int column)
{
    pc_regs r;
    r.ax = 0x0200;
    r.dx = static_cast<uint16_t>(row << 8 | column);
    pc_video(r);
}

// The largest block malloc gives now.
size_t largest_block()
{
    size_t low = 0, high = dos_heap_bytes();
    while (low < high) {
        size_t middle = low + (high - low + 1) / 2;
        if (void* block = malloc(middle)) {
            free(block);
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

// Blocks of many sizes, some freed and others taken between; every block
// keeps its bytes, and when all are freed the heap is one block again.
int heap_failures(size_t& largest)
{
    int failures = 0;
    largest = largest_block();
    if (malloc(largest + 1) || errno != ENOMEM)
        ++failures;

    constexpr int count = 120;
    unsigned char* blocks[count] = {};
    size_t sizes[count] = {};
    uint32_t seed = 1995;
    auto next_size = [&] { return (seed = seed * 1103515245u + 12345u) >> 16 & 0x1FF; };
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < count; ++i) {
            if (blocks[i] && (i + round) % 2 == 0) {
                free(blocks[i]);
                blocks[i] = nullptr;
            }
            if (!blocks[i]) {
                sizes[i] = next_size();
                blocks[i] = static_cast<unsigned char*>(malloc(sizes[i]));
                if (!blocks[i])
                    ++failures;
                else
                    memset(blocks[i], i, sizes[i]);
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        for (size_t b = 0; blocks[i] && b < sizes[i]; ++b)
            if (blocks[i][b] != i) {
                ++failures;
                break;
            }
    }

    auto* zeros = static_cast<unsigned char*>(calloc(100, 3));
    for (int b = 0; zeros && b < 300; ++b)
        if (zeros[b]) {
            ++failures;
            break;
        }
    auto* grown = static_cast<char*>(realloc(nullptr, 10));
    if (grown)
        strcpy(grown, "netmail");
    grown = static_cast<char*>(realloc(grown, 2000));
    if (!grown || strcmp(grown, "netmail") != 0)
        ++failures;

    free(grown);
    free(zeros);
    for (unsigned char* each : blocks)
        free(each);
    if (largest_block() != largest)
        ++failures;
    return failures;
}

// Reads standard input (21h 3Fh) to its end: the bytes, and the first line.
void show_input(int row)
{
    char first[40] = "";
    size_t total = 0, kept = 0;
    bool line_ended = false;
    for (;;) {
        char block[128];
        uint16_t got = 0;
        if (dos_read(dos_stdin, block, sizeof block, got) != 0 || got == 0)
            break;
        for (size_t i = 0; i < got; ++i) {
            line_ended = line_ended || block[i] == '\r' || block[i] == '\n';
            if (!line_ended && kept + 1 < sizeof first)
                first[kept++] = block[i];
        }
        total += got;
    }
    first[kept] = '\0';
    put_line(row, 0x07, "standard input: %zu bytes, the first line <%s>", total, first);
}

void show_keys(int row)
{
    put_line(row, 0x07, "keys:");
    for (int column = 7;;) {
        pc_regs r;
        r.ax = 0x0000;
        pc_keyboard(r);
        char text[8];
        snprintf(text, sizeof text, "%04X", r.ax);
        put(row, column, text, 0x0A);
        column += 5;
        if ((r.ax & 0xFF) == 0x1B)
            break;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    clear_screen();
    frame(0, 0, 2, 41, 0x1F);
    put(1, 2, "HELLO.EXE: DOS and our own C library", 0x1E);

    char line[columns + 1];
    int n = snprintf(line, sizeof line, "%d arguments:", argc - 1);
    for (int i = 1; i < argc && n < columns; ++i)
        n += snprintf(line + n, sizeof line - static_cast<size_t>(n), " <%s>", argv[i]);
    put_line(4, 0x07, "%s", line);
    put_line(5, 0x07, "program: %s", argv[0]);

    pc_regs date;
    date.ax = 0x2A00;
    pc_dos(date);
    pc_regs time;
    time.ax = 0x2C00;
    pc_dos(time);
    put_line(6, 0x07, "DOS date %04d-%02d-%02d, weekday %d, time %02d:%02d:%02d", date.cx, date.dx >> 8,
             date.dx & 0xFF, date.ax & 0xFF, time.cx >> 8, time.cx & 0xFF, time.dx >> 8);

    libc_cases::run([](const char* text) {
        puts(text);
        ++case_lines;
    });
    fflush(stdout);
    put_line(7, 0x07, "libc cases: %zu lines to standard output%s", case_lines,
             ferror(stdout) ? ", failed" : "");

    size_t largest = 0;
    int failures = heap_failures(largest);
    put_line(8, 0x07, "heap: %zu bytes, largest block %zu; checks failed: %d", dos_heap_bytes(), largest, failures);
    put_line(9, 0x07, "stack: %zu bytes, %zu used", dos_stack_bytes(), dos_stack_used());

    put_line(10, 0x07, "standard input: %s, output: %s", dos_is_console_input(dos_stdin) ? "console" : "redirected",
             dos_is_console_output(dos_stdout) ? "console" : "redirected");
    bool keys = argc > 1 && strcmp(argv[1], "/K") == 0;
    bool input = argc > 1 && strcmp(argv[1], "/I") == 0;
    long status = failures;
    if (argc > 1 && !keys && !input)
        status = strtol(argv[1], nullptr, 0);
    put_line(11, 0x07, "status: %*ld", 4, status);
    if (keys)
        show_keys(12);
    if (input)
        show_input(12);
    set_cursor(21, 0);
    return static_cast<int>(status);
}
