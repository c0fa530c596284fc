// The day-variable batch file SETQUORB.BAT in the host directory: line 1 runs
// this program again with the same /SE: name, line 2 sets the variable to
// the netmail day.  The file refreshes itself when run, so line 1's form
// must never change.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/day_state.h"
#include "platform/system.h"

namespace {

bool allowed_in_name(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr("$_#@-.!~", c) != nullptr;
}

}  // namespace

bool day_variable_name_ok(const char* name)
{
    if (!name || !*name)
        return false;
    size_t length = 0;
    for (const char* p = name; *p; ++p, ++length)
        if (length == day_variable_size - 1 || !allowed_in_name(*p))
            return false;
    return true;
}

int write_day_batch(const char* program_path, const char* variable_name)
{
    dc_path_parts program;
    sys_split_path(program_path, program);
    if (program.name.empty() && program.extension.empty())
        program.name = "daycount";

    dc_path_buffer path(the_day.host_dir ? the_day.host_dir : "");
    int error = ENAMETOOLONG;
    if (!path.append("SETQUORB.BAT").too_long()) {
        dc_text_file* file = file_create(path.c_str());
        bool written = file != nullptr;
        if (written) {
            file_printf(file, "%.*s%.*s /SE:%s\n", static_cast<int>(program.name.size()), program.name.data(),
                        static_cast<int>(program.extension.size()), program.extension.data(), variable_name);
            file_printf(file, "SET %s=%ld", variable_name, static_cast<long>(the_day.netmail_day));
            written = file_close(file) == 0;
        }
        if (written)
            return 0;
        error = errno;
    }
    char line[PATH_MAX + 128];
    if (path.too_long())
        std::snprintf(line, sizeof line, "daycount: cannot write %sSETQUORB.BAT: %s", the_day.host_dir,
                      std::strerror(error));
    else
        std::snprintf(line, sizeof line, "daycount: cannot write %s: %s", sys_host_path(path.c_str()).c_str(),
                      std::strerror(error));
    sys_report(line);
    return exit_batch_not_written;
}
