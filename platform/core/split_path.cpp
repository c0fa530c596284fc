// A path's pieces, by DOS's rules on every back end: an optional drive, the
// directory up to the last separator (a backslash or a slash), the name and
// its extension.
#include "platform/core/split_path.h"

#include <daycount/platform/system.h>

size_t dc_name_start(std::string_view path)
{
    size_t start = dc_has_drive(path) ? 2 : 0;
    size_t last_separator = path.find_last_of("\\/");
    return last_separator != std::string_view::npos && last_separator >= start ? last_separator + 1 : start;
}

void sys_split_path(const char* path, dc_path_parts& parts)
{
    parts = {};
    if (!path)
        return;
    std::string_view rest = path;
    size_t name_start = dc_name_start(rest);
    if (dc_has_drive(rest)) {
        parts.drive = {rest.data(), 2};
        rest.remove_prefix(2);
        name_start -= 2;
    }
    parts.directory = {rest.data(), name_start};
    std::string_view file(rest.data() + name_start, rest.size() - name_start);
    if (file == "." || file == "..") {
        parts.directory = rest;  // the directory runs on into it
        return;
    }
    size_t dot = file.rfind('.');
    parts.name = {file.data(), dot == std::string_view::npos ? file.size() : dot};
    if (dot != std::string_view::npos)
        parts.extension = {file.data() + dot, file.size() - dot};
}
