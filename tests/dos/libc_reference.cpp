// The libc cases on the host's own C library: what HELLO.EXE must print.
#include <cstdio>

#include "libc_cases.h"

int main()
{
    libc_cases::run([](const char* line) { std::puts(line); });
}
