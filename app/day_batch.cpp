// The day-variable batch file SETQUORB.BAT in the host directory: line 1 runs
// this program again with the same /SE: name, line 2 sets the variable to
// the netmail day.  The file refreshes itself when run, so line 1's form
// must never change.  A file that cannot be written is reported in one line
// that names it, quoted, and says why.
#include "app/day_batch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <daycount/platform/system.h>

#include "app/day_state.h"
#include "app/exit_status.h"
#include "app/report.h"
#include "platform/core/dos_path.h"
#include "platform/core/quote.h"

namespace {

bool allowed_in_name(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr("$_#@-.!~", c) != nullptr;
}

// The line for a batch file that could not be written: the file as a host
// path, as far as it resolves (else the directory as given), and the reason;
// every outside byte quoted.  The report keeps no more than a line's room.
void report_failure(const char* directory, const dc_path_buffer& path, int error)
{
    constexpr size_t room = 512;
    constexpr size_t owner_room = quoted_size(sizeof dc_refused_link::owner_name);
    char file[room], place[room], name[room], line[3 * room + 2 * owner_room];
    if (path.too_long()) {
        std::snprintf(line, sizeof line, "daycount: cannot write %s: %s", quote_text(file, room, directory),
                      failure_reason(error));
        sys_report(line);
        return;
    }
    const dc_refused_link refused = file_refused_link();
    dos_resolved where = dos_resolve(path.view(), dos_lookup::create);
    quote_text(file, room, where.host.c_str());
    if (error == dc_error_ambiguous_name && where.error == error) {
        // Which name, in which directory (views cut by hand: substr would
        // bring in the C++ run-time's exceptions).
        std::string_view host = where.host.view();
        std::string_view rest(host.data() + where.resolved_length, host.size() - where.resolved_length);
        if (!rest.empty() && rest[0] == '/')
            rest.remove_prefix(1);
        size_t end = rest.find('/');
        dc_path_buffer in(std::string_view(host.data(), where.resolved_length));
        dc_path_buffer component(std::string_view(rest.data(), end == std::string_view::npos ? rest.size() : end));
        std::snprintf(line, sizeof line, "daycount: cannot write %s: more than one name in %s matches %s ignoring case",
                      file, quote_text(place, room, in.empty() ? "/" : in.c_str()),
                      quote_text(name, room, component.c_str()));
    } else if (error == dc_error_foreign_link) {
        // The owner alone may mean the link: the run as that user follows it.
        char owner[owner_room];
        quote_text(owner, sizeof owner, refused.owner_name);
        std::snprintf(line, sizeof line,
                      "daycount: cannot write %s: the symbolic link %s belongs to %s, not to you or root; "
                      "if it is meant, run daycount as %s",
                      file, quote_text(place, room, refused.path), owner, owner);
    } else {
        std::snprintf(line, sizeof line, "daycount: cannot write %s: %s", file, failure_reason(error));
    }
    sys_report(line);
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

    // GTPATH as written: its upper-case form never chooses a directory over
    // the one the user named.
    const char* directory = the_day.host_dir_as_written;
    dc_path_buffer path(directory);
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
            return exit_done;
        error = errno;
    }
    if (error == ENOMEM) {
        report_out_of_memory();
        return exit_failed;
    }
    report_failure(directory, path, error);
    return exit_not_written;
}
