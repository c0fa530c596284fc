// What a DOS program has before main and at its end: the arguments split
// from the command tail, argv[0] as the full path DOS loaded the program
// from (the end of the environment block), the environment copied into the
// data segment for getenv, and the status handed to DOS (21h 4Ch), where a
// batch file's IF ERRORLEVEL sees it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/pc.h"

extern "C" char __stack_bottom[], __stack_top[];

extern "C" {
uint16_t dos_psp_segment;
uint16_t dos_environment_segment;
unsigned char dos_command_tail[128];

// Read by the start-up code, which calls main(dos_argc, dos_argv).
int dos_argc;
char* dos_argv[64];
}

namespace {

constexpr unsigned char stack_pattern = 0x5A;  // start.s fills the stack with it

char arguments[128];
char program_path[128];
char* environment = nullptr;  // NUL-separated NAME=value strings, then a NUL

// The environment block's strings end in an empty one; DOS 3 and later
// then put a count (1) and the program's full path.
void read_environment()
{
    uint16_t segment = dos_environment_segment;
    uint16_t end = 0;
    while (end < 0x7FFE && !(pc_far_get8(segment, end) == 0 && (end == 0 || pc_far_get8(segment, end - 1) == 0)))
        ++end;
    environment = static_cast<char*>(malloc(end + 1u));
    if (environment)
        pc_far_copy_in(environment, segment, 0, end + 1u);
    if (pc_far_get16(segment, end + 1) >= 1) {
        uint16_t at = end + 3;
        size_t n = 0;
        while (n + 1 < sizeof program_path && (program_path[n] = static_cast<char>(pc_far_get8(segment, at + n))))
            ++n;
        program_path[n] = '\0';
    }
}

// Blanks (spaces and tabs) separate the arguments; a double quote starts or
// ends a run in which they do not, and is not kept.
void split_arguments()
{
    size_t length = dos_command_tail[0] < 127 ? dos_command_tail[0] : 127;
    const char* tail = reinterpret_cast<const char*>(dos_command_tail + 1);
    char* out = arguments;
    dos_argv[dos_argc++] = program_path;
    for (size_t i = 0; i < length && tail[i] != '\r';) {
        if (tail[i] == ' ' || tail[i] == '\t') {
            ++i;
            continue;
        }
        if (dos_argc + 1 < static_cast<int>(sizeof dos_argv / sizeof dos_argv[0]))
            dos_argv[dos_argc++] = out;
        bool quoted = false;
        for (; i < length && tail[i] != '\r' && (quoted || (tail[i] != ' ' && tail[i] != '\t')); ++i) {
            if (tail[i] == '"')
                quoted = !quoted;
            else
                *out++ = tail[i];
        }
        *out++ = '\0';
    }
    dos_argv[dos_argc] = nullptr;
}

[[noreturn]] void terminate(int status)
{
    asm volatile("int $0x21" : : "a"(0x4C00 | (status & 0xFF)));
    __builtin_unreachable();
}

}  // namespace

extern "C" void dos_start()
{
    read_environment();
    split_arguments();
}

size_t dos_stack_bytes() { return static_cast<size_t>(__stack_top - __stack_bottom); }

size_t dos_stack_used()
{
    const char* p = __stack_bottom;
    while (p < __stack_top && static_cast<unsigned char>(*p) == stack_pattern)
        ++p;
    return static_cast<size_t>(__stack_top - p);
}

extern "C" {

char* getenv(const char* name)
{
    size_t length = strlen(name);
    for (char* each = environment; each && *each; each += strlen(each) + 1)
        if (strncmp(each, name, length) == 0 && each[length] == '=')
            return each + length + 1;
    return nullptr;
}

void exit(int status)
{
    if (dos_at_exit)
        dos_at_exit(status);
    fflush(nullptr);
    terminate(status);
}

}  // extern "C"
