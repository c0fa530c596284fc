// Environment and the end of the run: the exit routines, then the console's
// final flush, then the process ends.
#include <cstdlib>
#include <unistd.h>

#include "platform/console_render.h"
#include "platform/system.h"

namespace {

constexpr int max_exit_routines = 32;
exit_routine routines[max_exit_routines];
int routine_count = 0;
exit_hook hook = nullptr;

}  // namespace

const char* sys_getenv(const char* name) { return std::getenv(name); }

void sys_at_exit(exit_routine routine)
{
    if (routine_count < max_exit_routines)
        routines[routine_count++] = routine;
}

void files_close_all();  // files.cpp

void sys_exit(int status)
{
    // Each routine runs once, even if it ends the run itself.
    while (routine_count > 0)
        routines[--routine_count]();
    files_close_all();
    if (hook) {
        hook(status);
        std::abort();  // a hook must not return
    }
    con_close();
    std::exit(status);
}

void sys_set_exit_hook(exit_hook new_hook)
{
    hook = new_hook;
    routine_count = 0;
}
